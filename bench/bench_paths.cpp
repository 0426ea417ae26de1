// The paths a person takes through the windows on the defaults, timed on the clock, each beside the same
// work done by the models alone in the same run (their ratio is the windows' share): the automatic run
// (laser values 7, 0, 6); then in its 3-D window, its result chart closed, the laser scan by hand with the
// "Files" view in front; "Show" of frame 10 (the view not drawn yet); the laser scan by hand after "Show",
// in front of the drawn view; "Set 0" and "Show" again with the view drawn behind their progress windows;
// "Play" over the series. Needs a display with a window manager (scripts/desktop.sh), as a person's
// desktop has one.

#include "Paths.h"

#include "confocal/ui/ResultChartWindow.h"
#include "confocal/ui/ThreeDWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace zendral;

namespace {

// Lets the event loop do what a person's pause lets it do: what is pending, and the paints after it.
void settle(int milliseconds = 300) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

void report(const char* path, double windows, double models) {
    std::printf("%-58s %7.2f s   models alone %6.2f s   ratio %6.2f\n", path, windows, models,
                models > 0 ? windows / models : 0.0);
}

void closeResultChart(shell::AppContext& context) {
    if (auto* chart = context.windows.latest<confocal::ResultChartWindow>()) chart->close();
    settle();
}

// "Laser", its window's "Done" with the values 7, 0, 6 and the result named `base`: the seconds from the
// click to the end of the scan.
double laserByHand(shell::AppContext& context, ScriptedDialogs& dialogs, confocal::ThreeDWindow& window,
                   const QString& base) {
    window.laserAction->trigger();
    auto* laser = context.windows.latest<confocal::LaserParametersWindow>();
    laser->radiusEdit->setText("7");
    laser->positionEdit->setText("0");
    laser->stepEdit->setText("6");
    settle();
    dialogs.answer(base);
    const double s = bare::seconds([&] { laser->doneButton->click(); });
    if (!QFile::exists(base + QStringLiteral(".bmp"))) {
        std::fprintf(stderr, "the laser scan by hand failed: %s\n", qPrintable(dialogs.messages.join(" | ")));
        std::exit(1);
    }
    return s;
}

void selectEntry(confocal::ThreeDWindow& window, int entry) {
    window.seriesList->setCurrentRow(entry);
    window.frameEdit->setText(QString::number(entry));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir temporary;
    const QDir folder(temporary.path());
    ScriptedDialogs dialogs;
    StartedProgram started;
    started.start(folder.path());
    shell::AppContext& context = started.context;
    settle(1000);

    // The automatic run, and its steps done by the models into a folder of their own.
    const double tick = tickAuto(started);
    bool ran = false;
    const double automatic =
        bare::seconds([&] { ran = automaticRun(started, dialogs, folder.filePath("road")); });
    if (!ran) return 1;
    settle(1000); // the windows drawn, as a person looks at the result
    const QDir bareFolder(folder.filePath("bare"));
    bare::AutomaticSteps steps = bare::automaticSteps(context, bareFolder);
    std::printf("\"Auto\" ticked: the program takes input again after %.2f s\n", tick);
    report("automatic run, from \"Run\" to the bitmap", automatic, steps.total());

    // The models' share of the paths below, on the run's own frames.
    const int count = context.simulation.params.Nt;
    confocal::SeriesState& state = steps.state;
    confocal::ConvolutionExtremes& extremes = steps.extremes;
    confocal::Baseline& baseline = steps.baseline;
    const confocal::Series series = bare::frames(folder, count);
    const double bareSet0 = bare::seconds([&] { bare::set0(state, baseline, series, false); });
    const double bareScan = bare::seconds(
        [&] { bare::laserScan(extremes, baseline, series, bareFolder.filePath("scan"), false); });
    confocal::ViewMatrix matrix;
    const double bareShow = bare::seconds([&] { bare::view(state, baseline, series, 10, matrix); });
    const double barePlay = bare::seconds([&] {
        for (int n = 1; n < count; ++n)
            bare::view(state, baseline, series, n, matrix, true);
    });

    closeResultChart(context);
    confocal::ThreeDWindow& window = *context.windows.latest<confocal::ThreeDWindow>();
    const double files = laserByHand(context, dialogs, window, folder.filePath("files"));
    report("laser scan by hand, the \"Files\" view in front", files, bareScan);
    closeResultChart(context);

    selectEntry(window, 10);
    const double show = bare::seconds([&] { window.showButton->click(); });
    report("\"Show\" of frame 10, no view drawn yet", show, bareShow);
    settle(1500);

    const double hand = laserByHand(context, dialogs, window, folder.filePath("hand"));
    report("laser scan by hand after \"Show\"", hand, bareScan);
    std::printf("%-58s %7.2f\n", "  its ratio to the scan with the \"Files\" view in front", hand / files);
    closeResultChart(context);

    // "Set 0" from the "Files" view, the drawn view behind it; then "Show" in front of it again.
    window.viewSelector->setCurrentRow(1);
    window.viewSelected();
    window.seriesList->setCurrentRow(0); // the baseline; the frame field keeps frame 10
    settle();
    const double set0 = bare::seconds([&] { window.setZeroButton->click(); });
    report("\"Set 0\", a drawn view behind", set0, bareSet0);
    selectEntry(window, 10);
    settle();
    const double showAgain = bare::seconds([&] { window.showButton->click(); });
    report("\"Show\" of frame 10, a drawn view behind", showAgain, bareShow);
    settle(1500);

    // "Play" from frame 1 to the end of the series, at the animation timer's pace.
    window.frameEdit->setText(QStringLiteral("1"));
    const double play = bare::seconds([&] {
        window.playAction->trigger();
        while (window.animationTimer->isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    });
    report("\"Play\" over the series", play, barePlay);
    std::printf("%-58s %7.2f s\n", "  the animation timer's own pace for as many frames",
                (count - 1) * window.animationTimer->interval() / 1000.0);
    if (!dialogs.messages.isEmpty()) std::printf("messages: %s\n", qPrintable(dialogs.messages.join(" | ")));
    return 0;
}
