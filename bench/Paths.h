#pragma once

// For the desktop benchmarks: the automatic run through the button, and the work of the program's paths
// done by the models alone, without a window; what a path costs beyond the models is the windows' share.

#include "../tests/support/ScriptedDialogs.h"
#include "../tests/support/StartedProgram.h"

#include "confocal/model/Frames.h"
#include "confocal/model/LaserScan.h"
#include "confocal/model/Scene.h"
#include "confocal/model/Set0.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "core/MatrixText.h"
#include "core/TextFile.h"
#include "simulation/model/SimulationRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <ctime>

// "Auto" ticked with a click, then the event loop for a moment, as a person's hand goes on to "Run": the
// seconds until the program takes input again (it prepares the result chart's drawing meanwhile).
inline double tickAuto(StartedProgram& started) {
    QElapsedTimer clock;
    clock.start();
    started.program->mainWindow->autoBox->click();
    QEventLoop moment;
    QTimer::singleShot(50, &moment, &QEventLoop::quit);
    moment.exec();
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

// "Run" pressed with "Auto" ticked (tickAuto), the laser values 7, 0, 6 typed and the result named BASE:
// true when the run came to its bitmap without a message.
inline bool automaticRun(StartedProgram& started, ScriptedDialogs& dialogs, const QString& base) {
    zendral::shell::AppContext& context = started.context;
    QTimer::singleShot(0, [&context] {
        auto* laser = context.windows.latest<zendral::confocal::LaserParametersWindow>();
        laser->radiusEdit->setText("7");
        laser->positionEdit->setText("0");
        laser->stepEdit->setText("6");
        laser->doneButton->click();
    });
    dialogs.answer(base);
    started.program->mainWindow->runButton->click();
    if (!dialogs.messages.isEmpty() || !QFile::exists(base + QStringLiteral(".bmp"))) {
        std::fprintf(stderr, "the automatic run failed: %s\n", qPrintable(dialogs.messages.join(" | ")));
        return false;
    }
    return true;
}

namespace bare {

inline double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds on the clock that `work` takes.
template <class Work> double seconds(Work&& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) * 1e-9;
}

inline zendral::confocal::Series frames(const QDir& folder, int count) {
    zendral::confocal::Series series;
    for (int i = 0; i < count; ++i)
        series.push_back(folder.filePath(QStringLiteral("Buffer_Ca%1.txt").arg(i)).toStdString());
    return series;
}

inline zendral::core::MatrixTextSize sizeOf(const std::filesystem::path& p) {
    return zendral::core::measureMatrixText(zendral::core::readWholeFile(p));
}

// "Set 0" on entry 0 of the series, as the window does it; the state takes the series' largest value.
inline void set0(zendral::confocal::SeriesState& state, zendral::confocal::Baseline& baseline,
                 const zendral::confocal::Series& series, bool automatic) {
    state.FileCount = static_cast<int>(series.size());
    zendral::confocal::Set0Window w;
    w.series = series;
    w.selected = 0;
    w.automatic = automatic;
    w.frameField = "1";
    w.sizeOf = sizeOf;
    zendral::confocal::set0(state, baseline, w);
}

// The laser scan of the series with Rad 7, Pos 0, Step 6 into `base`, with its slice files beside it
// when asked (as an automatic run writes them).
inline void laserScan(zendral::confocal::ConvolutionExtremes& extremes,
                      const zendral::confocal::Baseline& baseline, const zendral::confocal::Series& series,
                      const QString& base, bool slices) {
    const zendral::core::MatrixTextSize size = sizeOf(series[0]);
    zendral::confocal::LaserScanInput in;
    in.series = series;
    in.R = size.rows;
    in.C = size.cols;
    in.baseline = &baseline;
    in.parameters = {7, 0, 6};
    in.base = base.toStdString();
    const QDir folder = QFileInfo(base).dir();
    in.sliceFile = [folder, slices](int f) {
        return slices ? folder.filePath(QStringLiteral("Conv%1.txt").arg(f)).toStdString() : std::string();
    };
    zendral::confocal::laserScan(in, extremes);
}

// A frame drawn as "Show" draws it (drawRings as "Play" does when `rings`), with the window's default
// controls.
inline zendral::confocal::Scene view(const zendral::confocal::SeriesState& state,
                                     const zendral::confocal::Baseline& baseline,
                                     const zendral::confocal::Series& series, int n,
                                     zendral::confocal::ViewMatrix& matrix, bool rings = false) {
    using namespace zendral::confocal;
    const zendral::core::MatrixTextSize size = sizeOf(series[n]);
    const Frame G = normalisedFrame(series[n], size.rows, size.cols, baseline.ZeroFrame, baseline.NormFrame);
    const Volume V = CrossSection(size.rows).rebuild(G);
    Scene scene = matrix.beginDrawing(ViewControls{});
    if (rings)
        drawRings(scene, V, state.GlobalMax);
    else
        drawShow(scene, V, state.GlobalMax);
    matrix.endDrawing(scene);
    return scene;
}

// The automatic run's steps done by the models into `folder` (made when missing), on the program's
// parameters: the run, "Set 0" and the laser scan, each timed on the clock. The series' state, baseline
// and the convolution's extremes are left as the steps leave them.
struct AutomaticSteps {
    zendral::confocal::SeriesState state;
    zendral::confocal::ConvolutionExtremes extremes;
    zendral::confocal::Baseline baseline;
    double run = 0, set0 = 0, scan = 0;
    double total() const { return run + set0 + scan; }
};

inline AutomaticSteps automaticSteps(zendral::shell::AppContext& context, const QDir& folder) {
    QDir().mkpath(folder.path());
    AutomaticSteps steps;
    steps.run = seconds([&] {
        zendral::simulation::RunProgress none;
        zendral::simulation::RunEnvironment env;
        env.workingFolder = folder.path().toStdString();
        env.regional = context.regional;
        env.random = &context.random;
        zendral::simulation::performRun(context.simulation, env, none);
    });
    const zendral::confocal::Series series = frames(folder, context.simulation.params.Nt);
    steps.set0 = seconds([&] { set0(steps.state, steps.baseline, series, true); });
    steps.scan =
        seconds([&] { laserScan(steps.extremes, steps.baseline, series, folder.filePath("road"), true); });
    return steps;
}

} // namespace bare
