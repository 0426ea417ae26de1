#pragma once

#include "app/StartUp.h"

#include <QDir>
#include <QString>

#include <memory>

// The program as start-up leaves it, working in a given folder with its main window shown. A test sets
// what it needs in the context before start().
struct StartedProgram {
    void start(const QString& folder) {
        QDir::setCurrent(folder);
        program = zendral::app::startUp(context, 0);
        program->mainWindow->show();
    }
    zendral::shell::AppContext context;
    std::unique_ptr<zendral::app::Program> program;
};
