#pragma once

#include "app/AutomaticRun.h"
#include "shell/AppContext.h"

class QWidget;

namespace zendral::analysis {
class AnalysisWindow;
}
namespace zendral::confocal {
class ThreeDWindow;
struct ThreeDLinks;
} // namespace zendral::confocal
namespace zendral::simulation {
struct MainWindowLinks;
}

namespace zendral::app {

// The one place that creates the subsystems' windows on request and gives each the links it needs to
// the others: the main window's menus, the analysis window's "3D", the 3-D window's reach to the main
// and analysis windows, and the automatic run.
class Wiring {
public:
    explicit Wiring(shell::AppContext& context);

    simulation::MainWindowLinks mainWindowLinks();

    // "Analysis": a new analysis window owned by owner, at four fifths of the screen.
    analysis::AnalysisWindow* openAnalysis(QWidget* owner);
    // "3D": a 3-D window owned by the analysis window, on the frames chosen in its file dialog (in an
    // automatic run, the run's frames); none when no file is chosen.
    confocal::ThreeDWindow* openThreeD(analysis::AnalysisWindow& owner);
    void openActionPotential(QWidget* owner);
    void openAbout(QWidget* owner);

private:
    confocal::ThreeDLinks threeDLinks();

    shell::AppContext& context_;
    AutomaticRun automaticRun_;
};

} // namespace zendral::app
