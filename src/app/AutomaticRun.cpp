/*
 * Brackets an automatic run. before shows the laser-parameters window modally and then asks for an
 * output name, and the run starts only if one is given. after opens an analysis window and its 3-D
 * window through the injected callbacks, sets the baseline and runs the laser scan.
 */
#include "app/AutomaticRun.h"

#include "analysis/ui/AnalysisWindow.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "shell/Computation.h"
#include "simulation/ui/MainWindow.h"

namespace zendral::app {

AutomaticRun::AutomaticRun(shell::AppContext& context, AutomaticRunWindows windows)
    : context_(context)
    , windows_(std::move(windows)) {}

bool AutomaticRun::before(simulation::MainWindow& main) {
    {
        confocal::LaserHost host;
        host.autoTicked = [&main] { return main.autoBox->isChecked(); };
        host.params = &context_.simulation.params;
        confocal::LaserParametersWindow laser(std::move(host), &main);
        context_.windows.record(&laser, "Form11");
        const shell::Computation::Question question;
        laser.exec();
    }
    shell::FileDialogState& dialog = main.saveDialog;
    // The name is cleared first so that a cancelled dialog leaves it empty and before returns
    // false, instead of reusing an earlier name.
    dialog.fileName.clear();
    dialog.title = QStringLiteral("Save final array and image");
    shell::DialogService::instance().execSave(&main, dialog);
    return !dialog.fileName.isEmpty();
}

void AutomaticRun::after(simulation::MainWindow& main) {
    analysis::AnalysisWindow* analysisWindow = windows_.openAnalysis(&main);
    confocal::ThreeDWindow* window = windows_.openThreeD(*analysisWindow);
    // openThreeD returns null when there is nothing to show, and then the run ends here.
    if (!window) return;
    window->setZero();
    // The automatic setting is read before the scan, and that earlier value decides whether "Auto"
    // is unticked afterwards.
    const bool automatic = window->automatic();
    if (window->runLaserScan(nullptr) && automatic) {
        main.autoBox->setChecked(false);
        context_.confocal.AutoRunFlag = false;
    }
}

} // namespace zendral::app
