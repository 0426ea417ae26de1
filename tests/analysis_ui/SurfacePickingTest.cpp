#include "../support/XInput.h"
#include "AnalysisFixture.h"

#include "analysis/ui/AnalysisWindow.h"
#include "analysis/ui/CutWindows.h"
#include "app/StartUp.h"
#include "core/TextConvert.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace zendral;
using namespace zendral::analysis;

// Cut limits picked on the surface, the crosses at the picks and the values the picks report.
class SurfacePickingTest : public QObject {
    Q_OBJECT

private:
    using Started = AnalysisStarted;

    QTemporaryDir folder_;
    ScriptedDialogs* dialogs_ = nullptr;

    QString writeFile(const QString& name, const std::string& content) {
        return ::writeFile(folder_, name, content);
    }

private slots:
    void init() { dialogs_ = new ScriptedDialogs; }
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
    }

    void cutLimitsPickedWithTheMouse() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        w->chartClicked(3, 0, 0); // not in cut mode: nothing
        QCOMPARE(w->chart->crossCount(), 0);
        w->cutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        menu->xCutRadio->setChecked(true);
        w->chartClicked(12.5, 0, 0);
        QCOMPARE(menu->firstLimitEdit->text(), QStringLiteral("12"));
        QCOMPARE(w->statusLine->text(), QStringLiteral("X1=12"));
        w->chartClicked(12.9, 0, 0);
        QCOMPARE(menu->secondLimitEdit->text(), QStringLiteral("12"));
        QCOMPARE(w->statusLine->text(), QStringLiteral("X1=12 ,X2=12"));
        QCOMPARE(w->chart->crossCount(), 2);
        w->chartClicked(2, 0, 0); // the third click wipes the two crosses first
        QCOMPARE(w->chart->crossCount(), 1);
        w->chartClicked(4, 0, 0);
        QCOMPARE(w->chart->crossCount(), 2);

        // Y cut: the row whose value at the column lies around the picked level.
        menu->yCutRadio->setChecked(true);
        w->chartClicked(5, 125, 0); // column 5 holds 50·row: rows 3 (150) and 2 (100) give 2.5, so 2
        QCOMPARE(menu->firstLimitEdit->text(), QStringLiteral("2"));
        QCOMPARE(w->statusLine->text(), QStringLiteral("Y1=2"));
        w->chartClicked(5, 2000, 0); // above every row: the row below, 10
        QCOMPARE(menu->secondLimitEdit->text(), QStringLiteral("10"));
        menu->cutButton->click();
        QCOMPARE(s.context.windows.latest<CutWindow>()->series.NumZValues(), 9);

        // Limits are picked for one cut type: choosing a cut type, the first one too, starts the pick over,
        // so a click with no cut type counts for nothing once one is chosen.
        w->cutAction->trigger();
        menu = s.context.windows.latest<CutMenu>();
        w->chartClicked(7, 0, 0);
        menu->xCutRadio->setChecked(true);
        w->chartClicked(1, 0, 0);
        QCOMPARE(w->statusLine->text(), QStringLiteral("X1=1"));
        QCOMPARE(menu->firstLimitEdit->text(), QStringLiteral("1"));
        QCOMPARE(menu->secondLimitEdit->text(), QString());
    }

    // A change of the cut type empties both limits, the picked first and the typed second, and the next
    // click on the surface picks the first limit of the new type: with that one limit "Cut" makes nothing,
    // and the cut is the band between the two picks of the new type. The cut type is chosen, the limit
    // typed and the surface clicked through the X server, as a person's input arrives.
    void cutTypeChangeEmptiesTheLimits() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        QWindow* surface = w->chart->surfaceWindow();
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        QSignalSpy picked(w->chart, &charts::SurfaceChart::seriesClicked);
        auto click = [&](const QPoint& at, int wait) {
            const qsizetype before = picked.count();
            xinput::click(surface, at);
            return QTest::qWaitFor([&] { return picked.count() > before; }, wait);
        };
        // A place about the middle of the surface where a click picks a point (not in cut mode: it sets
        // nothing).
        QPoint at;
        for (int y = 11; y <= 15 && at.isNull(); ++y)
            for (int x = 8; x <= 16 && at.isNull(); ++x)
                if (click(QPoint(surface->width() * x / 24, surface->height() * y / 24), 300))
                    at = QPoint(surface->width() * x / 24, surface->height() * y / 24);
        QVERIFY(!at.isNull());
        const QList<QVariant> point = picked.last();
        const int column = static_cast<int>(std::nearbyint(point[0].toDouble()));
        const int row = searchzvalue(w->series, column, point[1].toDouble());

        w->cutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        menu->move(0, 0); // off the surface
        auto choose = [](QRadioButton* type) {
            xinput::click(type);
            return QTest::qWaitFor([type] { return type->isChecked(); }, 3000);
        };
        QVERIFY(choose(menu->xCutRadio));
        QVERIFY(click(at, 3000));
        QCOMPARE(w->statusLine->text(), QStringLiteral("X1=%1").arg(column));
        xinput::click(menu->secondLimitEdit);
        QVERIFY(QTest::qWaitFor([menu] { return menu->focusWidget() == menu->secondLimitEdit; }, 3000));
        xinput::typeDigits(menu->secondLimitEdit, "10");
        QVERIFY(QTest::qWaitFor([menu] { return menu->secondLimitEdit->text() == "10"; }, 3000));
        QVERIFY(choose(menu->yCutRadio));
        QCOMPARE(menu->firstLimitEdit->text(), QString());
        QCOMPARE(menu->secondLimitEdit->text(), QString());
        QVERIFY(click(at, 3000));
        QCOMPARE(w->statusLine->text(), QStringLiteral("Y1=%1").arg(row));
        QCOMPARE(menu->firstLimitEdit->text(), QString::number(row));
        QCOMPARE(menu->secondLimitEdit->text(), QString());
        const qsizetype said = dialogs_->messages.size();
        xinput::click(menu->cutButton);
        QVERIFY(QTest::qWaitFor([&] { return dialogs_->messages.size() > said; }, 3000));
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'' is not a valid integer value"));
        QVERIFY(s.context.windows.latest<CutWindow>() == nullptr);
        QVERIFY(s.context.analysis.CutActive);
        QVERIFY(click(at, 3000));
        QCOMPARE(w->statusLine->text(), QStringLiteral("Y1=%1 ,Y2=%1").arg(row));
        QCOMPARE(menu->secondLimitEdit->text(), QString::number(row));
        menu->cutButton->click();
        QCOMPARE(w->statusLine->text(), QStringLiteral("Your Cut,Thanks"));
        const SurfaceSeries& cut = s.context.windows.latest<CutWindow>()->series;
        QCOMPARE(cut.NumZValues(), 1);
        QCOMPARE(cut.NumXValues(), 11);
    }

    // Limits picked with real mouse events on the surface: a click is a press and a release without a
    // drag and picks the point under the mouse, also the point picked just before; a drag turns the chart
    // and picks nothing; limits picked right to left give the cut of left to right; each cross stands at
    // the point picked and goes when the chart is drawn again.
    void cutLimitsPickedWithRealMouseEvents() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        w->testDrawButton->click();
        QWindow* surface = w->chart->surfaceWindow();
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        QSignalSpy picked(w->chart, &charts::SurfaceChart::seriesClicked);
        // Clicks at a point; the pick follows when the chart is drawn next. Returns the point picked.
        auto click = [&](const QPoint& at, int wait = 3000) {
            const qsizetype before = picked.count();
            QTest::mouseClick(surface, Qt::LeftButton, {}, at);
            if (!QTest::qWaitFor([&] { return picked.count() > before; }, wait)) return QVector3D(-1, -1, -1);
            const QList<QVariant> p = picked.takeLast();
            picked.append(p);
            return QVector3D(p[0].toFloat(), p[1].toFloat(), p[2].toFloat());
        };
        // Before cut mode, two places of the surface that pick different columns, the left one first.
        QPoint left, right;
        QVector3D leftPoint(-1, -1, -1);
        for (int y = 12; y <= 14 && right.isNull(); ++y)
            for (int x = 8; x <= 20 && right.isNull(); ++x) {
                const QPoint at(surface->width() * x / 24, surface->height() * y / 24);
                const QVector3D p = click(at, 300);
                if (p.x() < 0) continue;
                if (leftPoint.x() < 0) {
                    left = at, leftPoint = p;
                } else if (p.x() != leftPoint.x()) {
                    right = at;
                }
            }
        QVERIFY(!right.isNull());
        picked.clear();
        const QPoint centre = (left + right) / 2;
        w->cutAction->trigger();
        auto* menu = s.context.windows.latest<CutMenu>();
        menu->xCutRadio->setChecked(true);

        const QVector3D a = click(left);
        QVERIFY(a.x() >= 0);
        QCOMPARE(menu->firstLimitEdit->text(), QString::number(static_cast<int>(std::nearbyint(a.x()))));
        QCOMPARE(w->chart->crossPositions().last(), a);
        const QVector3D again = click(left); // the same point twice counts twice
        QCOMPARE(again, a);
        QCOMPARE(picked.count(), 2);
        QCOMPARE(menu->secondLimitEdit->text(), QString::number(static_cast<int>(a.x())));
        QCOMPARE(w->chart->crossCount(), 2);

        // Left to right and right to left give the same limits.
        w->clearButton->click(); // the chart drawn again: the crosses go
        QCOMPARE(w->chart->crossCount(), 0);
        w->testDrawButton->click();
        const QVector3D p = click(left), q = click(right);
        QVERIFY(p.x() != q.x());
        const QString first = menu->firstLimitEdit->text(), second = menu->secondLimitEdit->text();
        QCOMPARE(first, QString::number(static_cast<int>(std::nearbyint(std::min(p.x(), q.x())))));
        QCOMPARE(second, QString::number(static_cast<int>(std::max(p.x(), q.x()))));
        click(right);
        click(left);
        QCOMPARE(menu->firstLimitEdit->text(), first);
        QCOMPARE(menu->secondLimitEdit->text(), second);
        QCOMPARE(w->statusLine->text(), QStringLiteral("X1=%1 ,X2=%2").arg(first, second));
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(w->winId()).save(shots + "/cut-crosses.png");
        }
        menu->cutButton->click();
        QVERIFY(s.context.windows.latest<CutWindow>()->series.count() > 0);

        // A drag turns the chart and picks nothing.
        w->cutAction->trigger();
        picked.clear();
        const QString status = w->statusLine->text();
        QTest::mousePress(surface, Qt::LeftButton, {}, centre);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(surface, centre + QPoint(8 * step, 3 * step));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, centre + QPoint(80, 30));
        QTest::qWait(200);
        QCOMPARE(picked.count(), 0);
        QCOMPARE(w->statusLine->text(), status);
    }

    // Over several cuts in a row, every pick shows its cross on the screen at the point clicked, also the
    // picks that first wipe the two crosses before them.
    void crossesAtEveryPickOverSeveralCuts() {
        Started s(folder_.path());
        AnalysisWindow* w = s.analysis();
        dialogs_->answer(writeFile("Buffer_Ca0.txt", frameFile()));
        w->openFileAction->trigger();
        w->fileDrawButton->click();
        QWindow* surface = w->chart->surfaceWindow();
        QVERIFY(QTest::qWaitForWindowExposed(surface));
        QSignalSpy picked(w->chart, &charts::SurfaceChart::seriesClicked);
        auto click = [&](const QPoint& at, int wait) {
            const qsizetype before = picked.count();
            QTest::mouseClick(surface, Qt::LeftButton, {}, at);
            return QTest::qWaitFor([&] { return picked.count() > before; }, wait);
        };
        // The black pixels on the screen around a point of the surface: a cross is black, the surface and
        // the label of the picked point above it are not. (The window comes to the front first: the window
        // tests running beside this one share the screen.)
        auto blackAround = [&](const QPoint& at) {
            w->raise();
            const QImage shot = surface->screen()->grabWindow(surface->winId()).toImage();
            int black = 0;
            for (int y = at.y() - 8; y <= at.y() + 8; ++y)
                for (int x = at.x() - 10; x <= at.x() + 10; ++x)
                    black += shot.valid(x, y) && (shot.pixel(x, y) & 0xffffff) == 0;
            return black;
        };
        // Three places on the surface, far apart, where a click picks a point.
        QList<QPoint> places;
        for (int y = 10; y <= 15 && places.size() < 3; ++y)
            for (int x = 6; x <= 18 && places.size() < 3; x += 2) {
                const QPoint at(surface->width() * x / 24, surface->height() * y / 24);
                if (std::all_of(places.begin(), places.end(),
                                [&](const QPoint& p) { return (p - at).manhattanLength() > 80; }) &&
                    click(at, 300))
                    places.append(at);
            }
        QCOMPARE(places.size(), 3);

        // Two picks a cut, the places in turn: every third pick wipes the two crosses before it.
        int next = 0;
        for (int cut = 0; cut < 4; ++cut) {
            w->cutAction->trigger();
            auto* menu = s.context.windows.latest<CutMenu>();
            menu->move(0, 0); // off the surface
            menu->xCutRadio->setChecked(true);
            for (int pick = 0; pick < 2; ++pick, ++next) {
                const QPoint at = places[next % 3];
                QVERIFY2(blackAround(at) == 0, qPrintable(QStringLiteral("pick %1 before").arg(next)));
                QVERIFY(click(at, 3000));
                QVERIFY2(QTest::qWaitFor([&] { return blackAround(at) > 10; }, 3000),
                         qPrintable(QStringLiteral("pick %1: no cross").arg(next)));
            }
            menu->cutButton->click();
            s.context.windows.latest<CutWindow>()->close();
        }
    }

    // A point clicked on the surface reports, and its label shows, the value the file holds, not the
    // single-precision copy the chart draws, with the regional decimal separator.
    void pickedValuesAreTheFileValues() {
        // Fifteen digits, more than a float holds; the fifth and sixth are the cell's row and column.
        auto digits = [](int r, int c, char separator) {
            return std::string("0") + separator + "3784" + std::to_string(r) + std::to_string(c) + "15757344";
        };
        std::string text;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c)
                text += digits(r, c, '.') + "\t";
            text += "\r\n";
        }
        const QString file = writeFile("digits.txt", text);
        for (const char separator : {'.', ','}) {
            Started s(folder_.path());
            s.context.regional.decimalSeparator = separator;
            AnalysisWindow* w = s.analysis();
            dialogs_->answer(file);
            w->openFileAction->trigger();
            w->fileDrawButton->click();
            QWindow* surface = w->chart->surfaceWindow();
            QVERIFY(QTest::qWaitForWindowExposed(surface));
            QSignalSpy picked(w->chart, &charts::SurfaceChart::seriesClicked);
            // A click about the middle of the chart, where the surface stands.
            for (int y = 11; y <= 15 && picked.isEmpty(); ++y)
                for (int x = 10; x <= 14 && picked.isEmpty(); ++x) {
                    QTest::mouseClick(surface, Qt::LeftButton, {},
                                      QPoint(surface->width() * x / 24, surface->height() * y / 24));
                    picked.wait(300);
                }
            QVERIFY(!picked.isEmpty());
            const double x = picked.last()[0].toDouble(), value = picked.last()[1].toDouble(),
                         z = picked.last()[2].toDouble();
            const std::string expected = digits(static_cast<int>(z), static_cast<int>(x), separator);
            QVERIFY2(value == core::textToFloat(expected, separator),
                     qPrintable(QString::number(value, 'g', 17)));
            QCOMPARE(w->chart->selectionLabel(),
                     QStringLiteral("%1, %2: %3").arg(x).arg(z).arg(QString::fromStdString(expected)));
        }
    }
};

QTEST_MAIN(SurfacePickingTest)
#include "SurfacePickingTest.moc"
