// The program's main road on the defaults, timed: "Auto" ticked (until the program takes input again),
// then "Run" (Nt 400 on the default grid, laser values 7, 0, 6) until the result chart's bitmap is saved,
// through the button; then the bare steps on the same inputs (the run, "Set 0" and the laser scan of the
// models, without a window), so that the windows' share is the difference. Each is timed on the clock and
// in processor time (of every thread of the process, not the display server's); the peak resident size of
// the whole comes last. Needs a display (xvfb-run, or scripts/desktop.sh with a window manager).

#include "Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

using namespace zendral;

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

    const double tick = tickAuto(started);
    double processor = bare::processorSeconds();
    bool ran = false;
    const double whole =
        bare::seconds([&] { ran = automaticRun(started, dialogs, folder.filePath("road")); });
    const double wholeProcessor = bare::processorSeconds() - processor;
    if (!ran) return 1;

    // The bare steps on the same inputs: the run, "Set 0" and the laser scan as the models do them, without
    // a window, into a folder of their own.
    processor = bare::processorSeconds();
    const bare::AutomaticSteps steps = bare::automaticSteps(context, QDir(folder.filePath("bare")));

    const double bareSteps = steps.total();
    const double bareProcessor = bare::processorSeconds() - processor;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\"Auto\" ticked: the program takes input again after %.2f s\n", tick);
    std::printf("Auto run from Run to the bitmap: %.2f s\n", whole);
    std::printf(
        "  bare steps %.2f s (run %.2f s, Set 0 %.2f s, laser scan %.2f s); the windows' share %.2f s\n",
        bareSteps, steps.run, steps.set0, steps.scan, whole - bareSteps);
    std::printf("  processor time: auto run %.2f s, bare steps %.2f s; the windows' share %.2f s\n",
                wholeProcessor, bareProcessor, wholeProcessor - bareProcessor);
    std::printf("  peak resident size %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
