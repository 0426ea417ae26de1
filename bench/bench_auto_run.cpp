// The program's main road on the defaults, timed: "Run" with "Auto" ticked (Nt 400 on the default grid,
// laser values 7, 0, 6) until the result chart's bitmap is saved, once through the button and once step
// by step for the share of each phase (the chart's share by drawing and saving its points once more).
// Needs a display (xvfb-run).

#include "../tests/support/ScriptedDialogs.h"
#include "../tests/support/StartedProgram.h"

#include "analysis/ui/AnalysisWindows.h"
#include "app/StartUp.h"
#include "confocal/ui/ConfocalWindows.h"
#include "confocal/ui/TForm11.h"
#include "confocal/ui/TForm8.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace zendral;

namespace {

void typeLaserValues(shell::AppContext& context) {
    QTimer::singleShot(0, [&context] {
        auto* laser = context.windows.latest<confocal::TForm11>();
        laser->RadEdit->setText("7");
        laser->PosEdit->setText("0");
        laser->StepEdit->setText("6");
        laser->DoneButton->click();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // An optional argument names a folder that keeps the run's files; otherwise they go with a temporary one.
    QTemporaryDir temporary;
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    ScriptedDialogs dialogs;
    StartedProgram started;
    started.start(folder.path());
    shell::AppContext& context = started.context;
    simulation::TForm14* main = started.program->Form14.get();

    // Through the button.
    main->Auto->setChecked(true);
    typeLaserValues(context);
    dialogs.answer(folder.filePath("road"));
    QElapsedTimer clock;
    clock.start();
    main->ButtonRun->click();
    const double whole = clock.elapsed() / 1000.0;
    if (!dialogs.messages.isEmpty() || !QFile::exists(folder.filePath("road.bmp"))) {
        std::fprintf(stderr, "the automatic run failed: %s\n", qPrintable(dialogs.messages.join(" | ")));
        return 1;
    }

    // Step by step, as the button does it.
    // The run proper only, with the laser values of the first run kept; its chain is timed below.
    main->Auto->setChecked(false);
    clock.restart();
    main->ButtonRun->click();
    const double simulation = clock.elapsed() / 1000.0;
    main->Auto->setChecked(true);
    main->SaveDialog1.fileName = folder.filePath("steps");
    clock.restart();
    main->Graphic1Click();
    context.windows.latest<analysis::TForm1>()->N3D1Click();
    confocal::TForm8* window = context.windows.latest<confocal::TForm8>();
    const double windows = clock.elapsed() / 1000.0;
    clock.restart();
    window->set0Click();
    const double set0 = clock.elapsed() / 1000.0;
    clock.restart();
    window->laser_function(nullptr);
    const double laser = clock.elapsed() / 1000.0;

    // The chart's share: the same points into a fresh result window, rendered and saved again.
    const charts::SurfaceSeries& points = context.windows.latest<confocal::TForm15>()->Series1;
    clock.restart();
    auto* chart = new confocal::TForm15(window);
    chart->show();
    for (std::size_t i = 0; i < points.count(); ++i)
        chart->Series1.addXYZ(points.xValues()[i], points.yValues()[i], points.zValues()[i]);
    chart->Chart1->refresh();
    chart->Chart1->chartImage().save(folder.filePath("chart.bmp"), "BMP");
    const double chartShare = clock.elapsed() / 1000.0;
    std::printf("Auto run from Run to the bitmap: %.2f s\n", whole);
    std::printf(
        "  simulation %.2f s, analysis and 3-D windows %.2f s, Set 0 %.2f s, laser scan %.2f s, result chart "
        "and bitmap %.2f s\n",
        simulation, windows, set0, laser - chartShare, chartShare);
    return 0;
}
