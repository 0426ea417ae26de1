#include "app/Regional.h"
#include "app/StartUp.h"
#include "shell/AppContext.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    zendral::shell::AppContext context;
    context.regional = zendral::app::systemRegionalSettings();
    const auto program = zendral::app::startUp(context);
    program->mainWindow->showMaximized();
    return QApplication::exec();
}
