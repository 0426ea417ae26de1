// The program's main road on the defaults, timed: "Run" with "Auto" ticked (Nt 400 on the default grid,
// laser values 7, 0, 6) until the result chart's bitmap is saved, once through the button and once step
// by step for the share of each phase (the chart's share by drawing and saving its points once more).
// Needs a display (xvfb-run).

#include "../tests/support/ScriptedDialogs.h"
#include "../tests/support/StartedProgram.h"

#include "analysis/ui/AnalysisWindow.h"
#include "app/StartUp.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ProgressWindows.h"
#include "confocal/ui/ResultChartWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "confocal/ui/UpDown.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace zendral;

namespace {

void typeLaserValues(shell::AppContext& context) {
    QTimer::singleShot(0, [&context] {
        auto* laser = context.windows.latest<confocal::LaserParametersWindow>();
        laser->radiusEdit->setText("7");
        laser->positionEdit->setText("0");
        laser->stepEdit->setText("6");
        laser->doneButton->click();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // An optional argument names a folder that keeps the run's files; otherwise they go with a temporary one.
    QTemporaryDir temporary;
    // A relative folder is taken from where the benchmark starts, before the program moves into it.
    const QDir folder(
        QFileInfo(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path()).absoluteFilePath());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    ScriptedDialogs dialogs;
    StartedProgram started;
    started.start(folder.path());
    shell::AppContext& context = started.context;
    simulation::MainWindow* main = started.program->mainWindow.get();

    // Through the button.
    main->autoBox->setChecked(true);
    typeLaserValues(context);
    dialogs.answer(folder.filePath("road"));
    QElapsedTimer clock;
    clock.start();
    main->runButton->click();
    const double whole = clock.elapsed() / 1000.0;
    if (!dialogs.messages.isEmpty() || !QFile::exists(folder.filePath("road.bmp"))) {
        std::fprintf(stderr, "the automatic run failed: %s\n", qPrintable(dialogs.messages.join(" | ")));
        return 1;
    }

    // Step by step, as the button does it.
    // The run proper only, with the laser values of the first run kept; its chain is timed below.
    main->autoBox->setChecked(false);
    clock.restart();
    main->runButton->click();
    const double simulation = clock.elapsed() / 1000.0;
    main->autoBox->setChecked(true);
    main->saveDialog.fileName = folder.filePath("steps");
    clock.restart();
    main->openAnalysis();
    context.windows.latest<analysis::AnalysisWindow>()->openThreeD();
    confocal::ThreeDWindow* window = context.windows.latest<confocal::ThreeDWindow>();
    const double windows = clock.elapsed() / 1000.0;
    clock.restart();
    window->setZero();
    const double setZero = clock.elapsed() / 1000.0;
    clock.restart();
    window->runLaserScan(nullptr);
    const double laser = clock.elapsed() / 1000.0;

    // The chart's share: the same points into a fresh result window, rendered and saved again.
    const charts::SurfaceSeries& points = context.windows.latest<confocal::ResultChartWindow>()->series;
    clock.restart();
    auto* chart = new confocal::ResultChartWindow(window);
    chart->show();
    for (std::size_t i = 0; i < points.count(); ++i)
        chart->series.addXYZ(points.xValues()[i], points.yValues()[i], points.zValues()[i]);
    chart->chart->refresh();
    chart->chart->chartImage().save(folder.filePath("chart.bmp"), "BMP");
    const double chartShare = clock.elapsed() / 1000.0;
    std::printf("Auto run from Run to the bitmap: %.2f s\n", whole);
    std::printf(
        "  simulation %.2f s, analysis and 3-D windows %.2f s, Set 0 %.2f s, laser scan %.2f s, result chart "
        "and bitmap %.2f s\n",
        simulation, windows, setZero, laser - chartShare, chartShare);
    return 0;
}
