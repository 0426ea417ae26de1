#include "app/StartUp.h"

#include "shell/ErrorHandler.h"

#include <QCoreApplication>
#include <QThread>

namespace zendral::app {

std::unique_ptr<Program> startUp(shell::AppContext& context, int splashMilliseconds) {
    auto splash = std::make_unique<TSplashForm>();
    context.windows.record(splash.get(), "SplashForm");
    splash->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    splash->repaint();

    QCoreApplication::setApplicationName(QString::fromLatin1(shell::kApplicationTitle));

    auto program = std::make_unique<Program>();
    program->Form14 = std::make_unique<simulation::TForm14>(context);
    context.windows.record(program->Form14.get(), "Form14");
    program->Form17 = std::make_unique<simulation::TForm17>();
    context.windows.record(program->Form17.get(), "Form17");
    program->Form20 = std::make_unique<actionpotential::TForm20>(context);
    context.windows.record(program->Form20.get(), "Form20");
    program->Form21 = std::make_unique<actionpotential::TForm21>();
    context.windows.record(program->Form21.get(), "Form21");
    program->Form23 = std::make_unique<TForm23>();
    context.windows.record(program->Form23.get(), "Form23");

    simulation::TForm14* main = program->Form14.get();
    shell::onEvent(program->Form17.get(), &simulation::TForm17::doneClicked, program->Form17.get(),
                   [main] { main->changeparameters(); });

    // The splash stays on the screen for the wait, without the event loop.
    QThread::msleep(static_cast<unsigned long>(splashMilliseconds));
    splash.reset();
    return program;
}

} // namespace zendral::app
