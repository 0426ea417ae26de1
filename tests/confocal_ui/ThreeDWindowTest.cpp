#include "../support/ColouredPixels.h"
#include "../support/HeldEvents.h"
#include "../support/OtherProcess.h"
#include "../support/ScriptedDialogs.h"
#include "../support/StartedProgram.h"
#include "../support/WindowManagerHints.h"
#include "../support/XInput.h"

#include "analysis/ui/AnalysisWindow.h"
#include "app/StartUp.h"
#include "confocal/model/Palette.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ProgressWindows.h"
#include "confocal/ui/ResultChartWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "core/Folders.h"
#include "core/MemoryBudget.h"
#include "core/TextFile.h"
#include "shell/NewFolderDialog.h"
#include "shell/PaintNow.h"
#include "simulation/model/FrameFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtDataVisualization/Q3DSurface>
#include <QtTest>

#include <cmath>

using namespace zendral;
using namespace zendral::confocal;

class ThreeDWindowTest : public QObject {
    Q_OBJECT

private:
    // A started program with an analysis window, and ten frames (by default small: 4 rows, 16 columns)
    // whose values grow with the frame.
    struct Started : StartedProgram {
        explicit Started(const QString& folder, int rows = 4, int cols = 16) {
            start(folder);
            program->mainWindow->analysisAction->trigger();
            for (int f = 0; f < 10; ++f) {
                core::TMatrix field(rows, cols);
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < cols; ++c)
                        field[r][c] = 1 + 0.1 * f * std::exp(-0.05 * (c - 6) * (c - 6)) + 0.01 * r;
                simulation::SaveMatrix2_LABEL(folder.toStdString(), rows, cols, f, field, "Ca", '.');
                files.append(QDir(folder).filePath(QStringLiteral("Buffer_Ca%1.txt").arg(f)));
            }
        }
        ThreeDWindow* open(ScriptedDialogs& dialogs, const QStringList& chosen) {
            dialogs.answerFiles(chosen);
            context.windows.latest<analysis::AnalysisWindow>()->threeDAction->trigger();
            return context.windows.latest<ThreeDWindow>();
        }
        // A window on the ten frames with its baseline at entry `zero`.
        ThreeDWindow* withBaseline(ScriptedDialogs& dialogs, int zero = 0) {
            ThreeDWindow* w = open(dialogs, files);
            w->seriesList->setCurrentRow(zero);
            w->setZero();
            return w;
        }
        QStringList files;
    };

    // Entry `row` of the frame list chosen ("Files" first, when the view shows) and "Set 0" pressed with
    // the mouse, through the X server as a person's clicks arrive; the messages "Set 0" showed.
    static QStringList setZeroByHand(ScriptedDialogs& dialogs, ThreeDWindow* w, int row) {
        if (!QTest::qWaitForWindowExposed(w)) return {"not shown"};
        if (!w->seriesPanel->isVisible()) {
            QListWidget* views = w->viewSelector;
            xinput::click(views->viewport(), views->visualItemRect(views->item(1)).center());
            if (!QTest::qWaitFor([w] { return w->seriesPanel->isVisible(); }, 3000)) return {"no list"};
        }
        QListWidget* list = w->seriesList;
        xinput::click(list->viewport(), list->visualItemRect(list->item(row)).center());
        if (!QTest::qWaitFor([&] { return list->currentRow() == row && list->currentItem()->isSelected(); },
                             3000))
            return {"not chosen"};
        const qsizetype before = dialogs.messages.size();
        xinput::click(w->setZeroButton);
        if (!QTest::qWaitFor([&] { return dialogs.messages.size() >= before + 2; }, 30000))
            return {"no Set 0"};
        return dialogs.messages.mid(before);
    }

    QTemporaryDir folder_;
    ScriptedDialogs* dialogs_ = nullptr;

private slots:
    void init() {
        dialogs_ = new ScriptedDialogs;
        for (const QString& name : QDir(folder_.path()).entryList(QDir::Files))
            QFile::remove(folder_.filePath(name));
    }
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
    }

    void creation() {
        Started s(folder_.path());
        QVERIFY(s.open(*dialogs_, {}) == nullptr); // nothing chosen: no window
        ThreeDWindow* w = s.open(*dialogs_, s.files);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendral -3D"));
        // It stays above its analysis window, with a close box only; its new-folder dialog above it.
        QVERIFY(ownedBy(w, s.context.windows.latest<analysis::AnalysisWindow>()) && closeBoxOnly(w));
        w->newFolderButton->click();
        QVERIFY(ownedBy(s.context.windows.latest<shell::NewFolderDialog>(), w));
        QCOMPARE(w->seriesState().FileCount, 10);
        QCOMPARE(w->frameEdit->text(), QStringLiteral("1"));
        QCOMPARE(w->viewSelector->currentRow(), 1);
        QVERIFY(!w->showButton->isEnabled() && !w->convBox->isEnabled());
        QCOMPARE(w->sliceFileEdit->text(), s.program->mainWindow->workingFolder() + "/conv.txt");
        // In an automatic run the window lists the run's frames by itself.
        s.context.confocal.AutoRunFlag = true;
        s.program->mainWindow->autoBox->setChecked(true);
        s.context.simulation.params.Nt = 3;
        ThreeDWindow* automatic = s.open(*dialogs_, {});
        QVERIFY(automatic);
        QCOMPARE(automatic->seriesList->item(2)->text(),
                 s.program->mainWindow->workingFolder() + "/Buffer_Ca2.txt");
        // A list of more names than the memory holds (an Auto run with Nt = 2147483647 that stopped early)
        // is refused at once, naming Nt, before anything changes.
        s.context.simulation.params.Nt = 2147483647;
        const core::AvailableMemorySource saved = core::availableMemorySource();
        core::availableMemorySource() = [] { return std::uint64_t{1} << 30; };
        QCOMPARE(s.open(*dialogs_, {}), automatic);
        core::availableMemorySource() = saved;
        QVERIFY(
            dialogs_->lastMessage().startsWith("The automatic frame list of Nt = 2147483647 files needs "));
        QVERIFY(dialogs_->lastMessage().endsWith(" of memory, more than the 1.0 GB this machine can give"));
    }

    // Each 3-D window keeps its own series, count, baseline, maximum and view, whatever another 3-D window
    // opens, takes a baseline of its own and closes: "Set 0" pressed in each, the first window's "Show",
    // frame arrows, "Set 0" again and laser scan go on with its ten frames.
    void eachWindowKeepsItsOwnSeries() {
        Started s(folder_.path());
        ThreeDWindow* first = s.open(*dialogs_, s.files);
        const QStringList ten = {"10 files found. Checking data may take several minutes",
                                 "Max value found at frame 9"};
        QCOMPARE(setZeroByHand(*dialogs_, first, 0), ten);
        const double maximum = first->seriesState().GlobalMax;
        QVERIFY(maximum > 0);

        s.program->mainWindow->analysisAction->trigger();
        ThreeDWindow* second = s.open(*dialogs_, s.files.mid(0, 3));
        QVERIFY(second && second != first);
        QCOMPARE(second->seriesState().FileCount, 3);
        QVERIFY(!second->seriesState().ZeroSet);
        QCOMPARE(setZeroByHand(*dialogs_, second, 0),
                 (QStringList{"3 files found. Checking data may take several minutes",
                              "Max value found at frame 2"}));
        QVERIFY(second->seriesState().GlobalMax < maximum);
        second->close();

        const SeriesState& state = first->seriesState();
        QVERIFY(state.ZeroSet);
        QCOMPARE(state.FileCount, 10);
        QCOMPARE(state.GlobalMax, maximum);
        first->frameEdit->setText("9");
        const qsizetype said = dialogs_->messages.size();
        xinput::click(first->showButton);
        QVERIFY(QTest::qWaitFor([&] { return state.DisplayMode == "show"; }, 10000));
        QCOMPARE(dialogs_->messages.size(), said); // no "Must select 0 file"
        for (int i = 0; i < 12; ++i)
            first->frameUpDown->click(+1);
        QCOMPARE(first->frameEdit->text(), QStringLiteral("9"));
        QCOMPARE(setZeroByHand(*dialogs_, first, 0), ten);
        QCOMPARE(state.GlobalMax, maximum);
        // Its laser window scans its own frames.
        first->openLaser();
        dialogs_->answer(folder_.filePath("first"));
        s.context.windows.latest<LaserParametersWindow>()->doneButton->click();
        const std::string log = core::readWholeFile(folder_.filePath("first.txt").toStdString());
        QVERIFY(log.find("\r\n10 files\r\n") != std::string::npos);
    }

    // "Set 0" holds the series' folder while it reads frames, and only then: another instance's run into
    // the folder is refused while the frames are read, and goes ahead while "Set 0"'s message boxes wait.
    void set0HoldsTheFolderOnlyWhileItReads() {
        Started s(folder_.path());
        ThreeDWindow* w = s.open(*dialogs_, s.files);
        QStringList runs;
        auto tryRun = [&](const QString& when) {
            OtherProcess run(
                [&](OtherProcess&) { const core::FolderLock lock(folder_.path().toStdString()); });
            runs.append(when + ": " + QString::fromStdString(run.finish()));
        };
        dialogs_->onMessage = [&](const QString& text) { tryRun(text.left(text.indexOf(" found"))); };
        const QMetaObject::Connection reading =
            connect(s.context.windows.latest<analysis::AnalysisWindow>()->statusLine, &QLineEdit::textChanged,
                    [&](const QString& text) {
                        if (text == QStringLiteral("Checking data, please wait")) tryRun("reading");
                    });
        const QStringList said = setZeroByHand(*dialogs_, w, 0);
        disconnect(reading);
        dialogs_->onMessage = nullptr;
        QCOMPARE(said.size(), 2);
        QCOMPARE(runs, (QStringList{"10 files: done",
                                    "reading: The frames in the folder \"" + folder_.path() +
                                        "\" are being read; wait until that ends, or choose another folder",
                                    "Max value: done"}));
    }

    void refusalsBeforeABaseline() {
        Started s(folder_.path());
        ThreeDWindow* w = s.open(*dialogs_, s.files);
        QTest::keyClick(w->frameEdit, Qt::Key_5);
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select 0 file"));
        QCOMPARE(w->frameEdit->text(), QStringLiteral("1")); // the key did nothing else
        w->showFrame();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select 0 file"));
        w->frameEdit->setText("0");
        w->showFrame();
        QCOMPARE(dialogs_->lastMessage(), QString::fromUtf8("Can\u00B4t show zero file"));
        w->seriesList->setCurrentRow(2);
        w->seriesDoubleClicked();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select zero file"));
        w->seriesList->clearSelection();
        w->seriesList->setCurrentRow(-1);
        w->setZero();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No selected file"));
        QVERIFY(w->showButton->isEnabled() && w->convBox->isEnabled());
        w->runLaserScan(nullptr);
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select 0 file"));
    }

    void set0AndShow() {
        Started s(folder_.path());
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        QCOMPARE(dialogs_->messages, (QStringList{"10 files found. Checking data may take several minutes",
                                                  "Max value found at frame 9"}));
        QVERIFY(w->seriesState().ZeroSet);
        QCOMPARE(w->frameEdit->text(), QStringLiteral("9"));
        QCOMPARE(s.context.windows.latest<analysis::AnalysisWindow>()->statusLine->text(),
                 QStringLiteral("Finished"));
        // "Show" from the list hides it and turns to "Visual" only when an entry is selected: an entry that
        // is current but not selected leaves the list as it is.
        w->seriesList->clearSelection();
        QCOMPARE(w->seriesList->currentRow(), 0);
        w->showFrame();
        QVERIFY(w->seriesPanel->isVisibleTo(w) && w->filesPanel->isVisibleTo(w));
        QCOMPARE(w->viewSelector->currentRow(), 1);
        // The list leaves the screen when "Show" starts, not once the view has been drawn afterwards.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(QTest::qWaitFor([&] { return w->view->surfaceMade(); }));
        const QRect panel(w->seriesPanel->mapToGlobal(QPoint()), w->seriesPanel->size());
        const QImage listed = w->seriesPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        w->seriesList->setCurrentRow(3);
        w->showFrame();
        QVERIFY(!w->seriesPanel->isVisibleTo(w) && !w->filesPanel->isVisibleTo(w));
        QCOMPARE(w->viewSelector->currentRow(), 0);
        {
            const QImage shown = QGuiApplication::primaryScreen()
                                     ->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height())
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            // The list's names and lines: its pixels that are not white.
            qsizetype drawn = 0, same = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (listed.pixel(x, y) != qRgb(255, 255, 255)) {
                        ++drawn;
                        same += shown.pixel(x, y) == listed.pixel(x, y);
                    }
            QVERIFY2(
                drawn > 1000 && same * 20 < drawn,
                qPrintable(
                    QStringLiteral("%1 of the list's %2 pixels still on the screen").arg(same).arg(drawn)));
        }
        // Rotate Y at 10, three presses of "Show": the view turns 10° more each time.
        w->rotateYUpDown->click(+1);
        w->rotateYUpDown->click(+1);
        QCOMPARE(w->rotateYLabel->text(), QStringLiteral("10"));
        const Mat4 before = w->viewMatrix().modelView();
        for (int i = 0; i < 3; ++i)
            w->showFrame();
        const Mat4 turned = before * rotation(10, 0, 1, 0) * rotation(10, 0, 1, 0) * rotation(10, 0, 1, 0);
        for (int k = 0; k < 16; ++k)
            QVERIFY(std::fabs(w->viewMatrix().modelView().m[k] - turned.m[k]) < 1e-9);
        QCOMPARE(w->seriesState().DisplayMode, std::string("show"));
        QVERIFY(w->chopButton->isEnabled());
        // The scene: the palette colours of the frame's values against the series maximum, four mirrored
        // points per cell.
        const Scene& scene = w->view->scene();
        size_t points = 0;
        bool red = false;
        for (const DrawGroup& g : scene.groups)
            if (g.kind == PrimitiveKind::Points) {
                points += g.xyz.size() / 3;
                red = red || (g.colour == Rgb{255, 0, 0});
            }
        QVERIFY(points > 0 && points % 4 == 0);
        QVERIFY(red); // frame 9 holds the series maximum
        QCOMPARE(s.context.windows.latest<analysis::AnalysisWindow>()->statusLine->text(),
                 QStringLiteral("3D Finished"));

        // The loading window steps once per slice (31: the frame files mirror their 16 columns) and is
        // painted at each step; the Options group shows.
        QList<int> steps;
        shell::paintObserver() = [&](QWidget* window) {
            if (auto* loading = qobject_cast<LoadingWindow*>(window)) steps.append(loading->bar->value());
        };
        w->showFrame();
        shell::paintObserver() = nullptr;
        QList<int> expected{0};
        for (int x = 1; x <= 31; ++x)
            expected.append(x);
        QCOMPARE(steps, expected);
        QVERIFY(w->optionsGroup->isVisible());

        // "No selected file" keeps the baseline: the next view and the laser go on from it.
        w->seriesList->clearSelection();
        w->seriesList->setCurrentRow(-1);
        w->setZero();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No selected file"));
        QVERIFY(w->seriesState().ZeroSet);
        w->frameEdit->setText("9");
        w->showFrame();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No selected file"));
        QCOMPARE(s.context.windows.latest<analysis::AnalysisWindow>()->statusLine->text(),
                 QStringLiteral("3D Finished"));

        w->viewSelector->setCurrentRow(0);
        w->chopFrame();
        QCOMPARE(w->seriesState().DisplayMode, std::string("chop"));
        for (const DrawGroup& g : w->view->scene().groups)
            if (g.kind == PrimitiveKind::Points)
                for (size_t i = 2; i < g.xyz.size(); i += 3)
                    QVERIFY(g.xyz[i] >= 3 && g.xyz[i] <= 4); // the slab b = Round(35/11) … Round(42/11)
    }

    void frameSelectorAndOrdering() {
        Started s(folder_.path());
        ThreeDWindow* w = s.open(*dialogs_, {s.files[1], s.files[2], s.files[0]});
        // Bounds of the arrows: 1 … FileCount - 1.
        w->frameUpDown->click(-1);
        QCOMPARE(w->frameEdit->text(), QStringLiteral("1"));
        for (int i = 0; i < 5; ++i)
            w->frameUpDown->click(+1);
        QCOMPARE(w->frameEdit->text(), QStringLiteral("2"));
        // "Index" orders by the number before ".txt".
        QStringList tens = {folder_.filePath("Buffer_Ca10.txt"), folder_.filePath("Buffer_Ca2.txt"),
                            folder_.filePath("Buffer_Ca0.txt"), folder_.filePath("Buffer_Ca01.txt")};
        w->seriesList->clear();
        w->seriesList->addItems(tens);
        w->indexButton->click();
        QStringList ordered;
        for (int i = 0; i < w->seriesList->count(); ++i)
            ordered.append(QFileInfo(w->seriesList->item(i)->text()).fileName());
        QCOMPARE(ordered,
                 (QStringList{"Buffer_Ca0.txt", "Buffer_Ca01.txt", "Buffer_Ca2.txt", "Buffer_Ca10.txt"}));
        // Names that do not fit: the number text is cut by the first entry's prefix and the list stays as it
        // was. A stem ending in "t" puts the "t" into the number text; an entry that ends before the first
        // entry's number gives an empty text.
        const std::pair<QStringList, QString> misfits[] = {
            {{"Buffer_Ca12.txt", "abcdef.txt"}, "'' is not a valid integer value"},
            {{"test12.txt", "test3.txt"}, "'t12' is not a valid integer value"}};
        for (const auto& [names, message] : misfits) {
            w->seriesList->clear();
            for (const QString& name : names)
                w->seriesList->addItem(folder_.filePath(name));
            w->indexButton->click();
            QCOMPARE(dialogs_->lastMessage(), message);
            QCOMPARE(QFileInfo(w->seriesList->item(0)->text()).fileName(), names[0]);
        }
        w->sortAlphabetically();
        QCOMPARE(QFileInfo(w->seriesList->item(0)->text()).fileName(), QStringLiteral("test12.txt"));
    }

    void convolutionMenu() {
        Started s(folder_.path());
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        w->seriesList->setCurrentRow(4);
        w->applyAction->trigger();
        QVERIFY(w->convBox->isChecked() && w->applyAction->isChecked());
        QCOMPARE(w->frameEdit->text(), QStringLiteral("4"));
        QCOMPARE(w->seriesState().DisplayMode, std::string("show"));
        QVERIFY(s.context.confocal.extremes.ConvMax > -1000000);
        w->applyAction->trigger();
        QVERIFY(!w->convBox->isChecked() && !w->applyAction->isChecked());
        w->saveConvAction->trigger();
        QVERIFY(w->saveConvBox->isChecked());
        // "Show" with "Conv." and "Save conv." writes the slice file named in the field.
        w->convBox->setChecked(true);
        w->sliceFileEdit->setText(folder_.filePath("slice.txt"));
        w->showFrame();
        const std::string slice = core::readWholeFile(folder_.filePath("slice.txt").toStdString());
        QCOMPARE(std::count(slice.begin(), slice.end(), '\n'), 4);
    }

    void animation() {
        Started s(folder_.path());
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        w->viewSelector->setCurrentRow(0);
        w->frameEdit->setText("3");
        w->play();
        QVERIFY(w->animationTimer->isActive());
        QCOMPARE(w->seriesState().DisplayMode, std::string("play"));
        QStringList drawn;
        for (int tick = 0; tick < 8; ++tick) {
            drawn.append(w->frameEdit->text());
            w->animationTick();
        }
        QCOMPARE(drawn, (QStringList{"3", "4", "5", "6", "7", "8", "9", "10"}));
        QVERIFY(!w->animationTimer->isActive());
        QCOMPARE(w->frameEdit->text(), QStringLiteral("1"));
        // The rings: polygons at both ends, line loops between.
        const Scene& scene = w->view->scene();
        QVERIFY(std::count_if(scene.groups.begin(), scene.groups.end(),
                              [](const DrawGroup& g) { return g.kind == PrimitiveKind::LineLoop; }) == 29);

        // A baseline at 5 stops the animation there.
        ThreeDWindow* second = s.withBaseline(*dialogs_, 5);
        second->viewSelector->setCurrentRow(0);
        second->frameEdit->setText("2");
        second->play();
        for (int tick = 0; tick < 4; ++tick)
            second->animationTick();
        QCOMPARE(dialogs_->lastMessage(), QString::fromUtf8("Can\u00B4t show zero file"));
        QVERIFY(!second->animationTimer->isActive());
        QCOMPARE(second->frameEdit->text(), QStringLiteral("5"));
    }

    void laserByHand() {
        Started s(folder_.path());
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        w->openLaser();
        auto* laser = s.context.windows.latest<LaserParametersWindow>();
        QVERIFY(laser && laser->isVisible());
        QVERIFY(ownedBy(laser, w));
        laser->radiusEdit->setText("2.5"); // rounds to 2
        laser->stepEdit->setText("5");
        dialogs_->cancel(); // no output name: nothing happens, the window stays
        laser->doneButton->click();
        QVERIFY(laser->isVisible());
        dialogs_->answer(folder_.filePath("hand"));
        laser->doneButton->click();
        QVERIFY(!laser->isVisible());
        // The result chart shows its surface the moment the scan ends, before the event loop lets the chart
        // draw itself: the palette's colours, not an empty area.
        {
            auto* chart = s.context.windows.latest<ResultChartWindow>();
            const QImage shown = QGuiApplication::primaryScreen()->grabWindow(chart->winId()).toImage();
            QVERIFY2(colouredPixels(shown) > 2000, qPrintable(QString::number(colouredPixels(shown))));
        }
        const std::string log = core::readWholeFile(folder_.filePath("hand.txt").toStdString());
        QVERIFY(log.find("Rad=2; Position=0; Step=5\r\n10 files\r\n") != std::string::npos);
        // The bitmap: the result chart as its window shows it, 792 x 533, its title "Final Result-3D" on top.
        const QImage bitmap(folder_.filePath("hand.bmp"));
        QCOMPARE(bitmap.size(), QSize(792, 533));
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                dark += qGray(bitmap.pixel(x, y)) < 80;
        QVERIFY(dark > 20);
        QVERIFY(!QFile::exists(folder_.filePath("Conv0.txt"))); // "Save conv." not ticked
        // Also once the event loop has put the windows' drawings on the screen, which makes some of their
        // X windows anew.
        auto* chart = s.context.windows.latest<ResultChartWindow>();
        QVERIFY(QTest::qWaitFor([&] { return chart->chart->drawingMade(); }, 3000));
        QVERIFY(QTest::qWaitForWindowExposed(chart) && QTest::qWaitForWindowExposed(w));
        QVERIFY(ownedBy(chart, w) && ownedBy(w, s.context.windows.latest<analysis::AnalysisWindow>()));
        QCOMPARE(s.context.windows.latest<ResultChartWindow>()->series.count(),
                 10u * 6u); // K = Trunc(27/5) = 5
    }

    // A result chart closed for good gives its drawing to the next scan's chart, which shows its own result
    // in it: the bitmap holds the new surface, and the picking reads the new points.
    void closedResultChartGivesItsDrawingOn() {
        Started s(folder_.path());
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        auto scan = [&](const QString& name, const char* step) {
            w->openLaser();
            auto* laser = s.context.windows.latest<LaserParametersWindow>();
            laser->radiusEdit->setText("2");
            laser->stepEdit->setText(step);
            dialogs_->answer(folder_.filePath(name));
            laser->doneButton->click();
            auto* chart = s.context.windows.latest<ResultChartWindow>();
            QVERIFY(QTest::qWaitForWindowExposed(chart));
            QVERIFY(QTest::qWaitFor([&] { return chart->chart->drawingMade(); }));
        };
        scan("first", "5");
        auto* first = s.context.windows.latest<ResultChartWindow>();
        const QWindow* drawing = first->chart->surfaceWindow();
        first->close();
        QVERIFY(!first->chart->drawingMade());
        scan("second", "9"); // K = Trunc(27/9) = 3
        auto* second = s.context.windows.latest<ResultChartWindow>();
        QVERIFY(second != first);
        QCOMPARE(second->chart->surfaceWindow(), drawing);
        // Nothing of the first chart's left in it.
        const auto* graph = static_cast<const Q3DSurface*>(drawing);
        QCOMPARE(graph->seriesList().size(), 1);
        QCOMPARE(graph->inputHandlers().size(), 1);
        QCOMPARE(second->series.count(), 10u * 4u);
        const QImage bitmap(folder_.filePath("second.bmp"));
        QVERIFY2(colouredPixels(bitmap) > 2000, qPrintable(QString::number(colouredPixels(bitmap))));
        QVERIFY(QTest::qWaitForWindowExposed(second->chart->surfaceWindow()));
    }

    // A drawn view is not drawn again when it is painted: the windows of a laser scan that close over it,
    // and pictures taken of the window, show the surface's last picture, the same as a new drawing of the
    // scene gives.
    void drawnViewPaintedFromItsLastPicture() {
        Started s(folder_.path(), 6, 40);
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        w->frameEdit->setText("4");
        w->showFrame();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(QTest::qWaitFor([&] { return w->view->drawings() > 0; }));
        const int drawings = w->view->drawings();
        const QImage before = w->view->grab().toImage();
        w->openLaser();
        auto* laser = s.context.windows.latest<LaserParametersWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(laser));
        dialogs_->answer(folder_.filePath("over"));
        laser->doneButton->click();
        QVERIFY(QFile::exists(folder_.filePath("over.bmp")));
        QTest::qWait(100);
        QCOMPARE(w->view->drawings(), drawings);
        const QImage after = w->view->grab().toImage();
        QCOMPARE(w->view->drawings(), drawings);
        // The same scene drawn anew.
        w->view->setScene(Scene(w->view->scene()));
        QVERIFY(QTest::qWaitFor([&] { return w->view->drawings() == drawings + 1; }));
        const QImage anew = w->view->grab().toImage();
        QCOMPARE(after, before);
        QCOMPARE(anew, before);
        QVERIFY(drawn(before));
    }

    // While another instance's run writes into the series' folder, the laser scan is refused with a message
    // naming the folder, before it reads the frames' size or makes a file; its laser window stays open. A
    // frame file that cannot be read is named in the status line; the message box keeps the error's text.
    void laserRefusalsNameTheFolderAndTheFrame() {
        Started s(folder_.path());
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        w->openLaser();
        auto* laser = s.context.windows.latest<LaserParametersWindow>();
        QLineEdit* status = s.context.windows.latest<analysis::AnalysisWindow>()->statusLine;
        {
            OtherProcess run([&](OtherProcess& p) {
                const core::FolderLock lock(folder_.path().toStdString());
                p.pause();
            });
            QVERIFY(run.paused());
            status->setText("before");
            dialogs_->answer(folder_.filePath("held"));
            laser->doneButton->click();
            QCOMPARE(dialogs_->lastMessage(), "A run is writing into the folder \"" + folder_.path() +
                                                  "\"; its frames can be read when it ends");
            QVERIFY(laser->isVisible());
            QCOMPARE(status->text(), QStringLiteral("before")); // the size was not read
            QVERIFY(QDir(folder_.path()).entryList({"held*"}).isEmpty());
            QCOMPARE(run.finish(), std::string("done"));
        }
        core::writeWholeFile(s.files[3].toStdString(), "1\t1-2\t\r\n", core::WriteErrors::InputOutput);
        dialogs_->answer(folder_.filePath("bad"));
        laser->doneButton->click();
        QCOMPARE(status->text(),
                 "Error in \"" + s.files[3] + "\": '1-2' is not a valid floating point value");
        QCOMPARE(dialogs_->lastMessage(),
                 "'1-2' is not a valid floating point value\nThe scan's log up to the "
                 "error is in \"" +
                     folder_.filePath("bad_partial.txt") + "\"");
    }

    // "Set 0", the views, a convolution and a laser scan each hold the event loop: no timer (the animation's
    // included), queued call, posted event, deferred delete or close request acts until they end, while
    // their progress windows reach the screen painted and the pointer is the busy one; a click on "Laser"
    // made meanwhile opens nothing afterwards.
    void computationsHoldTheEventLoop() {
        Started s(folder_.path());
        ThreeDWindow* w = s.open(*dialogs_, s.files);
        QStringList painted;
        bool allDrawn = true, busy = true, clicked = false, owned = true;
        QSignalSpy laserClicks(w->laserAction, &QAction::triggered);
        shell::paintObserver() = [&](QWidget* window) {
            if (!qobject_cast<DataCheckWindow*>(window) && !qobject_cast<LoadingWindow*>(window) &&
                !qobject_cast<ConvolutionWindow*>(window))
                return;
            painted.append(window->windowTitle());
            allDrawn =
                allDrawn && drawn(QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage());
            owned = owned && ownedBy(window, w) && noBorderIcons(window);
            busy = busy && QGuiApplication::overrideCursor() &&
                   QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            if (!clicked) xinput::click(w->menuBar(), w->laserAction);
            clicked = true;
        };
        const struct {
            const char* name;
            std::function<void()> compute;
            const char* progress;
        } cases[] = {
            {"Set 0", [&] { w->seriesList->setCurrentRow(0), w->setZero(); }, "Zendral -Checking Data"},
            {"Show", [&] { w->frameEdit->setText("4"), w->showFrame(); }, "Zendral -Loading-"},
            {"Chop", [&] { w->chopFrame(); }, "Zendral -Loading-"},
            {"convolution", [&] { w->seriesList->setCurrentRow(4), w->applyAction->trigger(); },
             "Zendral -Progress-"},
            {"laser scan",
             [&] {
                 w->frameEdit->setText("3");
                 w->play(); // the animation must not advance during the scan
                 w->openLaser();
                 dialogs_->answer(folder_.filePath("held"));
                 s.context.windows.latest<LaserParametersWindow>()->doneButton->click();
                 QCOMPARE(w->frameEdit->text(), QStringLiteral("3"));
                 w->stopAnimation();
             },
             "Orvane -Loading Laser- 10/10"},
        };
        for (const auto& c : cases) {
            HeldEvents held;
            painted.clear();
            clicked = false;
            held.arm();
            c.compute();
            QVERIFY2(held.untouched(), qPrintable(QString::fromLatin1(c.name) + ": " + held.state()));
            QVERIFY2(clicked && busy && owned && !QGuiApplication::overrideCursor(), c.name);
            QVERIFY2(xinput::clickActs(s.program->mainWindow->autoBox), c.name);
            QVERIFY2(laserClicks.isEmpty(), c.name);
            QVERIFY2(painted.contains(QString::fromUtf8(c.progress)),
                     qPrintable(QString::fromLatin1(c.name) + ": " + painted.join(QLatin1Char(0x7c))));
            QVERIFY2(allDrawn, c.name);
            QVERIFY2(held.actedAfterwards(), qPrintable(QString::fromLatin1(c.name) + ": " + held.state()));
        }
        shell::paintObserver() = nullptr;
        QVERIFY2(dialogs_->messages.size() == 2, qPrintable(dialogs_->messages.join('|'))); // from "Set 0"
    }

    void screenshots() {
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (shots.isEmpty()) QSKIP("set ZENDRAL_SHOTS_DIR to save pictures of the windows");
        Started s(folder_.path(), 32, 283); // frames of the default grid's size
        ThreeDWindow* w = s.withBaseline(*dialogs_);
        w->move(0, 0);
        for (int press = 0; press < 3; ++press)
            w->rotateYUpDown->click(+1);
        w->frameEdit->setText("9");
        w->showFrame();
        QTest::qWait(200);
        w->grab().save(shots + "/3d-show.png");
        w->chopFrame();
        QTest::qWait(200);
        w->grab().save(shots + "/3d-chop.png");
        w->viewSelector->setCurrentRow(0);
        w->viewSelected();
        w->frameEdit->setText("5");
        w->showFrame(); // the animation draws what the last view drew: rings
        w->play();
        QTest::qWait(300);
        w->grab().save(shots + "/3d-rings.png");
        w->stopAnimation();
        w->openLaser();
        dialogs_->answer(shots + "/result");
        s.context.windows.latest<LaserParametersWindow>()->doneButton->click();
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/result-screen.png");
    }
};

QTEST_MAIN(ThreeDWindowTest)
#include "ThreeDWindowTest.moc"
