#pragma once

#include "shell/AppContext.h"

#include <functional>

class QWidget;

namespace zendral::analysis {
class AnalysisWindow;
}
namespace zendral::confocal {
class ThreeDWindow;
}
namespace zendral::simulation {
class MainWindow;
}

namespace zendral::app {

// The windows an automatic run opens after its time steps; the program's wiring provides them.
struct AutomaticRunWindows {
    // A new analysis window owned by the given window.
    std::function<analysis::AnalysisWindow*(QWidget* owner)> openAnalysis;
    // Its 3-D window on the run's frames; none when it lists no frame.
    std::function<confocal::ThreeDWindow*(analysis::AnalysisWindow& owner)> openThreeD;
};

// The automatic run: what a run with "Auto" ticked does before and after its time steps.
class AutomaticRun {
public:
    AutomaticRun(shell::AppContext& context, AutomaticRunWindows windows);

    // Before the run: the laser parameters window, modal, stores the scan's radius, step and position;
    // then the output name is asked. False when no name is given: the run does not start.
    bool before(simulation::MainWindow& main);
    // After the run: an analysis window, its 3-D window on the run's frames, "Set 0" with the first frame
    // as the baseline, the laser scan into the output name, and, when the scan ends, "Auto" unticked and
    // the automatic-run flag cleared.
    void after(simulation::MainWindow& main);

private:
    shell::AppContext& context_;
    AutomaticRunWindows windows_;
};

} // namespace zendral::app
