/*
 * Drives the simulation program through its main window and checks what each action leaves behind:
 * the shared context's parameters and counters, the files written in the working folder, the log
 * text and which windows are shown. Each test slot builds a MainStarted, whose short date, long
 * time and random seed are fixed, working in one temporary folder. Message and file dialogs are
 * answered by a ScriptedDialogs made in init and deleted in cleanup. cleanup also empties the
 * folder, so every test starts with no files. Tests that watch painting set shell::paintObserver()
 * just before the painting step and clear it right after.
 */
#include "../support/ColouredPixels.h"
#include "../support/HeldEvents.h"
#include "../support/ScriptedDialogs.h"
#include "../support/WindowManagerHints.h"
#include "MainFixture.h"

#include "app/Regional.h"
#include "app/StartUp.h"
#include "charts/SurfaceChart.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "core/Folders.h"
#include "core/TextFile.h"
#include "shell/NewFolderDialog.h"
#include "shell/PaintNow.h"
#include "simulation/ui/RunProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace zendral;
using namespace zendral::simulation;

namespace {

// Reads the whole file as bytes, so the tests can look for the "\r\n" line ends exactly as
// written.
std::string readFile(const QString& path) {
    return core::readWholeFile(path.toStdString());
}

// Counts '\n' characters only, so a last line without a line end adds nothing: a text of 60
// newlines that ends in "\r\n0" has 61 lines of values.
int countLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// QTest runs each private slot as one test, calling init before it and cleanup after it, all on
// this one object.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    using Started = MainStarted;

    // One folder serves every test. cleanup empties it instead of replacing it, so each test gets
    // the same path.
    QTemporaryDir folder_;
    // Null only after fileDialogsOpenInTheWorkingFolder hands the dialogs back to Qt; deleting
    // null in cleanup does nothing.
    ScriptedDialogs* dialogs_ = nullptr;

private slots:
    void init() {
        // Fails the test at once if the temporary folder could not be made, before any program is
        // started in it.
        QVERIFY(folder_.isValid());
        dialogs_ = new ScriptedDialogs;
    }
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
        // Folders are removed with their contents and files one by one, while the folder itself
        // stays for the next test.
        for (const QFileInfo& entry :
             QDir(folder_.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry.isDir())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    // Start-up makes its windows in a fixed order, shows only the main window, and releases the
    // splash once its wait is over.
    void startUpCreatesTheWindowsInOrder() {
        Started s(folder_.path());
        QCOMPARE(s.context.windows.created(),
                 (QStringList{"SplashForm", "Form14", "Form17", "Form20", "Form21", "Form23"}));
        QVERIFY(!s.program->actionPotentialWindow->isVisible() &&
                !s.program->actionPotentialProgressWindow->isVisible());
        QVERIFY(s.context.windows.latest<app::SplashWindow>() == nullptr); // released after the wait
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Zendral"));
        QVERIFY(s.main()->isVisible());
        QVERIFY(!s.parameters()->isVisible());
        QVERIFY(!s.program->aboutWindow->isVisible());
        QCOMPARE(s.main()->windowTitle(), QStringLiteral("Zendral -Simulation-"));
        // Compared with the canonical path, so the working folder must be reported with links
        // resolved.
        QCOMPARE(s.main()->workingFolder(), QDir(folder_.path()).canonicalPath());
        QCOMPARE(s.main()->logView->toPlainText(), QString());
        QVERIFY(!s.main()->autoBox->isChecked());
        QVERIFY(s.main()->openActionPotentialAction->isEnabled());
        QCOMPARE(s.main()->minimumSize(), QSize(799, 620));
    }

    // "Set parameters" shows the parameters window filled from the default parameters; edits and
    // labels are addressed by their number.
    void setShowsTheDefaults() {
        Started s(folder_.path());
        s.main()->setParametersAction->trigger();
        QVERIFY(s.parameters()->isVisible());
        QCOMPARE(s.parameters()->edit(14)->text(), QStringLiteral("0.016"));
        QCOMPARE(s.parameters()->edit(15)->text(), QStringLiteral("0.016"));
        QCOMPARE(s.parameters()->edit(7)->text(), QStringLiteral("2E-6"));
        QCOMPARE(s.parameters()->edit(41)->text(), QStringLiteral("1.4E-6"));
        QCOMPARE(s.parameters()->edit(61)->text(), QStringLiteral("0"));
        QCOMPARE(s.parameters()->label(23)->text(), QStringLiteral("ton"));
        QCOMPARE(s.parameters()->edit(17)->objectName(), QStringLiteral("Edit17"));
    }

    // "Done" stores the edited texts in the shared parameters. Save then writes them as CRLF lines
    // to the answered name with ".txt" added, and Load reads them back and shows the window.
    void doneSaveAndLoad() {
        Started s(folder_.path());
        s.main()->setParametersAction->trigger();
        s.parameters()->edit(14)->setText("0.02");
        s.parameters()->edit(15)->setText("0.01");
        s.parameters()->doneButton->click();
        QVERIFY(!s.parameters()->isVisible());
        QCOMPARE(s.context.simulation.params.Dx, 0.02);
        QCOMPARE(s.context.simulation.params.Dr, 0.01);

        const QString name = folder_.filePath("p");
        dialogs_->answer(name);
        s.main()->saveParametersAction->trigger();
        const std::string text = readFile(name + ".txt");
        QCOMPARE(countLines(text), 60);
        // The two edited values, 0.02 and then 0.01, appear as neighbouring lines, with 1000 just
        // before them.
        QVERIFY(text.find("\r\n1000\r\n0.02\r\n0.01\r\n0.01\r\n") != std::string::npos); // lines 13 to 16
        // The file ends on its last value with no line end after it, which is why countLines sees
        // 60 and not 61.
        QVERIFY(text.substr(text.size() - 3) == "\r\n0");

        // Resetting to defaults and hiding the window means Load must restore both values and show
        // the window again.
        s.context.simulation.params = SimulationParameters();
        s.parameters()->hide();
        // Here the answer already carries ".txt", unlike the name answered to Save.
        dialogs_->answer(name + ".txt");
        s.main()->loadParametersAction->trigger();
        QCOMPARE(dialogs_->titles.last(), QStringLiteral("Load parameters"));
        QCOMPARE(s.context.simulation.params.Dx, 0.02);
        QCOMPARE(s.context.simulation.params.Dr, 0.01);
        QVERIFY(s.parameters()->isVisible());
        QCOMPARE(s.parameters()->edit(14)->text(), QStringLiteral("0.02"));

        // A cancelled dialog writes and changes nothing.
        dialogs_->cancel();
        // With the dialog cancelled, Load keeps 0.02 and shows no message.
        s.main()->loadParametersAction->trigger();
        QCOMPARE(s.context.simulation.params.Dx, 0.02);
        QVERIFY(dialogs_->messages.isEmpty());
    }

    // Each bad text is refused as a whole: Done shows a message, keeps the window open with the
    // text as typed, and stores nothing, not even the edit changed before it.
    void badTextsChangeNothing() {
        Started s(folder_.path());
        const struct {
            int edit;
            const char* text;
            const char* message;
        } cases[] = {
            {17, "32.0", "'32.0' is not a valid integer value"},
            {61, "1.4E-6", "'1.4E-6' is not a valid integer value"},
            {14, "1,5", "'1,5' is not a valid floating point value"},
        };
        for (const auto& c : cases) {
            s.main()->setParametersAction->trigger();
            s.parameters()->edit(1)->setText("9"); // an edit before the bad one
            s.parameters()->edit(c.edit)->setText(QString::fromLatin1(c.text));
            s.parameters()->doneButton->click();
            // The caption list is checked for emptiness first, so a missing message fails the
            // comparison instead of calling last() on an empty list.
            QCOMPARE((dialogs_->captions.isEmpty() ? QString() : dialogs_->captions.last()),
                     QStringLiteral("Zendral"));
            QCOMPARE(dialogs_->lastMessage(), QString::fromLatin1(c.message));
            QVERIFY(s.parameters()->isVisible());
            // HalfSarcomereLength keeps its default of 2 after every refused Done, although edit 1
            // was given "9".
            QCOMPARE(s.context.simulation.params.HalfSarcomereLength, 2);
            QCOMPARE(s.parameters()->edit(c.edit)->text(), QString::fromLatin1(c.text));
        }
        // 3 in DiffCoef_Troponin is a whole number.
        s.main()->setParametersAction->trigger();
        // A whole number is taken: "3" is stored as D7 = 300000.0, a factor of 100000 between the
        // edit and D7.
        s.parameters()->edit(61)->setText("3");
        s.parameters()->doneButton->click();
        QCOMPARE(s.context.simulation.params.D7, 300000.0);
    }

    // The ATP box starts so that one click sets FlagATP to 0. A second click sets it back to 1 and
    // leaves Kc_ATP as it was.
    void bufferBoxesSetTheirFlags() {
        Started s(folder_.path());
        s.main()->atpBox->click();
        QCOMPARE(s.context.simulation.params.FlagATP, 0);
        const double kc = s.context.simulation.params.Kc_ATP;
        s.main()->atpBox->click();
        QCOMPARE(s.context.simulation.params.FlagATP, 1);
        QCOMPARE(s.context.simulation.params.Kc_ATP, kc);
        s.main()->orbBox->click();
        QCOMPARE(s.context.simulation.params.FlagORB, 0);
    }

    void runsFromTheWindow() {
        Started s(folder_.path());
        s.smallGrid();
        // While the run lasts nothing else acts; its progress window reaches the screen painted, at every
        // caption.
        HeldEvents held;
        QImage picture;
        QStringList captions;
        // Called for every painted window; only the run's progress window is grabbed, so picture
        // ends up as its last painting.
        shell::paintObserver() = [&](QWidget* window) {
            if (!qobject_cast<RunProgressWindow*>(window)) return;
            picture = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
            captions.append(window->windowTitle());
            // Screenshots are only saved when ZENDRAL_SHOTS_DIR is set, on the "Working..."
            // caption.
            const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
            if (!shots.isEmpty() && window->windowTitle() == QStringLiteral("Working..."))
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/run-progress-screen.png");
        };
        held.arm();
        s.main()->runButton->click();
        // Cleared straight after the run, because the observer holds references to this test's
        // locals, which are gone once the test returns.
        shell::paintObserver() = nullptr;
        // No held event may be handled while the run lasts; held.state() explains a failure.
        QVERIFY2(held.untouched(), qPrintable(held.state()));
        QVERIFY(drawn(picture));
        QCOMPARE(captions.first(), QStringLiteral("Loading parameters,please wait"));
        QVERIFY(captions.contains(QStringLiteral("Working...")));
        QVERIFY2(held.actedAfterwards(), qPrintable(held.state()));
        QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->messages.join('|')));
        const QDir dir(folder_.path());
        // With Nt set to 3 by smallGrid, exactly three Buffer_Ca files appear, numbered 0 to 2.
        QCOMPARE(dir.entryList({"Buffer_Ca*.txt"}, QDir::Files, QDir::Name),
                 (QStringList{"Buffer_Ca0.txt", "Buffer_Ca1.txt", "Buffer_Ca2.txt"}));
        const std::string report = readFile(dir.filePath("AutoReport.txt"));
        QCOMPARE(countLines(report), 94);
        // The fixture's fixed short date and long time are what the report shows.
        QVERIFY(report.find("Start date: 17/12/2026\r\nStart time: 10:00:00\r\n") != std::string::npos);
        const QStringList log = s.main()->logView->toPlainText().split('\n');
        // The log begins with the run's header line; the log lines below are picked by their
        // position after it.
        QCOMPARE(log.first(), QStringLiteral(" ________  Run # 1 ________"));
        QCOMPARE(log.at(3), QStringLiteral("C_OGB-5N_Ca(0)= 0.37831582695389   (uM)"));
        QCOMPARE(log.at(18), QStringLiteral("C_Troponin_free = 222.850222042794"));
        QVERIFY(s.context.windows.latest<RunProgressWindow>() == nullptr); // the progress window is gone

        // A second run replaces the log instead of adding to it: the text begins with run 2, holds
        // no trace of run 1, and has 20 line ends.
        s.main()->runButton->click();
        const QString second = s.main()->logView->toPlainText();
        QVERIFY(second.startsWith(" ________  Run # 2 ________\n"));
        QVERIFY(!second.contains("Run # 1"));
        QCOMPARE(second.count('\n'), 20);
    }

    // Two failures come at different points. Nr = 1 is refused before the run starts, so the run
    // number stays 0 and Auto stays off. Nt = 0 fails after the run has started: the run number
    // becomes 1 and the header is logged, yet the progress window is still released.
    void refusedGridAndFailedRuns() {
        Started s(folder_.path());
        s.smallGrid();
        s.context.simulation.params.Nr = 1;
        s.main()->runButton->click();
        QCOMPARE(dialogs_->lastMessage(),
                 QStringLiteral("Nr = 1 is too small: a run needs Nr of at least 2"));
        QVERIFY(!s.context.confocal.AutoRunFlag);
        QCOMPARE(s.context.simulation.RunNumber, 0);

        s.context.simulation.params.Nr = 4;
        s.context.simulation.params.Nt = 0;
        s.main()->runButton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("QProgressBar property out of range"));
        QVERIFY(s.context.windows.latest<RunProgressWindow>() == nullptr); // released on the error too
        QCOMPARE(s.context.simulation.RunNumber, 1);
        QVERIFY(s.main()->logView->toPlainText().startsWith(" ________  Run # 1"));
    }

    // Two runs into one folder: while another run holds the working folder, "Run" is refused with a
    // message naming it, before anything changes; once that run ends, the next one goes ahead.
    void runIntoAFolderAnotherRunHolds() {
        // The lock is held only inside the inner block. Once it ends and the lock is released, the
        // same click runs and writes the last buffer file.
        Started s(folder_.path());
        s.smallGrid();
        const QString folder = s.main()->workingFolder();
        {
            const core::FolderLock otherRun(folder.toStdString());
            s.main()->runButton->click();
            QCOMPARE(dialogs_->lastMessage(), "Another run is writing into the folder \"" + folder +
                                                  "\"; wait until it ends, or choose another folder");
            QVERIFY(!s.context.confocal.AutoRunFlag);
            QCOMPARE(s.context.simulation.RunNumber, 0);
            // The refused run has written no file into the folder.
            QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        }
        s.main()->runButton->click();
        QCOMPARE(s.context.simulation.RunNumber, 1);
        QVERIFY(QFile::exists(QDir(folder).filePath("Buffer_Ca2.txt")));
    }

    // With Auto ticked, Run first shows the laser window modally. The zero-delay timer fires
    // inside that window's own event loop, since click() does not return until the window closes.
    void autoRunWithTheSaveDialogCancelled() {
        Started s(folder_.path());
        s.smallGrid();
        s.main()->autoBox->setChecked(true);
        // The laser window shows modally: store 5, 3, 2 with "Done".
        QTimer::singleShot(0, [&] {
            auto* laser = s.context.windows.latest<confocal::LaserParametersWindow>();
            QVERIFY(laser && laser->isModal());
            laser->radiusEdit->setText("5");
            laser->stepEdit->setText("3");
            laser->positionEdit->setText("2");
            laser->doneButton->click();
        });
        dialogs_->cancel();
        s.main()->runButton->click();
        // Only the save dialog went through the scripted dialogs. Cancelling it stops the run
        // before run 1, but Auto stays on, the start date is already set and the laser values are
        // kept.
        QCOMPARE(dialogs_->titles, (QStringList{"Save final array and image"}));
        QVERIFY(s.context.confocal.AutoRunFlag);
        QCOMPARE(s.context.simulation.times.RunStartDate, std::string("17/12/2026"));
        QCOMPARE(s.context.simulation.RunNumber, 0);
        QCOMPARE(s.main()->logView->toPlainText(), QString());
        QVERIFY(QDir(folder_.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(s.context.simulation.params.LaserRad, 5);
        QCOMPARE(s.context.simulation.params.LaserStep, 3);
        QCOMPARE(s.context.simulation.params.LaserPosition, 2);
    }

    // A refused laser text leaves the window open and LaserRad at 0. Closing the window still lets
    // the auto run go ahead with the answered save name, which the main window's save dialog then
    // keeps.
    void autoRunWithAName() {
        Started s(folder_.path());
        s.smallGrid();
        s.main()->autoBox->setChecked(true);
        // A bad text in the laser window stores nothing and keeps it open; the close box then ends it.
        QTimer::singleShot(0, [&] {
            auto* laser = s.context.windows.latest<confocal::LaserParametersWindow>();
            QVERIFY(ownedBy(laser, s.main()) && closeBoxOnly(laser));
            laser->radiusEdit->setText("7.5");
            laser->doneButton->click();
            QVERIFY(laser->isVisible());
            laser->close();
        });
        dialogs_->answer(folder_.filePath("result"));
        s.main()->runButton->click();
        QCOMPARE(dialogs_->messages, (QStringList{"'7.5' is not a valid integer value"}));
        QCOMPARE(s.context.simulation.params.LaserRad, 0);
        QCOMPARE(s.context.simulation.RunNumber, 1);
        QVERIFY(QFile::exists(folder_.filePath("Buffer_Ca2.txt")));
        QCOMPARE(s.main()->saveDialog.fileName, folder_.filePath("result"));
    }

    void newFolderBecomesTheWorkingFolder() {
        Started s(folder_.path());
        s.smallGrid();
        s.main()->createFolderButton->click();
        // The dialog is the latest window of its type made by the context; it reports "form14" as
        // its caller and shows the canonical parent path with a trailing "/".
        auto* dialog = s.context.windows.latest<shell::NewFolderDialog>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->caller, QStringLiteral("form14"));
        QCOMPARE(dialog->parentLabel->text(), QDir(folder_.path()).canonicalPath() + "/");
        dialog->createButton->click(); // an empty name does nothing
        QVERIFY(dialog->isVisible());
        dialog->nameEdit->setText("Run1");
        // Return in the name edit creates the folder, making it both the working folder and the
        // process's current folder, and closes the dialog.
        QTest::keyClick(dialog->nameEdit, Qt::Key_Return);
        const QString run1 = QDir(folder_.path()).canonicalPath() + "/Run1";
        QCOMPARE(s.main()->workingFolder(), run1);
        QCOMPARE(QDir::currentPath(), run1);
        QVERIFY(!dialog->isVisible());
        s.main()->runButton->click();
        QVERIFY(QFile::exists(run1 + "/Buffer_Ca0.txt"));
        QVERIFY(QFile::exists(run1 + "/AutoReport.txt"));

        // The popup's "New folder" opens the same dialog; an existing name is refused.
        s.main()->folderList->setFolder(folder_.path());
        // The popup's action opens a fresh dialog rather than the earlier one. An existing name
        // gives the message below and keeps the dialog open.
        s.main()->newFolderAction->trigger();
        auto* again = s.context.windows.latest<shell::NewFolderDialog>();
        QVERIFY(again != dialog);
        again->nameEdit->setText("Run1");
        again->createButton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("I/O error 183"));
        QVERIFY(again->isVisible());
        // The working folder is the one set just before the popup, since the refused create
        // changed nothing.
        QCOMPARE(s.main()->workingFolder(), QDir(folder_.path()).canonicalPath());
    }

    // Every label shows its whole text, and the window holds all 61 pairs within its largest size.
    void parametersWindowFitsItsLimit() {
        // The window must fit every label and its edit within 797 by 720.
        Started s(folder_.path());
        s.main()->setParametersAction->trigger();
        ParametersWindow* window = s.parameters();
        QVERIFY(window->minimumSizeHint().width() <= 797);
        QVERIFY(window->minimumSizeHint().height() <= 720);
        window->resize(797, 720);
        // Lets the layout apply the resize before the widths are read.
        QApplication::processEvents();
        for (int k = 1; k <= kParameterCount; ++k) {
            QLabel* label = window->label(k);
            // Each label is at least as wide as its text in its own font, so no text is cut; the
            // failure message names the label.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));
            QVERIFY(window->edit(k)->width() >= 60);
        }
        // Only with ZENDRAL_SHOTS_DIR set, the test saves pictures of each window, after a small
        // run has filled the main window's log.
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (!shots.isEmpty()) {
            window->grab().save(shots + "/parameters.png");
            s.main()->resize(1024, 700);
            s.main()->runButton->setFocus();
            s.context.simulation.params.Nt = 2;
            s.context.simulation.params.Nr = 4;
            s.main()->runButton->click();
            s.main()->grab().save(shots + "/main.png");
            s.main()->createFolderButton->click();
            s.context.windows.latest<shell::NewFolderDialog>()->grab().save(shots + "/folder.png");
            s.main()->aboutAction->trigger();
            s.context.windows.latest<app::AboutWindow>()->grab().save(shots + "/about.png");
            // Built straight from a callback that always returns true and the shared parameters,
            // without Auto or Run.
            confocal::LaserParametersWindow laser({[] { return true; }, &s.context.simulation.params, {}});
            laser.grab().save(shots + "/laser.png");
            RunProgressWindow progress;
            progress.bar->setRange(0, 10);
            progress.bar->setValue(4);
            progress.setWindowTitle("Working...");
            progress.grab().save(shots + "/progress.png");
            app::SplashWindow splash;
            splash.grab().save(shots + "/splash.png");
        }
    }

    // The splash reaches the screen painted before the wait.
    void splashIsPainted() {
        QImage picture;
        // Set before the program starts, since the splash is shown and painted during start-up.
        shell::paintObserver() = [&](QWidget* window) {
            if (qobject_cast<app::SplashWindow*>(window))
                picture = QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
        };
        Started s(folder_.path());
        shell::paintObserver() = nullptr;
        QVERIFY(drawn(picture));
    }

    // Ticking "Auto" makes the charts' OpenGL drawing ready, once, for the run's result chart; the first
    // chart takes that drawing, and draws in it the same picture as in a drawing made for it.
    void tickedAutoPreparesTheChartsDrawing() {
        // A regular 7 by 5 grid of points whose height depends on x and z, so the surface has
        // colour to compare.
        charts::SurfaceSeries series(charts::SurfaceSeries::Grid::Regular);
        for (int z = 0; z < 5; ++z)
            for (int x = 0; x < 7; ++x) series.addXYZ(x * 0.5, std::sin(x * 0.9) * (z + 1) - 0.3 * z, z);
        // Builds a chart and activates its layout so the 460 by 340 size is applied before the
        // image is taken.
        auto picture = [&series] {
            charts::SurfaceChart chart(series);
            chart.setTitle(QStringLiteral("Prepared"));
            chart.setAxisTitles(QStringLiteral("x (nm)"), QStringLiteral("t"), QStringLiteral("F"));
            chart.resize(460, 340);
            chart.layout()->activate();
            return chart.chartImage();
        };
        { // Another test's spare drawing taken, and gone with the chart that took it.
            charts::SurfaceSeries none;
            charts::SurfaceChart taker(none);
            if (charts::SurfaceChart::drawingPrepared()) taker.surfaceWindow();
        }
        Started s(folder_.path());
        QVERIFY(QTest::qWaitForWindowExposed(s.main()));
        // Waits for the window to show and a little longer, so a drawing made at start-up would
        // show up before the check.
        QTest::qWait(50);
        QVERIFY(!charts::SurfaceChart::drawingPrepared()); // not at start
        // A real mouse click on a small square near the box's left edge, mirrored for
        // right-to-left layouts by visualRect.
        QTest::mouseClick(s.main()->autoBox, Qt::LeftButton, {},
                          QStyle::visualRect(Qt::LeftToRight, s.main()->autoBox->rect(), QRect(2, 2, 8, 8))
                              .center());
        QVERIFY(s.main()->autoBox->isChecked());
        // The drawing may be made after the click returns, so the check is polled until it holds
        // or the wait times out.
        QVERIFY(QTest::qWaitFor([] { return charts::SurfaceChart::drawingPrepared(); }));

        const QImage inPrepared = picture();
        // The first chart took the prepared drawing, leaving none.
        QVERIFY(!charts::SurfaceChart::drawingPrepared());
        {
            // Ticked again while a chart holds a drawing: none more is made.
            charts::SurfaceChart holder(series);
            holder.surfaceWindow();
            // Untick and tick again while holder keeps its drawing; no new drawing is prepared.
            s.main()->autoBox->click();
            s.main()->autoBox->click();
            QTest::qWait(50);
            QVERIFY(!charts::SurfaceChart::drawingPrepared());
        }
        // Made with no drawing ready, so this chart makes its own, which is the picture compared
        // with the prepared one.
        const QImage inNew = picture();
        QVERIFY(colouredPixels(inNew) > 1000);
        // The same surface in the same colours, pixel for pixel. (The labels' letters may be smoothed a
        // little differently, by what the process drew before: a few pixels of grey.)
        QCOMPARE(inPrepared.size(), inNew.size());
        QCOMPARE(colouredPixels(inPrepared), colouredPixels(inNew));
        int differing = 0;
        for (int y = 0; y < inNew.height(); ++y)
            for (int x = 0; x < inNew.width(); ++x) differing += inPrepared.pixel(x, y) != inNew.pixel(x, y);
        // Fewer than one pixel in 1000 may differ: for a 460 by 340 image, 156400 pixels, at most
        // 156.
        QVERIFY2(differing * 1000 < inNew.width() * inNew.height(), qPrintable(QString::number(differing)));
    }

    // Qt's own file dialogs open in the working folder, also after a dialog was answered in another one.
    void fileDialogsOpenInTheWorkingFolder() {
        Started s(folder_.path());
        // With the scripted dialogs deleted, the actions below show real QFileDialogs.
        delete dialogs_; // Qt's dialogs from here on
        dialogs_ = nullptr;
        QDir(folder_.path()).mkdir("first");
        QDir(folder_.path()).mkdir("second");
        const QString first = QDir(folder_.filePath("first")).canonicalPath();
        const QString second = QDir(folder_.filePath("second")).canonicalPath();
        QString shownIn;
        // Answers the next file dialog with name (or cancels it when name is empty), noting its folder.
        auto answerNext = [&](const QString& name) {
            // Polls every 10 ms, because the action being triggered blocks in the dialog's modal
            // loop. Each timer acts on the first file dialog it finds and then deletes itself, so
            // it answers only one dialog.
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [&shownIn, poll, name] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                poll->deleteLater();
                shownIn = dialog->directory().absolutePath();
                if (name.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(name);
                    // Called through the meta-object so the dialog's accept slot runs as if
                    // pressed.
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            });
            poll->start(10);
        };
        // Switching the listed folder changes the working folder the next dialog opens in.
        s.main()->folderList->setFolder(first);
        answerNext(first + "/p");
        s.main()->saveParametersAction->trigger();
        QCOMPARE(shownIn, first);
        QVERIFY(QFile::exists(first + "/p.txt"));

        s.main()->folderList->setFolder(second);
        // An empty name cancels the load dialog; only the folder it opened in is checked.
        answerNext(QString());
        s.main()->loadParametersAction->trigger();
        QCOMPARE(shownIn, second);
    }

    // Times in the report and the laser log are the regional long time without a time zone.
    void longTimeWithoutTimeZone() {
        const QTime time(17, 5, 9);
        // The format drops the time-zone letter that the locale's own long format has.
        QCOMPARE(app::longTimeFormat(QLocale("en_US")), QStringLiteral("h:mm:ss AP")); // "h:mm:ss AP t"
        QCOMPARE(QLocale("en_US").toString(time, app::longTimeFormat(QLocale("en_US"))),
                 QStringLiteral("5:05:09 PM"));
        QCOMPARE(QLocale("de_DE").toString(time, app::longTimeFormat(QLocale("de_DE"))),
                 QStringLiteral("17:05:09"));
        // None of these locales' formats keeps a 't', the time-zone field in a Qt time format.
        for (const char* name : {"en_US", "de_DE", "fr_FR", "ja_JP", "C"})
            QVERIFY2(!app::longTimeFormat(QLocale(name)).contains(QLatin1Char('t')), name);
    }

    // Each About opens a new window, apart from the one the program made at start-up. Closing one
    // only hides it, so it stays the latest.
    void aboutOpensOneMoreWindow() {
        Started s(folder_.path());
        s.main()->aboutAction->trigger();
        auto* first = s.context.windows.latest<app::AboutWindow>();
        s.main()->aboutAction->trigger();
        auto* second = s.context.windows.latest<app::AboutWindow>();
        QVERIFY(first != second && first != s.program->aboutWindow.get());
        QVERIFY(first->isVisible() && second->isVisible());
        QCOMPARE(second->windowTitle(), QStringLiteral("Zendral - About"));
        second->close();
        QVERIFY(!second->isVisible());
        QVERIFY(s.context.windows.latest<app::AboutWindow>() == second); // hidden, not gone
    }
};

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
