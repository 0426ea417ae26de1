/*
 * Builds the application from a copy of the arguments, fills the context with the system's
 * regional settings and runs start-up. It then shows the main window maximised and holds the
 * program until the event loop ends.
 */
#include "app/Platform.h"
#include "app/Regional.h"
#include "app/StartUp.h"
#include "shell/AppContext.h"

#include <QApplication>

int main(int argc, char** argv) {
    zendral::app::ApplicationArguments arguments(argc, argv);
    QApplication application(arguments.count(), arguments.values());
    zendral::shell::AppContext context;
    context.regional = zendral::app::systemRegionalSettings();
    const auto program = zendral::app::startUp(context);
    program->mainWindow->showMaximized();
    return QApplication::exec();
}
