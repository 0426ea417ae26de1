/*
 * Qt Test cases that drive an analysis window of a started program and the windows it opens:
 * statistics, cut menu and cut windows, profile window and profile charts, the chart editor and
 * the toolbar. Each test starts the program on the shared temporary folder, opens an analysis
 * window with analysis(), and draws either the test surface or a frame file written into the
 * folder. It then clicks buttons, triggers actions and types into fields, and checks fields, the
 * status line and the files saved. A fresh ScriptedDialogs per test takes the answers queued with
 * answer() for the dialogs a step opens, and keeps the messages shown, read back with
 * lastMessage(). Windows shown modally are handled by a zero-delay timer queued before the
 * trigger, which runs inside their event loop.
 */
#include "../support/WindowManagerHints.h"
#include "../support/XInput.h"
#include "AnalysisFixture.h"

#include "analysis/ui/AnalysisWindow.h"
#include "analysis/ui/CutWindows.h"
#include "analysis/ui/ProfileWindows.h"
#include "analysis/ui/StatisticsWindow.h"
#include "app/StartUp.h"
#include "charts/ChartEditor.h"
#include "core/TextFile.h"
#include "shell/ErrorHandler.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtDataVisualization/Q3DSurface>
#include <QtTest>

using namespace zendral;
using namespace zendral::analysis;

namespace {

// "Draw current profile" for the X profile of row 3 from column 0 to 10, typed.
void drawXProfileOfRow3(ProfileWindow* profile) {
    // The checks of the callers show the test surface's value to be 10 · row · column on an 11 by
    // 11 grid, so this profile is 0, 30, …, 300 over 11 points.
    profile->firstLimitEdit->setText("0");
    profile->secondLimitEdit->setText("10");
    profile->positionEdit->setText("3");
    profile->xProfileRadio->setChecked(true);
    profile->drawButton->click();
}

} // namespace

// Qt Test runs each private slot as one test, with init before and cleanup after it, so every test
// begins with no queued answers or messages.
class AnalysisWindowTest : public QObject {
    Q_OBJECT

private:
    using Started = AnalysisStarted;

    // One folder for the whole run: files written by one test stay for the next, and a name
    // written again, like Buffer_Ca0.txt, is overwritten.
    QTemporaryDir folder_;
    // Owned here; created in init and deleted in cleanup.
    ScriptedDialogs* dialogs_ = nullptr;

    // Forwards to the fixture's free function with this test's folder; the :: is needed because
    // this member hides it.
    QString writeFile(const QString& name, const std::string& content) {
        return ::writeFile(folder_, name, content);
    }

    // The labels of a 3-D chart's bottom and depth axes, as it draws them.
    static std::pair<QStringList, QStringList> labelsOf(charts::SurfaceChart* chart) {
        // The surface window is a Q3DSurface, whose X axis is the bottom one and whose Z axis is
        // the depth one; the Y axis carries the values.
        auto* graph = qobject_cast<Q3DSurface*>(chart->surfaceWindow());
        return {graph->axisX()->labels(), graph->axisZ()->labels()};
    }

private slots:
    // Called by Qt Test before each test function.
    void init() { dialogs_ = new ScriptedDialogs; }
    // Called after each test function, also one that failed, so no answers leak into the next
    // test.
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
    }

    // The fields that show numbers hold a 15-digit number whole, at their full height, in the windows'
    // own sizes.
    void fieldsShowFifteenDigitsWhole() {
        // Gets one statistics window and one profile window, then measures their number fields
        // against the widest numbers they must show.
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        w->statisticsButton->click();
        auto* statistics = s.context.windows.latest<StatisticsWindow>();
        // Built and shown directly: profileAction shows the window modally, which would block the
        // test here.
        auto* profile = new ProfileWindow(s.context, *w, w);
        profile->show();
        // The real values of the statistics; the limits and position of a profile, whole numbers.
        const QString real = QStringLiteral("-0.378404739207953"), whole = QStringLiteral("-2147483648");
        // Each field paired with the number it must hold whole.
        const std::pair<QLineEdit*, const QString*> fields[] = {
            {statistics->maxEdit, &real},      {statistics->minEdit, &real},
            {statistics->meanEdit, &real},     {statistics->locateZEdit, &real},
            {profile->firstLimitEdit, &whole}, {profile->secondLimitEdit, &whole},
            {profile->positionEdit, &whole}};
        // Exposed windows are laid out, so the widths and heights below are the ones a person
        // sees.
        QVERIFY(QTest::qWaitForWindowExposed(statistics));
        QVERIFY(QTest::qWaitForWindowExposed(profile));
        for (const auto& [field, number] : fields) {
            QWidget* window = field->window();
            {
                // The width of the text in the field's own font plus 10 pixels; the failure
                // message names the window and both widths.
                const int needed = field->fontMetrics().horizontalAdvance(*number) + 10;
                QVERIFY2(field->width() >= needed,
                         qPrintable(window->windowTitle() +
                                    QStringLiteral(": %1 < %2").arg(field->width()).arg(needed)));
                QVERIFY2(
                    field->height() >= field->minimumSizeHint().height(),
                    qPrintable(window->windowTitle() + QStringLiteral(": height %1").arg(field->height())));
            }
        }
        // Every line edit of the profile window, also those not listed above, keeps at least its
        // hinted height.
        for (QLineEdit* field : profile->findChildren<QLineEdit*>())
            QVERIFY(field->height() >= field->minimumSizeHint().height());
        // Upper bounds on the windows' own sizes, in pixels.
        QVERIFY(statistics->width() <= 347 && statistics->height() <= 198);
        QVERIFY(profile->width() <= 299 && profile->height() <= 323);
    }

    // Every window opens inside the available area of the screen, its frame included. Each window opened
    // from the analysis window stays above it (it is transient for it), a profile chart above its profile
    // window and beside it; those with a close box only ask for no other border icon.
    void secondaryWindowsOnTheScreen() {
        // Opens one window of each kind, drawing a cut of columns 1 to 2 and an X profile of row
        // 1, so all five are on the screen together.
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        w->statisticsButton->click();
        w->cutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        // The cut menu is checked here already, because a successful cut closes it.
        QVERIFY(ownedBy(menu, w) && closeBoxOnly(menu));
        menu->xCutRadio->setChecked(true);
        menu->firstLimitEdit->setText("1");
        menu->secondLimitEdit->setText("2");
        menu->cutButton->click();
        auto* profile = new ProfileWindow(s.context, *w, w);
        profile->show();
        profile->xProfileRadio->setChecked(true);
        profile->firstLimitEdit->setText("0");
        profile->secondLimitEdit->setText("5");
        profile->positionEdit->setText("1");
        profile->drawButton->click();
        // The order matters below: mid(1, 3) is the statistics, cut and profile windows, owned by
        // the analysis window; last() is the profile chart, owned by the profile window.
        const QList<QWidget*> windows = {w, s.context.windows.latest<StatisticsWindow>(),
                                         s.context.windows.latest<CutWindow>(), profile,
                                         s.context.windows.latest<ProfileChartWindow>()};
        for (QWidget* window : windows)
            QVERIFY(QTest::qWaitForWindowExposed(window));
        // The frame geometry only includes the decorations once the window manager has framed the
        // windows.
        QTest::qWait(200); // the window manager's frames
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Each frame, title bar included, must lie inside the screen area free of panels.
        for (QWidget* window : windows)
            QVERIFY2(area.contains(window->frameGeometry()),
                     qPrintable(window->windowTitle() + QStringLiteral(" at %1,%2 %3x%4")
                                                            .arg(window->frameGeometry().x())
                                                            .arg(window->frameGeometry().y())
                                                            .arg(window->frameGeometry().width())
                                                            .arg(window->frameGeometry().height())));
        // The analysis window itself stays above the main window.
        QVERIFY(ownedBy(w, s.program->mainWindow.get()));
        for (QWidget* window : windows.mid(1, 3))
            QVERIFY2(ownedBy(window, w), qPrintable(window->windowTitle()));
        QVERIFY(closeBoxOnly(s.context.windows.latest<StatisticsWindow>()) && closeBoxOnly(profile));
        QVERIFY(ownedBy(windows.last(), profile));
        // The profile chart opens beside its profile window, not over it.
        QVERIFY(!windows.last()->frameGeometry().intersects(profile->frameGeometry()));
    }

    // A new analysis window: its title, size, status and buttons before anything is drawn, and the
    // labels of its axes.
    void opensAtFourFifthsOfTheScreen() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendral -Analysis- "));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // Each side is 80 percent of the screen's, rounded: a 1920 × 1080 screen gives 1536 × 864.
        QCOMPARE(w->size(), QSize(qRound(screen.width() * 0.8), qRound(screen.height() * 0.8)));
        QCOMPARE(w->statusLine->text(), QStringLiteral("No opened file"));
        // With no file opened, drawing, statistics and clearing are off.
        QVERIFY(!w->fileDrawButton->isEnabled() && !w->statisticsButton->isEnabled() &&
                !w->clearButton->isEnabled());
        // The empty chart's position axes span -1 … 1 and are labelled at whole numbers inside their ends
        // only, so that no labels cover each other where the axes meet: 0 alone. A drawn surface's axes
        // are labelled at their ends too.
        const auto empty = labelsOf(w->chart);
        QCOMPARE(empty.first, QStringList{"0"});
        QCOMPARE(empty.second, QStringList{"0"});
        w->testDrawButton->click();
        const auto drawn = labelsOf(w->chart);
        // The drawn test surface runs over positions 0 to 10, labelled at both ends and inside.
        QVERIFY(drawn.first.size() > 2 && drawn.first.first() == "0" && drawn.first.last() == "10");
        QVERIFY(drawn.second.size() > 2 && drawn.second.first() == "0" && drawn.second.last() == "10");
        // Another trigger of the main window's action makes another window, it does not bring back
        // this one.
        s.analysis();
        QVERIFY(s.context.windows.latest<AnalysisWindow>() != w); // every click makes one more
    }

    // Opens a 32 × 283 frame file, plots it twice, then closes it and checks what is left.
    void plotsAFrameFileAndClosesIt() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        const QString frame = writeFile("Buffer_Ca0.txt", frameFile());
        dialogs_->answer(frame);
        w->openFileAction->trigger();
        // The status line shows the opened file's path until it is drawn.
        QCOMPARE(w->statusLine->text(), frame);
        QVERIFY(w->fileDrawButton->isEnabled());
        w->fileDrawButton->click();
        // 32 rows × 283 columns = 9056 points.
        QCOMPARE(w->series.count(), 9056u);
        QCOMPARE(w->series.NumXValues(), 283);
        QCOMPARE(w->series.NumZValues(), 32);
        QCOMPARE(w->statusLine->text(), QStringLiteral("Chart plotted"));
        // The slider counts tenths: 5 is 50 percent depth.
        QCOMPARE(w->depthSlider->value(), 5);
        QCOMPARE(w->percentEdit->text(), QStringLiteral("50%"));
        QCOMPARE(w->chart->chart3DPercent(), 50);
        QVERIFY(w->statisticsButton->isEnabled() && w->clearButton->isEnabled() &&
                w->clearPaletteBox->isEnabled());
        // Reading the size counts the file's rows and columns and leaves the status line empty.
        const MatrixFileSize size = w->file_size(frame);
        QCOMPARE(size.rows, 32);
        QCOMPARE(size.cols, 283);
        QCOMPARE(w->statusLine->text(), QString());

        // A second draw adds the points again instead of replacing them: 2 × 9056 = 18112.
        w->fileDrawButton->click(); // twice: every point twice
        QCOMPARE(w->series.count(), 2 * 9056u);

        // With the box checked, closing the file also empties the palette.
        w->clearPaletteBox->setChecked(true);
        w->closeFileAction->trigger();
        QCOMPARE(w->series.count(), 0u);
        QVERIFY(w->series.palette().empty());
        QVERIFY(!w->fileDrawButton->isEnabled());
        QCOMPARE(w->statusLine->text(), QStringLiteral("No opened file"));
        // The handler is called directly because the disabled button ignores clicks; guard turns
        // its error into the message the dialogs record.
        shell::guard(w, [w] { w->fileDraw(); }); // the handler, the button being disabled: no file
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("File not found"));
    }

    // The depth slider sets the chart's depth at ten percent a step.
    void trackBarSetsTheDepth() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->depthSlider->setValue(1);
        QCOMPARE(w->percentEdit->text(), QStringLiteral("10%"));
        QCOMPARE(w->chart->chart3DPercent(), 10);
        // The slider starts at 1, so the least depth is 10 percent.
        QCOMPARE(w->depthSlider->minimum(), 1);
        w->depthSlider->setValue(10);
        QCOMPARE(w->percentEdit->text(), QStringLiteral("100%"));
        QCOMPARE(w->statusLine->text(), QStringLiteral("3D modified"));
    }

    // Statistics of the test surface, then values located by position, by a position past the
    // surface and by empty text.
    void statisticsAndLocate() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        QCOMPARE(w->statusLine->text(), QStringLiteral("Test Function"));
        w->statisticsButton->click();
        auto* stats = s.context.windows.latest<StatisticsWindow>();
        QVERIFY(stats && stats->isVisible());
        // With value 10 · row · column on 0 … 10, the maximum is 10 · 10 · 10 = 1000, the minimum
        // 0 and the mean 10 · 5 · 5 = 250.
        QCOMPARE(stats->maxEdit->text(), QStringLiteral("1000"));
        QCOMPARE(stats->minEdit->text(), QStringLiteral("0"));
        QCOMPARE(stats->meanEdit->text(), QStringLiteral("250"));
        QCOMPARE(w->statusLine->text(), QStringLiteral("Statistics"));
        stats->locateXEdit->setText("10");
        stats->locateYEdit->setText("3");
        stats->locateButton->click();
        // Column 10, row 3: 10 · 3 · 10 = 300.
        QCOMPARE(stats->locateZEdit->text(), QStringLiteral("300"));
        stats->locateXEdit->setText("11");
        stats->locateButton->click();
        // Column 11 lies past the last column, 10, so the locate reports no value.
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No value found at XZ: 12 4"));
        stats->locateXEdit->setText("");
        stats->locateButton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'' is not a valid integer value"));

        // The popup's "Statistics" acts also when the button is disabled: an empty surface's mean is NaN.
        w->clearButton->click();
        // The popup action, unlike the disabled button, still opens statistics on the cleared
        // surface; an empty mean prints as NAN.
        w->statisticsAction->trigger();
        QCOMPARE(s.context.windows.latest<StatisticsWindow>()->meanEdit->text(), QStringLiteral("NAN"));
    }

    // The chart's popup acts on the window whose chart was right-clicked, also on an older one whose newer
    // sibling is closed: the statistics, cut and profile windows it opens read that window's surface and
    // stay above it, and limits are picked on that surface only. The popup is opened and "Statistics"
    // chosen through the X server, as a person's clicks arrive.
    void popupActsOnTheRightClickedWindow() {
        // Two windows: the older one with the test surface, the newer one with a 2 × 2 file, then
        // closed, so its values 5 to 8 would show if the popup read the wrong window.
        Started s(folder_.path());
        AnalysisWindow* older = s.analysis();
        older->testDrawButton->click();
        AnalysisWindow* newer = s.analysis();
        dialogs_->answer(writeFile("small.txt", "5\t6\t\r\n7\t8\t\r\n"));
        newer->openFileAction->trigger();
        newer->fileDrawButton->click();
        newer->close();

        // The surface must be exposed before clicks sent through the X server can reach it.
        QWindow* surface = older->chart->surfaceWindow();
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        xinput::rightClick(surface, QPoint(surface->width() / 2, surface->height() / 2));
        QVERIFY(QTest::qWaitFor([&] { return older->chartMenu->isVisible(); }, 3000));
        // Clicks the Statistics entry at the centre of its place in the popup.
        xinput::click(older->chartMenu, older->chartMenu->actionGeometry(older->statisticsAction).center());
        QVERIFY(
            QTest::qWaitFor([&] { return s.context.windows.latest<StatisticsWindow>() != nullptr; }, 3000));
        auto* stats = s.context.windows.latest<StatisticsWindow>();
        // 1000 and 250 are the test surface's values, so the statistics read the older window.
        QCOMPARE(stats->maxEdit->text(), QStringLiteral("1000"));
        QCOMPARE(stats->meanEdit->text(), QStringLiteral("250"));
        QCOMPARE(older->statusLine->text(), QStringLiteral("Statistics"));
        QVERIFY(QTest::qWaitForWindowExposed(stats));
        QVERIFY(ownedBy(stats, older));
        stats->locateXEdit->setText("10");
        stats->locateYEdit->setText("3");
        stats->locateButton->click();
        QCOMPARE(stats->locateZEdit->text(), QStringLiteral("300"));

        bool profiled = false;
        // The profile window is shown modally by the action below, so this runs inside its event
        // loop; closing it lets trigger return. The result goes into profiled and is checked after
        // that, because a QVERIFY here would only return from the lambda.
        QTimer::singleShot(0, [&] {
            auto* profile = s.context.windows.latest<ProfileWindow>();
            drawXProfileOfRow3(profile);
            auto* chart = s.context.windows.latest<ProfileChartWindow>();
            // 11 points for columns 0 to 10; point 4 is 10 · 3 · 4 = 120.
            profiled = ownedBy(profile, older) && chart && chart->chart->count() == 11 &&
                       chart->chart->point(4) == QPointF(4, 120);
            profile->close();
        });
        older->chartProfileAction->trigger();
        QVERIFY(profiled);

        // The cut menu opened from the popup belongs to the older window.
        older->chartCutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(ownedBy(menu, older) && menu->cuts(*older) && !menu->cuts(*newer));
        menu->xCutRadio->setChecked(true);
        // A click reported by the newer window's chart does not touch a menu that cuts the older
        // one.
        newer->chartClicked(1, 0, 0); // another window's surface: no limit, no cross
        QCOMPARE(menu->firstLimitEdit->text(), QString());
        QCOMPARE(newer->chart->crossCount(), 0);
        // The pick at position 3 fills the first limit and draws one cross on the older chart.
        older->chartClicked(3, 0, 0);
        QCOMPARE(menu->firstLimitEdit->text(), QStringLiteral("3"));
        QCOMPARE(older->chart->crossCount(), 1);
        menu->secondLimitEdit->setText("5");
        menu->cutButton->click();
        auto* cut = s.context.windows.latest<CutWindow>();
        QVERIFY(cut && QTest::qWaitForWindowExposed(cut));
        QVERIFY(ownedBy(cut, older));
        // Columns 3 to 5 give 3 X values, over all 11 rows.
        QCOMPARE(cut->series.NumXValues(), 3);
        QCOMPARE(cut->series.NumZValues(), 11);
        QCOMPARE(older->statusLine->text(), QStringLiteral("Your Cut,Thanks"));
    }

    // An X cut of typed limits, its saved file, a one-row Y cut, saving an earlier cut again, and
    // cuts that are refused.
    void typedXCutAndItsFile() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        w->cutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        // CutActive is the shared flag that says cut mode is on while the menu is open.
        QVERIFY(menu && s.context.analysis.CutActive);
        QCOMPARE(w->statusLine->text(), QStringLiteral("Select cut limits"));
        // Triggering again while the menu is open keeps the same menu.
        w->cutAction->trigger(); // while the menu is open: no second one
        QCOMPARE(s.context.windows.latest<CutMenu>(), menu);
        menu->firstLimitEdit->setText("3");
        menu->secondLimitEdit->setText("5");
        menu->xCutRadio->setChecked(true);
        menu->cutButton->click();
        auto* cut = s.context.windows.latest<CutWindow>();
        QVERIFY(cut && cut->isVisible());
        QCOMPARE(cut->series.NumXValues(), 3);
        // Columns 3 to 5 of 11 rows.
        QCOMPARE(cut->series.NumZValues(), 11);
        // Its "nm" axis spans the positions 3 to 5, whole numbers, and so are its labels.
        QCOMPARE(labelsOf(cut->chart).first, (QStringList{"3", "4", "5"}));
        // A successful cut ends cut mode and closes the menu.
        QVERIFY(!s.context.analysis.CutActive);
        QVERIFY(s.context.windows.latest<CutMenu>() == nullptr);
        QCOMPARE(w->statusLine->text(), QStringLiteral("Your Cut,Thanks"));

        // The answer has no extension; the file is written as cut.txt.
        dialogs_->answer(folder_.filePath("cut"));
        cut->saveDataButton->click();
        const std::string bytes = core::readWholeFile(folder_.filePath("cut.txt").toStdString());
        // Row 0 holds 0 in columns 3 to 5; row 1 holds 30, 40, 50. Values are separated by two
        // spaces and rows end with CR LF.
        QCOMPARE(bytes.substr(0, 17), std::string("0  0  0\r\n30  40  "));
        // The last row, 10, holds 300, 400, 500, with no line end after it.
        QVERIFY(bytes.size() > 3 && bytes.substr(bytes.size() - 13) == "300  400  500");
        QCOMPARE(w->statusLine->text(), QStringLiteral("Saved at ") + folder_.filePath("cut.txt"));

        // A Y cut of one row: one line without line end.
        w->cutAction->trigger();
        menu = s.context.windows.latest<CutMenu>();
        menu->firstLimitEdit->setText("2");
        menu->secondLimitEdit->setText("2");
        menu->yCutRadio->setChecked(true);
        menu->cutButton->click();
        dialogs_->answer(folder_.filePath("row"));
        s.context.windows.latest<CutWindow>()->saveDataButton->click();
        QCOMPARE(core::readWholeFile(folder_.filePath("row.txt").toStdString()),
                 std::string("0  20  40  60  80  100  120  140  160  180  200"));

        // "Save data" of the earlier cut window writes its own cut.
        dialogs_->answer(folder_.filePath("again"));
        cut->saveDataButton->click();
        // The older cut window still holds its own series, so its file equals cut.txt byte for
        // byte.
        QCOMPARE(core::readWholeFile(folder_.filePath("again.txt").toStdString()), bytes);

        // A bad limit, no cut type, or limits with nothing between them: no window, cut mode stays on.
        w->cutAction->trigger();
        menu = s.context.windows.latest<CutMenu>();
        CutWindow* before = s.context.windows.latest<CutWindow>();
        // A null type leaves the radio buttons as they are; the first row, with no type chosen,
        // shows that a bad limit is reported before the missing type.
        const struct {
            QRadioButton* type;
            const char *first, *second, *message;
        } refused[] = {
            {nullptr, "x", "5", "'x' is not a valid integer value"},
            {nullptr, "3", "5", "No cut type chosen: choose X cut or Y cut"},
            {menu->xCutRadio, "5", "3",
             "The X cut from 5 to 3 holds no column: the first limit must not be greater than the second"},
            {menu->yCutRadio, "6", "4",
             "The Y cut from 6 to 4 holds no row: the first limit must not be greater than the second"},
        };
        for (const auto& r : refused) {
            if (r.type) r.type->setChecked(true);
            menu->firstLimitEdit->setText(r.first);
            menu->secondLimitEdit->setText(r.second);
            // Set before each refusal to show that a refused cut leaves the status line alone.
            w->statusLine->setText("before");
            menu->cutButton->click();
            QCOMPARE(dialogs_->lastMessage(), QString::fromLatin1(r.message));
            QCOMPARE(s.context.windows.latest<CutWindow>(), before);
            QVERIFY(s.context.analysis.CutActive && menu->isVisible());
            QCOMPARE(w->statusLine->text(), QStringLiteral("before"));
        }
        // Closing the menu without a cut also ends cut mode.
        menu->close();
        QVERIFY(!s.context.analysis.CutActive);
    }

    // X and Y profiles drawn, saved, opened again and drawn from the file, and saves with a limit
    // past the surface or a bad position.
    void profilesDrawnSavedAndReopened() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        // "Profile" shows the profile window modally.
        QTimer::singleShot(0, [&] {
            auto* p = s.context.windows.latest<ProfileWindow>();
            QVERIFY(p && p->isModal());
            p->close();
        });
        w->profileAction->trigger();
        auto* profile = s.context.windows.latest<ProfileWindow>();
        // Closed but not deleted: the same window is used below, hidden.
        QVERIFY(profile && !profile->isVisible());

        drawXProfileOfRow3(profile);
        auto* chart = s.context.windows.latest<ProfileChartWindow>();
        QVERIFY(chart && chart->isVisible());
        QCOMPARE(chart->chart->count(), 11);
        QCOMPARE(chart->chart->point(4), QPointF(4, 120));

        dialogs_->answer(folder_.filePath("x"));
        profile->saveButton->click();
        // Values separated by single spaces, each followed by one, with no line end.
        QCOMPARE(core::readWholeFile(folder_.filePath("x.txt").toStdString()),
                 std::string("0 30 60 90 120 150 180 210 240 270 300 "));
        // Opening takes the name with its extension, as written.
        dialogs_->answer(folder_.filePath("x.txt"));
        profile->openButton->click();
        QCOMPARE(profile->openedEdit->text(), folder_.filePath("x.txt"));
        profile->drawOpenedButton->click();
        chart = s.context.windows.latest<ProfileChartWindow>();
        QCOMPARE(chart->chart->count(), 11);
        QCOMPARE(chart->chart->point(10), QPointF(10, 300));

        // A Y profile from 5 to 7, saved and reopened, comes back at X 0, 1, 2.
        profile->firstLimitEdit->setText("5");
        profile->secondLimitEdit->setText("7");
        profile->yProfileRadio->setChecked(true);
        profile->drawButton->click(); // its bottom axis: the rows 5, 6 and 7, labelled so
        auto* axis = qobject_cast<QCategoryAxis*>(s.context.windows.latest<ProfileChartWindow>()
                                                      ->findChild<QChartView*>()
                                                      ->chart()
                                                      ->axes(Qt::Horizontal)
                                                      .first());
        QCOMPARE(axis->categoriesLabels(), (QStringList{"5", "6", "7"}));
        dialogs_->answer(folder_.filePath("y"));
        profile->saveButton->click();
        dialogs_->answer(folder_.filePath("y.txt"));
        profile->openButton->click();
        profile->drawOpenedButton->click();
        chart = s.context.windows.latest<ProfileChartWindow>();
        QCOMPARE(chart->chart->count(), 3);
        // A reopened file numbers its points from 0, not from the rows they came from.
        QCOMPARE(chart->chart->point(0), QPointF(0, 150));
        QCOMPARE(chart->chart->point(2), QPointF(2, 210));

        // A limit past the surface: the values before it are written, then the message.
        profile->secondLimitEdit->setText("12");
        dialogs_->answer(folder_.filePath("z"));
        profile->saveButton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No value found at XZ: 4 12"));
        QCOMPARE(core::readWholeFile(folder_.filePath("z.txt").toStdString()),
                 std::string("150 180 210 240 270 300 "));
        // A bad limit writes nothing: the earlier file of the name stays.
        profile->positionEdit->setText("x");
        dialogs_->answer(folder_.filePath("z"));
        profile->saveButton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'x' is not a valid integer value"));
        QCOMPARE(core::readWholeFile(folder_.filePath("z.txt").toStdString()),
                 std::string("150 180 210 240 270 300 "));
    }

    // The chart editor applied to the analysis chart, then the toolbar's save to PNG, to a name
    // with no extension and to a missing folder.
    void chartEditorAndToolbar() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        // The popup's "Edit chart" opens the chart editor on this window's chart; "OK" applies it whole.
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<charts::ChartEditor*>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QCOMPARE(editor->bottomTitleEdit->text(), QStringLiteral("nm"));
            QCOMPARE(editor->depthTitleEdit->text(), QStringLiteral("msecs"));
            editor->titleEdit->setText("Frame 7");
            editor->paletteBox->setCurrentIndex(1);
            editor->depthBox->setValue(30);
            editor->accept();
        });
        w->editChartAction->trigger();
        const charts::ChartSettings settings = w->chart->settings();
        QCOMPARE(settings.title, QStringLiteral("Frame 7"));
        QCOMPARE(settings.paletteIndex, 1);
        QCOMPARE(w->chart->chart3DPercent(), 30);
        // Palette index 1 is the grey scale, whose first colour is black.
        QCOMPARE(w->series.palette().front().rgb, 0x000000u); // grey scale from black

        // "Save" writes the chart as the window shows it, title included, where the dialog says; a name
        // without an extension gets the format's; an error names the file and the reason.
        dialogs_->answer(folder_.filePath("chart.png"));
        w->toolbar->saveAction->trigger();
        QImage saved(folder_.filePath("chart.png"));
        // The picture has the chart widget's size.
        QCOMPARE(saved.size(), w->chart->size());
        // Counts the pixels darker than grey level 80 in the first rows of a picture.
        auto darkRows = [](const QImage& picture, int rows) {
            int dark = 0;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < picture.width(); ++x)
                    dark += qGray(picture.pixel(x, y)) < 80;
            return dark;
        };
        // The title is drawn at the top, so the top 20 rows hold more than 20 dark pixels.
        QVERIFY(darkRows(saved, 20) > 20); // "Frame 7"
        dialogs_->answer(folder_.filePath("plain"));
        w->toolbar->saveAction->trigger();
        // The format is read from the file's bytes, so the .png added by the save was written as
        // PNG.
        QCOMPARE(QImageReader(folder_.filePath("plain.png")).format(), QByteArray("png"));
        // The folder missing does not exist, so the file cannot be created.
        dialogs_->answer(folder_.filePath("missing/chart.bmp"));
        w->toolbar->saveAction->trigger();
        QCOMPARE(dialogs_->lastMessage(),
                 QStringLiteral("Cannot create file \"%1\". No such file or directory")
                     .arg(folder_.filePath("missing/chart.bmp")));
    }

    // Saves pictures of the windows when ZENDRAL_SHOTS_DIR is set; otherwise skipped.
    void screenshots() {
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (shots.isEmpty()) QSKIP("set ZENDRAL_SHOTS_DIR to save pictures of the windows");
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        dialogs_->answer(writeFile("Buffer_Ca0.txt", frameFile()));
        w->openFileAction->trigger();
        w->fileDrawButton->click();
        w->cutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        menu->firstLimitEdit->setText("100");
        menu->secondLimitEdit->setText("180");
        menu->xCutRadio->setChecked(true);
        menu->cutButton->click();
        // Moved so that the cut window and the profile chart do not cover the surface in the
        // screen picture.
        s.context.windows.latest<CutWindow>()->move(700, 80);
        auto* profile = new ProfileWindow(s.context, *w, w);
        profile->firstLimitEdit->setText("0");
        profile->secondLimitEdit->setText("282");
        profile->positionEdit->setText("31");
        profile->xProfileRadio->setChecked(true);
        profile->drawButton->click();
        s.context.windows.latest<ProfileChartWindow>()->move(60, 500);
        w->chart->chartImage().save(shots + "/surface.png");
        w->clearButton->click();
        w->testDrawButton->click();
        w->chart->setChart3DPercent(100);
        w->chart->chartImage().save(shots + "/test-surface-100.png");
        // Gives the windows time to be drawn before the whole screen is grabbed.
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/analysis-screen.png");
        // Time to take a picture of the screen from outside.
        QTest::qWait(qEnvironmentVariableIntValue("ZENDRAL_SHOTS_WAIT"));
    }
};

// Creates the application, runs every test slot of AnalysisWindowTest and returns the number of
// failures.
QTEST_MAIN(AnalysisWindowTest)
#include "AnalysisWindowTest.moc"
