#include "../support/HeldEvents.h"
#include "../support/ScriptedDialogs.h"
#include "../support/StartedProgram.h"
#include "../support/WindowManagerHints.h"
#include "../support/XInput.h"

#include "actionpotential/ui/ActionPotentialProgressWindow.h"
#include "actionpotential/ui/ActionPotentialWindow.h"
#include "app/StartUp.h"
#include "core/MemoryBudget.h"
#include "core/TextFile.h"
#include "shell/PaintNow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChartView>
#include <QtDataVisualization/Q3DSurface>
#include <QtTest>

using namespace zendral;
using namespace zendral::actionpotential;

class ApWindowTest : public QObject {
    Q_OBJECT

private:
    struct Started : StartedProgram {
        explicit Started(const QString& folder) { start(folder); }
        ActionPotentialWindow* open() {
            program->mainWindow->openActionPotentialAction->trigger();
            return context.windows.latest<ActionPotentialWindow>();
        }
    };

    QTemporaryDir folder_;
    ScriptedDialogs* dialogs_ = nullptr;

private slots:
    void init() { dialogs_ = new ScriptedDialogs; }
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
    }

    void opensWithTheDefaultTexts() {
        Started s(folder_.path());
        ActionPotentialWindow* w = s.open();
        QVERIFY(w && w->isVisible() && w != s.program->actionPotentialWindow.get());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendral - Action Potential"));
        // Below its menu bar the window opens at 970 × 614, which its controls fit.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->centralWidget()->size(), QSize(970, 614));
        QCOMPARE(w->centralWidget()->geometry().top(), w->menuBar()->geometry().bottom() + 1);
        QCOMPARE(w->editByName("Delta_T")->text(), QStringLiteral("0.001"));
        QCOMPARE(w->editByName("Delta_T")->objectName(), QStringLiteral("Edit1"));
        QCOMPARE(w->editByName("V_Res")->text(), QStringLiteral("-90"));
        QCOMPARE(w->editByName("zero_level")->text(), QStringLiteral("-0.012"));
        // "Save" before any run.
        w->saveAction->trigger();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No results to save"));
        QVERIFY(dialogs_->titles.isEmpty());
    }

    void runsAndSaves() {
        Started s(folder_.path());
        ActionPotentialWindow* w = s.open();
        w->editByName("t_end")->setText("9");
        // While the run lasts nothing else acts; its progress window reaches the screen painted, with the
        // simulated time of its step.
        HeldEvents held;
        QImage picture;
        QString lastTime;
        // A click on "Run" made meanwhile starts nothing afterwards.
        bool clicked = false;
        QSignalSpy runClicks(w->runAction, &QAction::triggered);
        shell::paintObserver() = [&](QWidget* window) {
            auto* progress = qobject_cast<ActionPotentialProgressWindow*>(window);
            if (!progress) return;
            if (!clicked) {
                xinput::click(w->menuBar(), w->runAction);
                QVERIFY(ownedBy(progress, w) && noBorderIcons(progress));
            }
            clicked = true;
            picture = QGuiApplication::primaryScreen()->grabWindow(progress->winId()).toImage();
            lastTime = progress->timeLabel->text();
            const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
            if (!shots.isEmpty() && lastTime.toDouble() > 4 && !QFile::exists(shots + "/ap-progress.png"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/ap-progress.png");
            QCOMPARE(progress->windowTitle(), QStringLiteral("Running ..."));
        };
        held.arm();
        w->runAction->trigger();
        shell::paintObserver() = nullptr;
        QVERIFY2(held.untouched(), qPrintable(held.state()));
        QVERIFY(drawn(picture));
        QCOMPARE(lastTime, QStringLiteral("9"));
        QVERIFY2(held.actedAfterwards(), qPrintable(held.state()));
        QVERIFY(clicked && xinput::clickActs(s.program->mainWindow->autoBox));
        QCOMPARE(runClicks.count(), 1);
        QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->lastMessage()));
        QCOMPARE(w->results().StepCount, 9000);
        QCOMPARE(w->results().NodeCount, 21);
        QCOMPARE(w->tubuleSeries.count(), 9001u * 21u);
        QCOMPARE(w->tubuleSeries.NumXValues(), 9001);
        QCOMPARE(w->tubuleSeries.NumZValues(), 21);
        // Each run's progress window is released when the run ends.
        QVERIFY(s.context.windows.latest<ActionPotentialProgressWindow>() == nullptr);

        // The edited text goes into the parameter file; the series hold the run made before the edit.
        w->editByName("G_Na")->setText("0.2");
        dialogs_->answer(folder_.filePath("AP"));
        w->saveAction->trigger();
        QCOMPARE(dialogs_->titles.last(), QStringLiteral("Save Simulation"));
        const std::string parameters =
            core::readWholeFile(folder_.filePath("AP_parameter.txt").toStdString());
        QVERIFY(parameters.find("\r\nGG_Na (S/cm^2) 0.2\r\n") != std::string::npos);
        QVERIFY(parameters.find("\r\nt_end(ms) 9\r\n") != std::string::npos);
        const std::string ts = core::readWholeFile(folder_.filePath("AP_ts.txt").toStdString());
        QCOMPARE(std::count(ts.begin(), ts.end(), '\n'), 9001);
        QVERIFY(QFile::exists(folder_.filePath("AP_m.txt")));
        // A cancelled dialog writes nothing.
        QFile::remove(folder_.filePath("AP_m.txt"));
        dialogs_->cancel();
        w->saveAction->trigger();
        QVERIFY(!QFile::exists(folder_.filePath("AP_m.txt")));
    }

    void badTextsAndRefusedInputsChangeNothing() {
        Started s(folder_.path());
        ActionPotentialWindow* w = s.open();
        w->editByName("t_end")->setText("0.002");
        w->runAction->trigger();
        QCOMPARE(w->results().StepCount, 2);
        w->editByName("Delta_T")->setText("0,001");
        w->runAction->trigger();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'0,001' is not a valid floating point value"));
        w->editByName("Delta_T")->setText("0.001");
        w->editByName("C_m")->setText("0");
        w->runAction->trigger();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("C_m = 0: a run needs it greater than 0"));
        QVERIFY(s.context.windows.latest<ActionPotentialProgressWindow>() == nullptr);
        w->editByName("C_m")->setText("0.001");
        w->editByName("Radius")->setText("0");
        w->runAction->trigger();
        QCOMPARE(
            dialogs_->lastMessage(),
            QStringLiteral(
                "Radius = 0 and Delta_R = 0.0002 give fewer than 2 cable nodes: a run needs at least 2"));
        QCOMPARE(w->results().StepCount, 2); // the earlier results stay
        QCOMPARE(w->tubuleSeries.count(), 3u * 21u);

        // A run the machine cannot hold is refused with the memory it asks for; the earlier results stay.
        w->editByName("Radius")->setText("0.004");
        auto& memory = core::availableMemorySource();
        const core::AvailableMemorySource machine = memory;
        memory = [] { return std::uint64_t{1} << 20; };
        w->editByName("t_end")->setText("100");
        w->runAction->trigger();
        memory = machine;
        QVERIFY2(
            dialogs_->lastMessage().startsWith("A run with t_end = 100, Delta_T = 0.001, Radius = 0.004 and "
                                               "Delta_R = 0.0002 needs "),
            qPrintable(dialogs_->lastMessage()));
        QVERIFY(dialogs_->lastMessage().endsWith(" of memory, more than the 1.0 MB this machine can give"));
        QCOMPARE(w->results().StepCount, 2);
        QCOMPARE(w->tubuleSeries.count(), 3u * 21u);
        QVERIFY(s.context.windows.latest<ActionPotentialProgressWindow>() == nullptr);
        dialogs_->answer(folder_.filePath("kept"));
        w->saveAction->trigger();
        QVERIFY(QFile::exists(folder_.filePath("kept_ts.txt")));
    }

    // What a run shows follows that run: every voltage label of the line chart whole, also for values
    // below -100 mV, and the tubule surface's colours spanning the values of the run shown, whatever ran
    // before in the same window.
    void chartsFollowTheRunShown() {
        Started s(folder_.path());
        ActionPotentialWindow* w = s.open();
        auto* view = w->membraneChart->findChild<QChartView*>();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->runAction->trigger();
        view->grab();                                  // laid out and painted with the labels of one run
        w->editByName("zero_level")->setText("-0.06"); // the surface goes below -100 mV
        w->runAction->trigger();
        QVERIFY(*std::min_element(w->results().SurfaceVoltage[0], w->results().SurfaceVoltage[0] + 35001) <
                -100);
        view->grab();
        for (QAbstractAxis* axis : view->chart()->axes())
            QVERIFY2(!axis->labelsTruncated(), qPrintable(axis->titleText()));

        ActionPotentialWindow* fresh = s.open();
        fresh->editByName("zero_level")->setText("-0.06");
        fresh->runAction->trigger();
        const auto& shown = w->tubuleSeries.palette();
        const auto& expected = fresh->tubuleSeries.palette();
        QVERIFY(!expected.empty());
        QCOMPARE(shown.size(), expected.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            QCOMPARE(shown[k].upTo, expected[k].upTo);
            QCOMPARE(shown[k].rgb, expected[k].rgb);
        }
    }

    // The progress window takes no input, but its text is drawn in the normal text colour.
    void progressTextIsNotGreyed() {
        ActionPotentialProgressWindow progress;
        progress.timeLabel->setText("35");
        const QImage text = progress.timeLabel->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x)
                darkest = std::min(darkest, qGray(text.pixel(x, y)));
        QCOMPARE(progress.isEnabled(), false);
        QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
    }

    // The window made at start-up never comes on the screen, and its tubule chart makes no OpenGL drawing;
    // a window opened from the menu makes it once the event loop runs, with the titles set before.
    void drawsItsSurfaceOnlyWhenShown() {
        Started s(folder_.path());
        charts::SurfaceChart* hidden = s.program->actionPotentialWindow->tubuleChart;
        QVERIFY(!hidden->drawingMade());
        ActionPotentialWindow* w = s.open();
        QVERIFY(!w->tubuleChart->drawingMade());
        QTRY_VERIFY(w->tubuleChart->drawingMade());
        QVERIFY(!hidden->drawingMade());
        QCOMPARE(w->tubuleChart->settings().depthTitle, QStringLiteral("Distance"));
    }

    // The tubule chart's axis titles stand beside its drawing, never in it, where "Time (ms)" covered the
    // labels of the long times ("20000", "30000"): on the screen the titles lie inside the chart, apart from
    // the drawing and from each other; in the chart's picture, which carries them, titles of other texts
    // leave every pixel of the drawing as it was. The position axes' titles follow the camera to the side
    // where their labels stand.
    void axisTitlesStandBesideTheDrawing() {
        Started s(folder_.path());
        ActionPotentialWindow* w = s.open();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->runAction->trigger();
        charts::SurfaceChart* chart = w->tubuleChart;
        QTRY_VERIFY(chart->drawingMade());
        QWindow* drawing = chart->surfaceWindow();
        QVERIFY(QTest::qWaitForWindowExposed(drawing));
        const QRect drawn(drawing->mapToGlobal(QPoint()), drawing->size());
        const QRect whole(chart->mapToGlobal(QPoint()), chart->size());
        auto onScreen = [](const QWidget* widget) {
            return QRect(widget->mapToGlobal(QPoint()), widget->size());
        };
        const QList<QWidget*> titles{chart->bottomAxisTitle(), chart->depthAxisTitle(),
                                     chart->leftAxisTitle()};
        for (int k = 0; k < titles.size(); ++k) {
            const QRect title = onScreen(titles[k]);
            QVERIFY2(titles[k]->isVisible() && whole.contains(title) && !title.intersects(drawn),
                     qPrintable(titles[k]->objectName()));
            for (int j = 0; j < k; ++j)
                QVERIFY(!title.intersects(onScreen(titles[j])));
        }

        const QImage shown = chart->chartImage();
        chart->setAxisTitles("Another title", "Another one", "A third, longer title");
        QCoreApplication::processEvents();
        const QImage renamed = chart->chartImage();
        QCOMPARE(renamed.size(), shown.size());
        const QRect inPicture(chart->mapFromGlobal(drawn.topLeft()), drawn.size());
        int changed = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) == renamed.pixel(x, y)) continue;
                QVERIFY2(!inPicture.contains(x, y), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
                ++changed;
            }
        QVERIFY(changed > 100);

        // The default view has the time axis's labels at the left; a quarter turn shows them at the right.
        auto* camera = static_cast<Q3DSurface*>(drawing)->scene()->activeCamera();
        QVERIFY(onScreen(chart->bottomAxisTitle()).right() < onScreen(chart->depthAxisTitle()).left());
        camera->setXRotation(camera->xRotation() + 90);
        QVERIFY(onScreen(chart->depthAxisTitle()).right() < onScreen(chart->bottomAxisTitle()).left());
    }

    void defaultRunUntilBothChartsAreDrawn() {
        Started s(folder_.path());
        ActionPotentialWindow* w = s.open();
        QElapsedTimer clock;
        clock.start();
        w->runAction->trigger();
        w->tubuleChart->chartImage();
        qInfo("default run with both charts drawn: %lld ms", static_cast<long long>(clock.elapsed()));
        QCOMPARE(w->results().StepCount, 35000);
        QCOMPARE(w->membraneChart->count(), 35001);
        QCOMPARE(w->tubuleSeries.count(), 735021u);
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (!shots.isEmpty()) {
            w->move(0, 0);
            QTest::qWait(500);
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/ap-screen.png");
            QTest::qWait(qEnvironmentVariableIntValue("ZENDRAL_SHOTS_WAIT"));
        }
    }
};

QTEST_MAIN(ApWindowTest)
#include "ApWindowTest.moc"
