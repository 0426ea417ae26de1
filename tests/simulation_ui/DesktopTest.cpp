#include "../support/MapPictures.h"
#include "../support/ScriptedDialogs.h"
#include "../support/WindowManagerHints.h"
#include "../support/XInput.h"
#include "MainFixture.h"

#include "actionpotential/ui/ActionPotentialWindow.h"
#include "analysis/ui/AnalysisWindow.h"
#include "analysis/ui/ProfileWindows.h"
#include "app/StartUp.h"
#include "charts/SurfaceChart.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ProgressWindows.h"
#include "confocal/ui/ResultChartWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "shell/Computation.h"
#include "shell/DialogService.h"
#include "shell/NewFolderDialog.h"
#include "shell/PaintNow.h"
#include "simulation/model/FrameFile.h"
#include "simulation/ui/RunProgressWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zendral;
using namespace zendral::simulation;

namespace {

// Whether a picture of a 3-D chart shows its surface: hardly any of the silver of the windows around it,
// and the palette's colours.
bool showsSurface(const QImage& picture) {
    qsizetype silver = 0, coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            silver += colour == QColor(0xC0, 0xC0, 0xC0);
            coloured += colour.hsvSaturation() > 150;
        }
    const qsizetype all = qsizetype(picture.width()) * picture.height();
    return all > 0 && silver < all / 20 && coloured > all / 1000;
}

// A click on a window brings it to the front, with the windows the window manager keeps above it: done
// when the window stands above `probe`, a window of no owner that was in front.
bool bringToFront(QWidget* window, QWidget* probe) {
    probe->raise();
    if (!QTest::qWaitFor([&] { return screen::above(probe, window); })) return false;
    window->raise();
    return QTest::qWaitFor([&] { return screen::above(window, probe); });
}

// What the program's windows draw in a part of the screen, laid over each other as they stand there, and
// which of its pixels that tells (not a window manager's frame, nor a native window inside a window, such
// as a 3-D chart's, which draws itself).
struct Expected {
    QImage image;
    QList<bool> known;
};

Expected drawnAt(const QRect& place, const QWidget* except) {
    Expected expected{QImage(place.size(), QImage::Format_RGB32),
                      QList<bool>(place.width() * place.height())};
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window != except && screen::outerGeometry(window).intersects(place))
            windows.append(window);
    std::sort(windows.begin(), windows.end(),
              [](QWidget* a, QWidget* b) { return screen::stackingIndex(a) < screen::stackingIndex(b); });
    QPainter painter(&expected.image);
    auto mark = [&](const QRect& onScreen, bool known) {
        const QRect part = (onScreen & place).translated(-place.topLeft());
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                expected.known[y * place.width() + x] = known;
    };
    for (QWidget* window : windows) {
        const QRect client = screen::clientGeometry(window);
        mark(screen::outerGeometry(window), false);
        const QRect part = client & place;
        if (part.isEmpty()) continue;
        painter.drawPixmap(part.topLeft() - place.topLeft(),
                           window->grab(part.translated(-client.topLeft())));
        mark(part, true);
        for (const QWindow* child : QGuiApplication::allWindows())
            if (child->parent() == window->windowHandle() && child->isVisible())
                mark(QRect(child->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()) + client.topLeft(),
                           child->size()),
                     false);
    }
    return expected;
}

// The windows that close while the program holds the screen (a computation, or a handler that goes on
// to one), each checked the moment it has closed, the program's own handling of it done: where it stood,
// the screen must show what the program's windows left there draw, not what the closed one showed.
class ClosingWatch : public QObject {
public:
    ClosingWatch() { qApp->installEventFilter(this); }
    ~ClosingWatch() override { qApp->removeEventFilter(this); }

    bool holding = false; // set by the test while a handler that holds the screen runs
    int checked = 0;
    QStringList faults;

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Told of every window shown, it watches each one for its own hiding: a window's own filters come
        // after all of the application's.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::Popup &&
                widget->windowType() != Qt::ToolTip)
                widget->installEventFilter(&hides_);
        }
        return false;
    }

private:
    class Hides : public QObject {
    public:
        explicit Hides(ClosingWatch& watch)
            : watch_(watch) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && (watch_.holding || zendral::shell::Computation::running()))
                watch_.check(static_cast<QWidget*>(watched));
            return false;
        }

    private:
        ClosingWatch& watch_;
    };

    void check(QWidget* closed) {
        const QRect place = closed->frameGeometry() & QGuiApplication::primaryScreen()->geometry();
        const Expected expected = drawnAt(place, closed);
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        qsizetype same = 0, known = 0;
        for (int y = 0; y < place.height(); ++y)
            for (int x = 0; x < place.width(); ++x)
                if (expected.known[y * place.width() + x]) {
                    ++known;
                    same += shown.pixel(x, y) == expected.image.pixel(x, y);
                }
        if (known * 2 < qsizetype(place.width()) * place.height()) return; // hardly any of the program's
        ++checked;
        if (same < known * 97 / 100)
            faults.append(QStringLiteral("\"%1\" closed: %2 of %3 pixels as the windows there draw")
                              .arg(closed->windowTitle())
                              .arg(same)
                              .arg(known));
    }

    Hides hides_{*this};
};

} // namespace

// What a person at the desktop meets around the main window: the windows opened from it stay above it
// with the border icons they have, input made during a run acts on nothing, and nothing stale stays on
// the screen.
class DesktopTest : public QObject {
    Q_OBJECT

private:
    using Started = MainStarted;

    QTemporaryDir folder_;
    ScriptedDialogs* dialogs_ = nullptr;

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        dialogs_ = new ScriptedDialogs;
    }
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
    }

    // A click on "Run" and a press of the space bar on it, made while a run lasts, start nothing
    // afterwards; meanwhile the pointer is the busy one; a click made after the run acts.
    void inputDuringARunIsDropped() {
        Started s(folder_.path());
        s.smallGrid();
        s.context.simulation.params.Nt = 20;
        MainWindow* main = s.main();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->activateWindow();
        main->runButton->setFocus();
        QSignalSpy clicked(main->runButton, &QPushButton::clicked);
        bool sent = false, busy = true;
        shell::paintObserver() = [&](QWidget*) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busy = busy && cursor && cursor->shape() == Qt::WaitCursor;
            if (sent) return;
            sent = true;
            xinput::click(main->runButton);
            xinput::pressSpace(main->runButton);
        };
        main->runButton->click();
        shell::paintObserver() = nullptr;
        QVERIFY(sent && busy);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // Once a click made after the run has acted, everything before it has been taken from the queue.
        QVERIFY(xinput::clickActs(main->autoBox));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(s.context.simulation.RunNumber, 1);
    }

    // A window hidden right before a run (a dialog that closed) leaves nothing of its picture on the
    // screen while the run lasts: the windows it uncovered are painted when the run starts.
    void windowsUncoveredBeforeARunArePainted() {
        Started s(folder_.path());
        s.smallGrid();
        MainWindow* main = s.main();
        // In the screen's bottom right corner, where the window tests running beside this one put no
        // window; the cover in a colour that no chart of the program draws.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        main->setGeometry(screen.right() - 999, screen.bottom() - 699, 1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QWidget cover;
        cover.setAutoFillBackground(true);
        cover.setPalette(QPalette(Qt::magenta));
        const QRect place(screen.right() - 200, screen.bottom() - 100, 160, 60);
        cover.setGeometry(place);
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        int left = -1;
        shell::paintObserver() = [&](QWidget* window) {
            if (left >= 0 || !qobject_cast<RunProgressWindow*>(window)) return;
            const QImage shot = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                    .toImage();
            left = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    left += shot.pixel(x, y) == qRgb(255, 0, 255);
        };
        cover.hide();
        main->runButton->click();
        shell::paintObserver() = nullptr;
        QCOMPARE(left, 0);
    }

    // The windows opened from the main window stay above it: each is transient for it. Each asks the
    // window manager for the border icons it has: a close box only, or none for the run's progress.
    void ownedWindowsAndTheirBorderIcons() {
        Started s(folder_.path());
        MainWindow* main = s.main();
        main->setParametersAction->trigger();
        main->analysisAction->trigger();
        main->openActionPotentialAction->trigger();
        main->aboutAction->trigger();
        main->createFolderButton->click();
        RunProgressWindow progress(main);
        progress.show();
        const QList<QWidget*> owned = {s.parameters(),
                                       s.context.windows.latest<analysis::AnalysisWindow>(),
                                       s.context.windows.latest<actionpotential::ActionPotentialWindow>(),
                                       s.context.windows.latest<app::AboutWindow>(),
                                       s.context.windows.latest<shell::NewFolderDialog>(),
                                       &progress};
        for (QWidget* window : owned)
            QVERIFY2(ownedBy(window, main), qPrintable(window->windowTitle()));
        QVERIFY(closeBoxOnly(s.context.windows.latest<app::AboutWindow>()));
        QVERIFY(closeBoxOnly(s.context.windows.latest<shell::NewFolderDialog>()));
        QVERIFY(noBorderIcons(&progress));
        QVERIFY(!ownedBy(main, main));
    }

    // The profile window closed with Escape leaves its chart window open; the analysis window covers the
    // chart window and the chart window comes up again: the analysis window's surface stays on the
    // screen, and the only native window inside the analysis window is its chart's. (The hints that keep
    // owned windows above their owners once made the closed profile window native again, and with it
    // every widget of the analysis window, whose silver came above the chart.)
    void surfaceStaysAfterAnOwnerCloses() {
        Started s(folder_.path());
        MainWindow* main = s.main();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        xinput::click(main->menuBar(), main->analysisAction);
        analysis::AnalysisWindow* w = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (w = s.context.windows.latest<analysis::AnalysisWindow>()); }));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        xinput::click(w->testDrawButton);
        QVERIFY(QTest::qWaitFor([&] { return w->clearButton->isEnabled(); }));
        // The profile window runs its own event loop until Escape closes it.
        bool closedByEscape = false;
        analysis::ProfileChartWindow* chartWindow = nullptr;
        QTimer::singleShot(0, this, [&] {
            auto* profile = s.context.windows.latest<analysis::ProfileWindow>();
            profile->firstLimitEdit->setText("1");
            profile->secondLimitEdit->setText("5");
            profile->positionEdit->setText("2");
            profile->xProfileRadio->setChecked(true);
            xinput::click(profile->drawButton);
            const bool drawn = QTest::qWaitFor([&] {
                chartWindow = s.context.windows.latest<analysis::ProfileChartWindow>();
                return chartWindow && chartWindow->windowHandle() && chartWindow->windowHandle()->isExposed();
            });
            profile->activateWindow();
            if (drawn && QTest::qWaitForWindowActive(profile)) {
                xinput::pressKey(profile, xinput::kEscape);
                closedByEscape = QTest::qWaitFor([&] { return !profile->isVisible(); });
            }
            if (!closedByEscape) profile->reject();
        });
        w->profileAction->trigger();
        QVERIFY(closedByEscape && chartWindow && chartWindow->isVisible());

        // A click on the analysis window, then on the chart window; a window over the chart window and
        // gone again, whichever of them the window manager kept above the other.
        w->raise();
        chartWindow->raise();
        QWidget cover;
        cover.setAutoFillBackground(true);
        cover.setPalette(QPalette(Qt::magenta));
        cover.setGeometry(chartWindow->frameGeometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        cover.hide();

        QWindow* surface = w->chart->surfaceWindow();
        const QList<xcb_window_t> chartAlone{static_cast<xcb_window_t>(surface->winId())};
        auto surfaceShown = [&] {
            return showsSurface(QGuiApplication::primaryScreen()->grabWindow(surface->winId()).toImage());
        };
        auto state = [&] {
            return QStringLiteral("surface %1, %2 native windows inside")
                .arg(surfaceShown() ? "shown" : "hidden")
                .arg(screen::children(w->winId()).size());
        };
        QVERIFY2(
            QTest::qWaitFor([&] { return surfaceShown() && screen::children(w->winId()) == chartAlone; }),
            qPrintable(state()));
        // Everything that reached the program until now has acted.
        QVERIFY(xinput::clickActs(main->autoBox));
        QVERIFY2(surfaceShown() && screen::children(w->winId()) == chartAlone, qPrintable(state()));
    }

    // A window whose owner is closed stays above the nearest owner still shown, in the end the main
    // window, and goes back to its own owner when that is shown again: the profile window's charts once
    // it is closed, and the 3-D window and those charts once the analysis window is closed too.
    void ownedWindowsStayAboveOnceTheirOwnerCloses() {
        Started s(folder_.path());
        QStringList frames;
        for (int f = 0; f < 3; ++f) {
            simulation::SaveMatrix2_LABEL(folder_.path().toStdString(), 4, 16, f, core::TMatrix(4, 16, 1.0),
                                          "Ca", '.');
            frames.append(QDir(folder_.path()).filePath(QStringLiteral("Buffer_Ca%1.txt").arg(f)));
        }
        MainWindow* main = s.main();
        main->analysisAction->trigger();
        auto* w = s.context.windows.latest<analysis::AnalysisWindow>();
        w->testDrawButton->click();
        QList<QWidget*> charts;
        QTimer::singleShot(0, this, [&] {
            auto* profile = s.context.windows.latest<analysis::ProfileWindow>();
            profile->firstLimitEdit->setText("1");
            profile->secondLimitEdit->setText("5");
            profile->positionEdit->setText("2");
            profile->xProfileRadio->setChecked(true);
            for (int chart = 0; chart < 3; ++chart)
                profile->drawButton->click();
            for (auto* chart : profile->findChildren<analysis::ProfileChartWindow*>())
                charts.append(chart);
            profile->close();
        });
        w->profileAction->trigger();
        QCOMPARE(charts.size(), 3);
        auto* profile = s.context.windows.latest<analysis::ProfileWindow>();
        dialogs_->answerFiles(frames);
        w->threeDAction->trigger();
        QWidget* threeD = s.context.windows.latest<confocal::ThreeDWindow>();
        QVERIFY(threeD && QTest::qWaitForWindowExposed(threeD));
        QWidget probe;
        probe.setGeometry(0, 0, 100, 60);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        // Without a window manager nothing keeps one window above another: only the hints are asked then.
        const bool managed = screen::windowManagerRuns();
        auto keptAbove = [&](const QList<QWidget*>& windows, QWidget* owner) {
            return QTest::qWaitFor([&] {
                for (QWidget* window : windows)
                    if (!ownedBy(window, owner) || (managed && !screen::above(window, owner))) return false;
                return true;
            });
        };

        // The charts of the closed profile window are kept above the analysis window.
        QVERIFY(bringToFront(w, &probe));
        QVERIFY(bringToFront(main, &probe));
        QVERIFY(keptAbove(charts, w));
        QVERIFY(keptAbove({w}, main));

        // Shown again, the profile window has them back, above it.
        profile->show();
        QVERIFY(QTest::qWaitForWindowExposed(profile));
        QVERIFY(bringToFront(main, &probe));
        QVERIFY(keptAbove(charts, profile));
        QVERIFY(keptAbove({profile}, w));

        // The profile window and the analysis window closed: the charts and the 3-D window are kept above
        // the main window.
        profile->close();
        w->close();
        QVERIFY(bringToFront(main, &probe));
        QVERIFY(keptAbove(charts + QList<QWidget*>{threeD}, main));
    }

    // The progress windows stand in the middle of the screen at their outer sizes, whatever their caption
    // says: the caption is drawn inside and widens nothing.
    void progressWindowsAtTheirSizesInTheMiddle() {
        Started s(folder_.path());
        MainWindow* main = s.main();
        const struct {
            std::function<shell::ProgressWindow*()> make;
            const char* caption;
            QSize smallest, largest; // outer sizes, frame included
        } cases[] = {
            {[&] { return new RunProgressWindow(main); }, "Running...", {462, 67}, {462, 67}},
            {[&] { return new RunProgressWindow(main); },
             "Loading parameters,please wait",
             {462, 67},
             {462, 67}},
            {[&] { return new confocal::DataCheckWindow(main); },
             "Zendral -Checking Data",
             {225, 84},
             {227, 88}},
            {[&] { return new confocal::LoadingWindow(main); }, "Zendral -Loading-", {225, 60}, {227, 64}},
            {[&] { return new confocal::LoadingWindow(main); },
             "Orvane -Loading Laser- 184/400",
             {225, 60},
             {227, 64}},
            {[&] { return new confocal::ConvolutionWindow(main); },
             "Zendral -Progress-",
             {0, 0},
             {10000, 10000}},
        };
        const bool managed = screen::windowManagerRuns();
        const QPoint middle = QGuiApplication::primaryScreen()->geometry().center();
        for (const auto& c : cases) {
            std::unique_ptr<shell::ProgressWindow> window(c.make());
            window->setWindowTitle(QString::fromUtf8(c.caption));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // Framed by the window manager, when one runs and the window does not bypass it.
            const bool framed = managed && !(window->windowFlags() & Qt::BypassWindowManagerHint);
            QVERIFY(QTest::qWaitFor(
                [&] { return !framed || screen::outermost(window.get()) != window->winId(); }));
            const QRect outer = screen::outerGeometry(window.get());
            const QString where = QStringLiteral("%1: %2x%3 at %4,%5")
                                      .arg(c.caption)
                                      .arg(outer.width())
                                      .arg(outer.height())
                                      .arg(outer.x())
                                      .arg(outer.y());
            QVERIFY2(outer.width() >= c.smallest.width() && outer.width() <= c.largest.width() &&
                         outer.height() >= c.smallest.height() && outer.height() <= c.largest.height(),
                     qPrintable(where));
            QVERIFY2((outer.center() - middle).manhattanLength() <= 2, qPrintable(where));
            // The caption reads the title, cut short where it has no room, also after the title changes
            // while the window is shown.
            QString shown = window->captionLabel()->text();
            shown.remove(QChar(0x2026));
            QVERIFY2(!shown.isEmpty() && QString::fromUtf8(c.caption).startsWith(shown), qPrintable(shown));
            window->setWindowTitle(QStringLiteral("1/2"));
            QCOMPARE(window->captionLabel()->text(), QStringLiteral("1/2"));
        }
    }

    // While a computation holds the screen, a progress window is whole from the moment it reaches the
    // screen, and what a window that closes uncovers is painted before the work goes on: an automatic run
    // from "Run" through "Set 0" to the laser scan, then a laser scan from the laser window.
    void computationsLeaveNoBlankOrStalePatches() {
        Started s(folder_.path());
        s.smallGrid();
        s.context.simulation.params.Nt = 8;
        MainWindow* main = s.main();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Where the progress windows stood, and their captions' colour.
        QList<QRect> progressPlaces;
        QColor caption;
        shell::paintObserver() = [&](QWidget* window) {
            auto* progress = qobject_cast<shell::ProgressWindow*>(window);
            if (!progress) return;
            const QRect place = screen::outerGeometry(progress);
            if (!progressPlaces.contains(place)) progressPlaces.append(place);
            caption = progress->captionLabel()->palette().color(QPalette::Window);
        };
        MapPictures mapped;
        ClosingWatch closings;

        main->autoBox->setChecked(true);
        QTimer::singleShot(0, this, [&] {
            s.context.windows.latest<confocal::LaserParametersWindow>()->doneButton->click();
        });
        dialogs_->answer(folder_.filePath("auto"));
        closings.holding = true;
        main->runButton->click();
        closings.holding = false;
        QVERIFY2(dialogs_->messages.isEmpty(), qPrintable(dialogs_->messages.join('|')));
        QVERIFY(!main->autoBox->isChecked());

        // The result's chart closed, the laser window's "Done" asks for the name in Qt's own dialog.
        s.context.windows.latest<confocal::ResultChartWindow>()->close();
        delete dialogs_;
        dialogs_ = nullptr;
        s.context.windows.latest<confocal::ThreeDWindow>()->openLaser();
        auto* laser = s.context.windows.latest<confocal::LaserParametersWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(laser));
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&, poll] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
            poll->deleteLater();
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText("manual"); // in the working folder
            QMetaObject::invokeMethod(dialog, "accept");
        });
        poll->start(10);
        closings.holding = true;
        laser->doneButton->click();
        closings.holding = false;
        QVERIFY(QFile::exists(folder_.filePath("manual.bmp")));
        shell::paintObserver() = nullptr;
        mapped.stop();

        // The analysis window the automatic run opened came on the screen at its size and place, not
        // smaller and grown, or elsewhere and moved, while the run went on.
        {
            const QRect analysis =
                screen::outerGeometry(s.context.windows.latest<analysis::AnalysisWindow>());
            bool atItsPlace = false;
            for (const MapPictures::Picture& picture : mapped.pictures())
                atItsPlace = atItsPlace || picture.place == analysis;
            QVERIFY2(atItsPlace, "the analysis window was made larger or moved once on the screen");
        }
        // The run's, the data check's and the laser scans' windows, each whole when it came: its caption
        // drawn across its top, its body silver.
        QList<QRect> whole;
        QStringList blank;
        for (const MapPictures::Picture& picture : mapped.pictures()) {
            if (!progressPlaces.contains(picture.place)) continue;
            const QImage& image = picture.image;
            qsizetype captionPixels = 0, silverPixels = 0, captionAll = 0, bodyAll = 0;
            for (int y = 3; y < image.height() - 3; ++y)
                for (int x = 3; x < image.width() - 3; ++x) {
                    const QColor colour = image.pixelColor(x, y);
                    if (y < 12) {
                        ++captionAll;
                        captionPixels += colour == caption;
                    } else if (y > 24) {
                        ++bodyAll;
                        silverPixels += colour == QColor(0xC0, 0xC0, 0xC0);
                    }
                }
            if (captionPixels * 10 >= captionAll * 6 && silverPixels * 10 >= bodyAll * 2)
                whole.append(picture.place);
            else
                blank.append(QStringLiteral("%1x%2 at %3,%4: caption %5/%6, silver %7/%8")
                                 .arg(picture.place.width())
                                 .arg(picture.place.height())
                                 .arg(picture.place.x())
                                 .arg(picture.place.y())
                                 .arg(captionPixels)
                                 .arg(captionAll)
                                 .arg(silverPixels)
                                 .arg(bodyAll));
        }
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(" | ")));
        for (const QRect& place : progressPlaces)
            QVERIFY2(whole.contains(place), "a progress window's coming unseen");
        // The laser windows, the save dialog, the run's, the data check's and the laser scans' windows
        // closed.
        QVERIFY2(closings.faults.isEmpty(), qPrintable(closings.faults.join(" | ")));
        QVERIFY2(closings.checked >= 9, qPrintable(QString::number(closings.checked)));
    }

    // A message box with a short text is wide enough for the window manager's title bar to show its
    // whole caption beside the window's icon and three buttons.
    void shortMessageBoxesShowTheirCaption() {
        Started s(folder_.path());
        int width = 0;
        bool owned = false, closeBox = false;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&, poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll->deleteLater();
            width = box->width();
            owned = ownedBy(box, s.main());
            closeBox = closeBoxOnly(box);
            box->accept();
        });
        poll->start(10);
        shell::QtDialogService().message(s.main(), QStringLiteral("Zendral"),
                                         QStringLiteral("I/O error 183"));
        QVERIFY(owned && closeBox);
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("Zendral")) + 4 * 20,
                 qPrintable(QString::number(width)));
    }
};

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
