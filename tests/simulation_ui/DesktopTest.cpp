#include "../support/ScriptedDialogs.h"
#include "../support/WindowManagerHints.h"
#include "../support/XInput.h"
#include "MainFixture.h"

#include "actionpotential/ui/ActionPotentialWindow.h"
#include "analysis/ui/AnalysisWindow.h"
#include "app/StartUp.h"
#include "shell/DialogService.h"
#include "shell/NewFolderDialog.h"
#include "shell/PaintNow.h"
#include "simulation/ui/RunProgressWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zendral;
using namespace zendral::simulation;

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
