/*
 * Creates the subsystems' windows on request and hands each one lambdas that call back into this
 * object or into the shared context, so windows reach one another only through here. The lambdas
 * capture this or the context by reference, so the Wiring and the context must outlive every
 * window that holds its links. Each window is recorded in the context's window registry under a
 * form name. The 3-D window's links look up the latest main and analysis windows in that registry
 * at each call instead of keeping pointers. The automatic run is given the same openAnalysis and
 * openThreeD paths that the menus use.
 */
#include "app/Wiring.h"

#include "actionpotential/ui/ActionPotentialWindow.h"
#include "analysis/model/Analysis.h"
#include "analysis/ui/AnalysisWindow.h"
#include "app/AboutWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "simulation/ui/MainWindow.h"

namespace zendral::app {

Wiring::Wiring(shell::AppContext& context)
    : context_(context)
    , automaticRun_(context, {[this](QWidget* owner) { return openAnalysis(owner); },
                              [this](analysis::AnalysisWindow& owner) { return openThreeD(owner); }}) {}

simulation::MainWindowLinks Wiring::mainWindowLinks() {
    simulation::MainWindowLinks links;
    links.openAnalysis = [this](simulation::MainWindow& main) { openAnalysis(&main); };
    links.openActionPotential = [this](simulation::MainWindow& main) { openActionPotential(&main); };
    links.openAbout = [this](simulation::MainWindow& main) { openAbout(&main); };
    // Only the "before" link hands a result back to the main window; the "after" link returns
    // nothing.
    links.beforeAutomaticRun = [this](simulation::MainWindow& main) { return automaticRun_.before(main); };
    links.afterAutomaticRun = [this](simulation::MainWindow& main) { automaticRun_.after(main); };
    return links;
}

analysis::AnalysisWindow* Wiring::openAnalysis(QWidget* owner) {
    analysis::AnalysisLinks links;
    links.openThreeD = [this](analysis::AnalysisWindow& window) { openThreeD(window); };
    return analysis::openAnalysisWindow(context_, std::move(links), owner);
}

confocal::ThreeDWindow* Wiring::openThreeD(analysis::AnalysisWindow& owner) {
    // The analysis window is the Qt parent, so it owns the new window and deletes it with itself.
    auto* window = new confocal::ThreeDWindow(context_, threeDLinks(), &owner);
    context_.windows.record(window, "Form8");
    window->show();
    // The slice file defaults to conv.txt in the latest main window's working folder. With no main
    // window recorded, the field keeps its own text.
    if (simulation::MainWindow* main = context_.windows.latest<simulation::MainWindow>())
        window->sliceFileEdit->setText(main->workingFolder() + QStringLiteral("/conv.txt"));
    // No chosen files after show means no frames were picked. The window is removed from the
    // registry before it is deleted, so the registry keeps no pointer to a destroyed window. The
    // null return tells the caller that no window exists.
    if (window->chosenFiles.isEmpty()) {
        context_.windows.forget<confocal::ThreeDWindow>();
        delete window;
        return nullptr;
    }
    return window;
}

confocal::ThreeDLinks Wiring::threeDLinks() {
    // The lambdas capture the context rather than this, so they depend only on the context's
    // lifetime.
    shell::AppContext& context = context_;
    confocal::ThreeDLinks links;
    links.autoTicked = [&context] {
        const simulation::MainWindow* main = context.windows.latest<simulation::MainWindow>();
        return main && main->autoBox->isChecked();
    };
    links.workingFolder = [&context] {
        const simulation::MainWindow* main = context.windows.latest<simulation::MainWindow>();
        return main ? main->workingFolder() : QString();
    };
    links.automaticOutputName = [&context] {
        const simulation::MainWindow* main = context.windows.latest<simulation::MainWindow>();
        return main ? main->saveDialog.fileName : QString();
    };
    // Uses the open analysis window's file_size when there is one, otherwise the free
    // analysis::file_size on the path.
    links.frameSize = [&context](const std::filesystem::path& file) {
        analysis::AnalysisWindow* analysisWindow = context.windows.latest<analysis::AnalysisWindow>();
        const analysis::MatrixFileSize size =
            analysisWindow ? analysisWindow->file_size(QString::fromStdString(file.string()))
                           : analysis::file_size(file);
        return core::MatrixTextSize{size.rows, size.cols};
    };
    // With no analysis window recorded, the status text is dropped.
    links.status = [&context](const QString& text) {
        if (analysis::AnalysisWindow* analysisWindow = context.windows.latest<analysis::AnalysisWindow>())
            analysisWindow->statusLine->setText(text);
    };
    return links;
}

void Wiring::openActionPotential(QWidget* owner) {
    auto* window = new actionpotential::ActionPotentialWindow(context_, owner);
    context_.windows.record(window, "Form20");
    window->show();
}

void Wiring::openAbout(QWidget* owner) {
    auto* about = new AboutWindow(owner);
    // Closing only hides the About window instead of deleting it, so the recorded object stays
    // alive. Each call still creates a new one.
    about->setAttribute(Qt::WA_DeleteOnClose, false);
    context_.windows.record(about, "Form23");
    about->show();
}

} // namespace zendral::app
