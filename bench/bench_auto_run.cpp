// The program's main road on the defaults, timed: "Run" with "Auto" ticked (Nt 400 on the default grid,
// laser values 7, 0, 6) until the result chart's bitmap is saved, through the button; then the bare steps
// on the same inputs (the run, "Set 0" and the laser scan of the models, without a window), so that the
// windows' share is the difference. Each is timed on the clock and in processor time (of every thread of
// the process, not the display server's); the peak resident size of the whole comes last. Needs a display
// (xvfb-run, or scripts/desktop.sh with a window manager).

#include "../tests/support/ScriptedDialogs.h"
#include "../tests/support/StartedProgram.h"

#include "app/StartUp.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/Set0.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "core/MatrixText.h"
#include "core/TextFile.h"
#include "simulation/model/SimulationRun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace zendral;

namespace {

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
    double processor = processorSeconds();
    main->runButton->click();
    const double whole = clock.elapsed() / 1000.0;
    const double wholeProcessor = processorSeconds() - processor;
    if (!dialogs.messages.isEmpty() || !QFile::exists(folder.filePath("road.bmp"))) {
        std::fprintf(stderr, "the automatic run failed: %s\n", qPrintable(dialogs.messages.join(" | ")));
        return 1;
    }

    // The bare steps on the same inputs: the run, "Set 0" and the laser scan as the models do them, without
    // a window, into a folder of their own.
    const QDir bare(folder.filePath("bare"));
    QDir().mkpath(bare.path());
    processor = processorSeconds();
    clock.restart();
    {
        simulation::RunProgress none;
        simulation::RunEnvironment env;
        env.workingFolder = bare.path().toStdString();
        env.regional = context.regional;
        env.random = &context.random;
        simulation::performRun(context.simulation, env, none);
    }
    const double bareRun = clock.elapsed() / 1000.0;
    confocal::Series series;
    for (int i = 0; i < context.simulation.params.Nt; ++i)
        series.push_back(bare.filePath(QStringLiteral("Buffer_Ca%1.txt").arg(i)).toStdString());
    clock.restart();
    confocal::ConfocalState shared = context.confocal;
    confocal::SeriesState state;
    confocal::Baseline baseline;
    {
        confocal::Set0Window w;
        w.series = series;
        w.automatic = true;
        w.frameField = std::to_string(1); // the frame selector after creation
        w.sizeOf = [](const std::filesystem::path& p) {
            return core::measureMatrixText(core::readWholeFile(p));
        };
        confocal::set0(state, baseline, w);
    }
    const double bareSet0 = clock.elapsed() / 1000.0;
    clock.restart();
    {
        const core::MatrixTextSize size = core::measureMatrixText(core::readWholeFile(series[0]));
        confocal::LaserScanInput in;
        in.series = series;
        in.R = size.rows;
        in.C = size.cols;
        in.baseline = &baseline;
        in.parameters = {7, 0, 6};
        in.base = bare.filePath("road").toStdString();
        in.sliceFile = [&bare](int f) {
            return bare.filePath(QStringLiteral("Conv%1.txt").arg(f)).toStdString();
        };
        confocal::laserScan(in, shared.extremes);
    }
    const double bareScan = clock.elapsed() / 1000.0;

    const double bareSteps = bareRun + bareSet0 + bareScan;
    const double bareProcessor = processorSeconds() - processor;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Auto run from Run to the bitmap: %.2f s\n", whole);
    std::printf(
        "  bare steps %.2f s (run %.2f s, Set 0 %.2f s, laser scan %.2f s); the windows' share %.2f s\n",
        bareSteps, bareRun, bareSet0, bareScan, whole - bareSteps);
    std::printf("  processor time: auto run %.2f s, bare steps %.2f s; the windows' share %.2f s\n",
                wholeProcessor, bareProcessor, wholeProcessor - bareProcessor);
    std::printf("  peak resident size %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
