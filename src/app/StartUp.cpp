#include "app/StartUp.h"

#include "app/Platform.h"
#include "charts/SurfaceChart.h"
#include "confocal/ui/ResultChartWindow.h"
#include "shell/ErrorHandler.h"
#include "shell/PaintNow.h"
#include "shell/WindowLook.h"
#include "shell/WindowSystem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

namespace zendral::app {

std::unique_ptr<Program> startUp(shell::AppContext& context, int splashMilliseconds) {
    shell::keepWindowsOnScreen();
    shell::keepOwnedWindowsAbove();
    auto splash = std::make_unique<SplashWindow>();
    context.windows.record(splash.get(), "SplashForm");
    splash->show();
    shell::paintNow(splash.get());

    QCoreApplication::setApplicationName(QString::fromLatin1(shell::kApplicationTitle));

    auto program = std::make_unique<Program>();
    program->wiring = std::make_unique<Wiring>(context);
    program->mainWindow =
        std::make_unique<simulation::MainWindow>(context, program->wiring->mainWindowLinks());
    context.windows.record(program->mainWindow.get(), "Form14");
    program->parametersWindow = std::make_unique<simulation::ParametersWindow>();
    context.windows.record(program->parametersWindow.get(), "Form17");
    program->actionPotentialWindow = std::make_unique<actionpotential::ActionPotentialWindow>(context);
    context.windows.record(program->actionPotentialWindow.get(), "Form20");
    program->actionPotentialProgressWindow =
        std::make_unique<actionpotential::ActionPotentialProgressWindow>();
    context.windows.record(program->actionPotentialProgressWindow.get(), "Form21");
    program->aboutWindow = std::make_unique<AboutWindow>();
    context.windows.record(program->aboutWindow.get(), "Form23");

    simulation::MainWindow* main = program->mainWindow.get();
    // The parameters window belongs to the application but is opened from the main window's menu.
    shell::setOwner(program->parametersWindow.get(), main);
    shell::onEvent(program->parametersWindow.get(), &simulation::ParametersWindow::doneClicked,
                   program->parametersWindow.get(), [main] { main->applyParameterTexts(); });

    // A run with "Auto" ticked ends in the result chart. The charts' OpenGL drawing, which the first chart
    // of the program would make in the middle of that run, is made when the box is ticked (shown ticked
    // first), while the user goes on to "Run".
    QObject::connect(main->autoBox, &QCheckBox::toggled, main, [main](bool ticked) {
        if (!ticked) return;
        QTimer::singleShot(0, main, [main] {
            main->autoBox->repaint();
            charts::SurfaceChart::prepareDrawing(confocal::ResultChartWindow::chartSize());
        });
    });

    // Said once, where the user looks for what a run tells: the first run empties the log.
    if (const QString shortfall = platformShortfall(QGuiApplication::platformName()); !shortfall.isEmpty())
        main->logView->appendPlainText(shortfall);

    // The splash stays on the screen for the wait, without the event loop.
    QThread::msleep(static_cast<unsigned long>(splashMilliseconds));
    splash.reset();
    return program;
}

} // namespace zendral::app
