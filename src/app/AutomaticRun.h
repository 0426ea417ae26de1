#pragma once

#include "shell/AppContext.h"

namespace zendral::simulation {
class MainWindow;
}

namespace zendral::app {

class Wiring;

// The automatic run: what a run with "Auto" ticked does before and after its time steps.
class AutomaticRun {
public:
    AutomaticRun(shell::AppContext& context, Wiring& windows);

    // Before the run: the laser parameters window, modal, stores the scan's radius, step and position;
    // then the output name is asked. False when no name is given: the run does not start.
    bool before(simulation::MainWindow& main);
    // After the run: an analysis window, its 3-D window on the run's frames, "Set 0" with the first frame
    // as the baseline, the laser scan into the output name, and, when the scan ends, "Auto" unticked and
    // the automatic-run flag cleared.
    void after(simulation::MainWindow& main);

private:
    shell::AppContext& context_;
    Wiring& windows_;
};

} // namespace zendral::app
