#include "../support/ScriptedDialogs.h"
#include "../support/StartedProgram.h"

#include "analysis/ui/AnalysisWindows.h"
#include "app/StartUp.h"
#include "confocal/model/Palette.h"
#include "confocal/ui/TForm11.h"
#include "confocal/ui/TForm8.h"
#include "core/TextFile.h"
#include "simulation/model/FrameFile.h"

#include <QDir>
#include <QTemporaryDir>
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
            program->Form14->Graphic1->trigger();
            for (int f = 0; f < 10; ++f) {
                core::TMatrix field(rows, cols);
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < cols; ++c)
                        field[r][c] = 1 + 0.1 * f * std::exp(-0.05 * (c - 6) * (c - 6)) + 0.01 * r;
                simulation::SaveMatrix2_LABEL(folder.toStdString(), rows, cols, f, field, "Ca", '.');
                files.append(QDir(folder).filePath(QStringLiteral("Buffer_Ca%1.txt").arg(f)));
            }
        }
        TForm8* open(ScriptedDialogs& dialogs, const QStringList& chosen) {
            dialogs.answerFiles(chosen);
            context.windows.latest<analysis::TForm1>()->N3D1->trigger();
            return context.windows.latest<TForm8>();
        }
        // A window on the ten frames with its baseline at entry `zero`.
        TForm8* withBaseline(ScriptedDialogs& dialogs, int zero = 0) {
            TForm8* w = open(dialogs, files);
            w->ListBox2->setCurrentRow(zero);
            w->set0Click();
            return w;
        }
        QStringList files;
    };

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
        TForm8* w = s.open(*dialogs_, s.files);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendral -3D"));
        QCOMPARE(s.context.confocal.FileCount, 10);
        QCOMPARE(w->Edit1->text(), QStringLiteral("1"));
        QCOMPARE(w->ListBox1->currentRow(), 1);
        QVERIFY(!w->ShowButton->isEnabled() && !w->conv->isEnabled());
        QCOMPARE(w->SaveEdit->text(), s.program->Form14->workingFolder() + "/conv.txt");
        // In an automatic run the window lists the run's frames by itself.
        s.context.confocal.AutoRunFlag = true;
        s.program->Form14->Auto->setChecked(true);
        s.context.simulation.params.Nt = 3;
        TForm8* automatic = s.open(*dialogs_, {});
        QVERIFY(automatic);
        QCOMPARE(automatic->ListBox2->item(2)->text(),
                 s.program->Form14->workingFolder() + "/Buffer_Ca2.txt");
    }

    void refusalsBeforeABaseline() {
        Started s(folder_.path());
        TForm8* w = s.open(*dialogs_, s.files);
        QTest::keyClick(w->Edit1, Qt::Key_5);
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select 0 file"));
        QCOMPARE(w->Edit1->text(), QStringLiteral("1")); // the key did nothing else
        w->ShowButtonClick();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select 0 file"));
        w->Edit1->setText("0");
        w->ShowButtonClick();
        QCOMPARE(dialogs_->lastMessage(), QString::fromUtf8("Can\u00B4t show zero file"));
        w->ListBox2->setCurrentRow(2);
        w->ListBox2DblClick();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select zero file"));
        w->ListBox2->clearSelection();
        w->ListBox2->setCurrentRow(-1);
        w->set0Click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No selected file"));
        QVERIFY(w->ShowButton->isEnabled() && w->conv->isEnabled());
        w->laser_function(nullptr);
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("Must select 0 file"));
    }

    void set0AndShow() {
        Started s(folder_.path());
        TForm8* w = s.withBaseline(*dialogs_);
        QCOMPARE(dialogs_->messages, (QStringList{"10 files found. Checking data may take several minutes",
                                                  "Max value found at frame 9"}));
        QVERIFY(s.context.confocal.ZeroSet);
        QCOMPARE(w->Edit1->text(), QStringLiteral("9"));
        QCOMPARE(s.context.windows.latest<analysis::TForm1>()->PathEdit->text(), QStringLiteral("Finished"));
        // Rotate Y at 10, three presses of "Show": the view turns 10° more each time.
        w->roty->click(+1);
        w->roty->click(+1);
        QCOMPARE(w->Labelroty->text(), QStringLiteral("10"));
        const Mat4 before = w->viewMatrix().modelView();
        for (int i = 0; i < 3; ++i)
            w->ShowButtonClick();
        const Mat4 turned = before * rotation(10, 0, 1, 0) * rotation(10, 0, 1, 0) * rotation(10, 0, 1, 0);
        for (int k = 0; k < 16; ++k)
            QVERIFY(std::fabs(w->viewMatrix().modelView().m[k] - turned.m[k]) < 1e-9);
        QCOMPARE(s.context.confocal.DisplayMode, std::string("show"));
        QVERIFY(w->chop->isEnabled());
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
        QCOMPARE(s.context.windows.latest<analysis::TForm1>()->PathEdit->text(),
                 QStringLiteral("3D Finished"));

        w->ListBox1->setCurrentRow(0);
        w->chopClick();
        QCOMPARE(s.context.confocal.DisplayMode, std::string("chop"));
        for (const DrawGroup& g : w->view->scene().groups)
            if (g.kind == PrimitiveKind::Points)
                for (size_t i = 2; i < g.xyz.size(); i += 3)
                    QVERIFY(g.xyz[i] >= 3 && g.xyz[i] <= 4); // the slab b = Round(35/11) … Round(42/11)
    }

    void frameSelectorAndOrdering() {
        Started s(folder_.path());
        TForm8* w = s.open(*dialogs_, {s.files[1], s.files[2], s.files[0]});
        // Bounds of the arrows: 1 … FileCount - 1.
        w->UpDown1->click(-1);
        QCOMPARE(w->Edit1->text(), QStringLiteral("1"));
        for (int i = 0; i < 5; ++i)
            w->UpDown1->click(+1);
        QCOMPARE(w->Edit1->text(), QStringLiteral("2"));
        // "Index" orders by the number before ".txt".
        QStringList tens = {folder_.filePath("Buffer_Ca10.txt"), folder_.filePath("Buffer_Ca2.txt"),
                            folder_.filePath("Buffer_Ca0.txt"), folder_.filePath("Buffer_Ca01.txt")};
        w->ListBox2->clear();
        w->ListBox2->addItems(tens);
        w->order->click();
        QStringList ordered;
        for (int i = 0; i < w->ListBox2->count(); ++i)
            ordered.append(QFileInfo(w->ListBox2->item(i)->text()).fileName());
        QCOMPARE(ordered,
                 (QStringList{"Buffer_Ca0.txt", "Buffer_Ca01.txt", "Buffer_Ca2.txt", "Buffer_Ca10.txt"}));
        // A stem ending in "t": the number text starts with it and the list stays as it was.
        w->ListBox2->clear();
        w->ListBox2->addItems({folder_.filePath("test12.txt"), folder_.filePath("test3.txt")});
        w->order->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'t12' is not a valid integer value"));
        QCOMPARE(QFileInfo(w->ListBox2->item(0)->text()).fileName(), QStringLiteral("test12.txt"));
        w->AlphClick();
        QCOMPARE(QFileInfo(w->ListBox2->item(0)->text()).fileName(), QStringLiteral("test12.txt"));
    }

    void convolutionMenu() {
        Started s(folder_.path());
        TForm8* w = s.withBaseline(*dialogs_);
        w->ListBox2->setCurrentRow(4);
        w->Apply1->trigger();
        QVERIFY(w->conv->isChecked() && w->Apply1->isChecked());
        QCOMPARE(w->Edit1->text(), QStringLiteral("4"));
        QCOMPARE(s.context.confocal.DisplayMode, std::string("show"));
        QVERIFY(s.context.confocal.extremes.ConvMax > -1000000);
        w->Apply1->trigger();
        QVERIFY(!w->conv->isChecked() && !w->Apply1->isChecked());
        w->Save1->trigger();
        QVERIFY(w->SaveConvCheck->isChecked());
        // "Show" with "Conv." and "Save conv." writes the slice file named in the field.
        w->conv->setChecked(true);
        w->SaveEdit->setText(folder_.filePath("slice.txt"));
        w->ShowButtonClick();
        const std::string slice = core::readWholeFile(folder_.filePath("slice.txt").toStdString());
        QCOMPARE(std::count(slice.begin(), slice.end(), '\n'), 4);
    }

    void animation() {
        Started s(folder_.path());
        TForm8* w = s.withBaseline(*dialogs_);
        w->ListBox1->setCurrentRow(0);
        w->Edit1->setText("3");
        w->playClick();
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(s.context.confocal.DisplayMode, std::string("play"));
        QStringList drawn;
        for (int tick = 0; tick < 8; ++tick) {
            drawn.append(w->Edit1->text());
            w->Timer1Timer();
        }
        QCOMPARE(drawn, (QStringList{"3", "4", "5", "6", "7", "8", "9", "10"}));
        QVERIFY(!w->Timer1->isActive());
        QCOMPARE(w->Edit1->text(), QStringLiteral("1"));
        // The rings: polygons at both ends, line loops between.
        const Scene& scene = w->view->scene();
        QVERIFY(std::count_if(scene.groups.begin(), scene.groups.end(),
                              [](const DrawGroup& g) { return g.kind == PrimitiveKind::LineLoop; }) == 29);

        // A baseline at 5 stops the animation there.
        TForm8* second = s.withBaseline(*dialogs_, 5);
        second->ListBox1->setCurrentRow(0);
        second->Edit1->setText("2");
        second->playClick();
        for (int tick = 0; tick < 4; ++tick)
            second->Timer1Timer();
        QCOMPARE(dialogs_->lastMessage(), QString::fromUtf8("Can\u00B4t show zero file"));
        QVERIFY(!second->Timer1->isActive());
        QCOMPARE(second->Edit1->text(), QStringLiteral("5"));
    }

    void laserByHand() {
        Started s(folder_.path());
        TForm8* w = s.withBaseline(*dialogs_);
        w->LAserClick();
        auto* laser = s.context.windows.latest<TForm11>();
        QVERIFY(laser && laser->isVisible());
        laser->RadEdit->setText("2.5"); // rounds to 2
        laser->StepEdit->setText("5");
        dialogs_->cancel(); // no output name: nothing happens, the window stays
        laser->DoneButton->click();
        QVERIFY(laser->isVisible());
        dialogs_->answer(folder_.filePath("hand"));
        laser->DoneButton->click();
        QVERIFY(!laser->isVisible());
        const std::string log = core::readWholeFile(folder_.filePath("hand.txt").toStdString());
        QVERIFY(log.find("Rad=2; Position=0; Step=5\r\n10 files\r\n") != std::string::npos);
        QVERIFY(QFile::exists(folder_.filePath("hand.bmp")));
        QVERIFY(!QFile::exists(folder_.filePath("Conv0.txt"))); // "Save conv." not ticked
        QVERIFY(s.context.windows.latest<TForm15>() != nullptr);
        QCOMPARE(s.context.windows.latest<TForm15>()->Series1.count(), 10u * 6u); // K = Trunc(27/5) = 5
    }

    void screenshots() {
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (shots.isEmpty()) QSKIP("set ZENDRAL_SHOTS_DIR to save pictures of the windows");
        Started s(folder_.path(), 32, 283); // frames of the default grid's size
        TForm8* w = s.withBaseline(*dialogs_);
        w->move(0, 0);
        for (int press = 0; press < 3; ++press)
            w->roty->click(+1);
        w->Edit1->setText("9");
        w->ShowButtonClick();
        QTest::qWait(200);
        w->grab().save(shots + "/3d-show.png");
        w->chopClick();
        QTest::qWait(200);
        w->grab().save(shots + "/3d-chop.png");
        w->ListBox1->setCurrentRow(0);
        w->ListBox1Click();
        w->Edit1->setText("5");
        w->ShowButtonClick(); // the animation draws what the last view drew: rings
        w->playClick();
        QTest::qWait(300);
        w->grab().save(shots + "/3d-rings.png");
        w->StopClick();
    }
};

QTEST_MAIN(ThreeDWindowTest)
#include "ThreeDWindowTest.moc"
