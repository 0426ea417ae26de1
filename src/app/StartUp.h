#pragma once

#include "actionpotential/ui/TForm20.h"
#include "app/SplashForm.h"
#include "shell/AppContext.h"
#include "simulation/ui/TForm14.h"
#include "simulation/ui/TForm17.h"

#include <memory>

namespace zendral::app {

// The windows the application object owns: created at start-up, released at the end.
struct Program {
    std::unique_ptr<simulation::TForm14> Form14;
    std::unique_ptr<simulation::TForm17> Form17;
    std::unique_ptr<actionpotential::TForm20> Form20;
    std::unique_ptr<actionpotential::TForm21> Form21;
    std::unique_ptr<TForm23> Form23;
};

// Start-up, in its order: the splash is shown and painted, the application is titled "Zendral", the
// main window is created, then, hidden, the parameters, action-potential, its progress and About
// windows; after the wait the splash goes. The caller shows the main window, maximised, and enters the event
// loop.
std::unique_ptr<Program> startUp(shell::AppContext& context, int splashMilliseconds = 2000);

} // namespace zendral::app
