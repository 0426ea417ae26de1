#pragma once

#include "actionpotential/ui/ActionPotentialProgressWindow.h"
#include "actionpotential/ui/ActionPotentialWindow.h"
#include "app/AboutWindow.h"
#include "app/SplashWindow.h"
#include "app/Wiring.h"
#include "shell/AppContext.h"
#include "simulation/ui/MainWindow.h"
#include "simulation/ui/ParametersWindow.h"

#include <memory>

namespace zendral::app {

// The windows the application object owns: created at start-up, released at the end.
struct Program {
    // Created first and released last: the windows' links call into it.
    std::unique_ptr<Wiring> wiring;
    std::unique_ptr<simulation::MainWindow> mainWindow;
    std::unique_ptr<simulation::ParametersWindow> parametersWindow;
    std::unique_ptr<actionpotential::ActionPotentialWindow> actionPotentialWindow;
    std::unique_ptr<actionpotential::ActionPotentialProgressWindow> actionPotentialProgressWindow;
    std::unique_ptr<AboutWindow> aboutWindow;
};

// Start-up, in its order: the splash is shown and painted, the application is titled "Zendral", the
// main window is created, then, hidden, the parameters, action-potential, its progress and About
// windows; on a platform other than X11 the log says what the program lacks there; after the wait the
// splash goes. Ticking the main window's "Auto" prepares the charts' drawing for the result chart. The
// caller shows the main window, maximised, and enters the event loop.
std::unique_ptr<Program> startUp(shell::AppContext& context, int splashMilliseconds = 2000);

} // namespace zendral::app
