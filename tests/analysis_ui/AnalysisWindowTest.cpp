#include "../support/ScriptedDialogs.h"
#include "../support/StartedProgram.h"

#include "analysis/ui/AnalysisWindows.h"
#include "app/StartUp.h"
#include "charts/ChartEditor.h"
#include "core/TextFile.h"
#include "shell/ErrorHandler.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zendral;
using namespace zendral::analysis;

class AnalysisWindowTest : public QObject {
    Q_OBJECT

private:
    struct Started : StartedProgram {
        explicit Started(const QString& folder) { start(folder); }
        TForm1* analysis() {
            program->Form14->Graphic1->trigger();
            TForm1* window = context.windows.latest<TForm1>();
            if (!window) qFatal("no analysis window");
            return window;
        }
    };

    QTemporaryDir folder_;
    ScriptedDialogs* dialogs_ = nullptr;

    QString writeFile(const QString& name, const std::string& content) {
        const QString path = folder_.filePath(name);
        core::writeWholeFile(path.toStdString(), content, core::WriteErrors::Stream);
        return path;
    }
    static std::string frameFile() {
        std::string frame;
        for (int r = 0; r < 32; ++r) {
            for (int c = 0; c < 283; ++c)
                frame += std::to_string(r * 1000 + c) + "\t";
            frame += "\r\n";
        }
        return frame;
    }

private slots:
    void init() { dialogs_ = new ScriptedDialogs; }
    void cleanup() {
        delete dialogs_;
        dialogs_ = nullptr;
    }

    void opensAtFourFifthsOfTheScreen() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zendral -Analysis- "));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(w->size(), QSize(qRound(screen.width() * 0.8), qRound(screen.height() * 0.8)));
        QCOMPARE(w->PathEdit->text(), QStringLiteral("No opened file"));
        QVERIFY(!w->FileDrawButton->isEnabled() && !w->statbutton->isEnabled() &&
                !w->Clearbutton->isEnabled());
        s.analysis();
        QVERIFY(s.context.windows.latest<TForm1>() != w); // every click makes one more
    }

    void plotsAFrameFileAndClosesIt() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        const QString frame = writeFile("Buffer_Ca0.txt", frameFile());
        dialogs_->answer(frame);
        w->Openfile1->trigger();
        QCOMPARE(w->PathEdit->text(), frame);
        QVERIFY(w->FileDrawButton->isEnabled());
        w->FileDrawButton->click();
        QCOMPARE(w->Series1.count(), 9056u);
        QCOMPARE(w->Series1.NumXValues(), 283);
        QCOMPARE(w->Series1.NumZValues(), 32);
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Chart plotted"));
        QCOMPARE(w->TrackBar1->value(), 5);
        QCOMPARE(w->PercentEdit->text(), QStringLiteral("50%"));
        QCOMPARE(w->Chart1->chart3DPercent(), 50);
        QVERIFY(w->statbutton->isEnabled() && w->Clearbutton->isEnabled() &&
                w->clearpalettecheck->isEnabled());
        const MatrixFileSize size = w->file_size(frame);
        QCOMPARE(size.rows, 32);
        QCOMPARE(size.cols, 283);
        QCOMPARE(w->PathEdit->text(), QString());

        w->FileDrawButton->click(); // twice: every point twice
        QCOMPARE(w->Series1.count(), 2 * 9056u);

        w->clearpalettecheck->setChecked(true);
        w->Closefile1->trigger();
        QCOMPARE(w->Series1.count(), 0u);
        QVERIFY(w->Series1.palette().empty());
        QVERIFY(!w->FileDrawButton->isEnabled());
        QCOMPARE(w->PathEdit->text(), QStringLiteral("No opened file"));
        shell::guard(w, [w] { w->FileDrawButtonClick(); }); // the handler, the button being disabled: no file
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("File not found"));
    }

    void trackBarSetsTheDepth() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        w->TrackBar1->setValue(1);
        QCOMPARE(w->PercentEdit->text(), QStringLiteral("10%"));
        QCOMPARE(w->Chart1->chart3DPercent(), 10);
        QCOMPARE(w->TrackBar1->minimum(), 1);
        w->TrackBar1->setValue(10);
        QCOMPARE(w->PercentEdit->text(), QStringLiteral("100%"));
        QCOMPARE(w->PathEdit->text(), QStringLiteral("3D modified"));
    }

    void statisticsAndLocate() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        w->DrawButton->click();
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Test Function"));
        w->statbutton->click();
        auto* stats = s.context.windows.latest<TForm3>();
        QVERIFY(stats && stats->isVisible());
        QCOMPARE(stats->MaxEdit->text(), QStringLiteral("1000"));
        QCOMPARE(stats->MinEdit->text(), QStringLiteral("0"));
        QCOMPARE(stats->MedEdit->text(), QStringLiteral("250"));
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Statistics"));
        stats->locateeditX->setText("10");
        stats->locateeditY->setText("3");
        stats->locatebutton->click();
        QCOMPARE(stats->locateeditZ->text(), QStringLiteral("300"));
        stats->locateeditX->setText("11");
        stats->locatebutton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No value found at XZ: 12 4"));
        stats->locateeditX->setText("");
        stats->locatebutton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'' is not a valid integer value"));

        // The popup's "Statistics" acts on the newest analysis window, even on an empty surface.
        TForm1* second = s.analysis();
        w->Statistics1->trigger();
        QCOMPARE(s.context.windows.latest<TForm3>()->MedEdit->text(), QStringLiteral("NAN"));
        QCOMPARE(second->PathEdit->text(), QStringLiteral("Statistics"));
    }

    void typedXCutAndItsFile() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        w->DrawButton->click();
        w->Cutmenu->trigger();
        auto* menu = s.context.windows.latest<TForm5>();
        QVERIFY(menu && s.context.analysis.CutActive);
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Select cut limits"));
        w->Cutmenu->trigger(); // while the menu is open: no second one
        QCOMPARE(s.context.windows.latest<TForm5>(), menu);
        menu->Value1edit->setText("3");
        menu->VAlue2edit->setText("5");
        menu->XcutRadio->setChecked(true);
        menu->MagicButton->click();
        auto* cut = s.context.windows.latest<TForm4>();
        QVERIFY(cut && cut->isVisible());
        QCOMPARE(cut->Series1.NumXValues(), 3);
        QCOMPARE(cut->Series1.NumZValues(), 11);
        QVERIFY(!s.context.analysis.CutActive);
        QVERIFY(s.context.windows.latest<TForm5>() == nullptr);
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Your Cut,Thanks"));

        dialogs_->answer(folder_.filePath("cut"));
        cut->Button1->click();
        const std::string bytes = core::readWholeFile(folder_.filePath("cut.txt").toStdString());
        QCOMPARE(bytes.substr(0, 17), std::string("0  0  0\r\n30  40  "));
        QVERIFY(bytes.size() > 3 && bytes.substr(bytes.size() - 13) == "300  400  500");
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Saved at ") + folder_.filePath("cut.txt"));

        // A Y cut of one row: one line without line end.
        w->Cutmenu->trigger();
        menu = s.context.windows.latest<TForm5>();
        menu->Value1edit->setText("2");
        menu->VAlue2edit->setText("2");
        menu->YcutRadio->setChecked(true);
        menu->MagicButton->click();
        dialogs_->answer(folder_.filePath("row"));
        s.context.windows.latest<TForm4>()->Button1->click();
        QCOMPARE(core::readWholeFile(folder_.filePath("row.txt").toStdString()),
                 std::string("0  20  40  60  80  100  120  140  160  180  200"));

        // A bad limit: no window, cut mode stays on.
        w->Cutmenu->trigger();
        menu = s.context.windows.latest<TForm5>();
        TForm4* before = s.context.windows.latest<TForm4>();
        menu->Value1edit->setText("x");
        menu->MagicButton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("'x' is not a valid integer value"));
        QCOMPARE(s.context.windows.latest<TForm4>(), before);
        QVERIFY(s.context.analysis.CutActive);
        menu->close();
        QVERIFY(!s.context.analysis.CutActive);
    }

    void cutLimitsPickedWithTheMouse() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        w->DrawButton->click();
        w->Chart1ClickSeries(3, 0, 0); // not in cut mode: nothing
        QCOMPARE(w->Chart1->crossCount(), 0);
        w->Cutmenu->trigger();
        auto* menu = s.context.windows.latest<TForm5>();
        menu->XcutRadio->setChecked(true);
        w->Chart1ClickSeries(12.5, 0, 0);
        QCOMPARE(menu->Value1edit->text(), QStringLiteral("12"));
        QCOMPARE(w->PathEdit->text(), QStringLiteral("X1=12"));
        w->Chart1ClickSeries(12.9, 0, 0);
        QCOMPARE(menu->VAlue2edit->text(), QStringLiteral("12"));
        QCOMPARE(w->PathEdit->text(), QStringLiteral("X1=12 ,X2=12"));
        QCOMPARE(w->Chart1->crossCount(), 2);
        w->Chart1ClickSeries(2, 0, 0); // the third click wipes the two crosses first
        QCOMPARE(w->Chart1->crossCount(), 1);
        w->Chart1ClickSeries(4, 0, 0);
        QCOMPARE(w->Chart1->crossCount(), 2);

        // Y cut: the row whose value at the column lies around the picked level.
        menu->YcutRadio->setChecked(true);
        w->Chart1ClickSeries(5, 125, 0); // column 5 holds 50·row: rows 3 (150) and 2 (100) give 2.5, so 2
        QCOMPARE(menu->Value1edit->text(), QStringLiteral("2"));
        QCOMPARE(w->PathEdit->text(), QStringLiteral("Y1=2"));
        w->Chart1ClickSeries(5, 2000, 0); // above every row: the row below, 10
        QCOMPARE(menu->VAlue2edit->text(), QStringLiteral("10"));
        menu->MagicButton->click();
        QCOMPARE(s.context.windows.latest<TForm4>()->Series1.NumZValues(), 9);
    }

    void profilesDrawnSavedAndReopened() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        w->DrawButton->click();
        // "Profile" shows the profile window modally.
        QTimer::singleShot(0, [&] {
            auto* p = s.context.windows.latest<TForm6>();
            QVERIFY(p && p->isModal());
            p->close();
        });
        w->Profile1->trigger();
        auto* profile = s.context.windows.latest<TForm6>();
        QVERIFY(profile && !profile->isVisible());

        profile->Xvalue1edit->setText("0");
        profile->Xvalue2edit->setText("10");
        profile->Yvalueedit->setText("3");
        profile->xprofilecheck->setChecked(true);
        profile->drawprofilebutton->click();
        auto* chart = s.context.windows.latest<TForm7>();
        QVERIFY(chart && chart->isVisible());
        QCOMPARE(chart->Chart1->count(), 11);
        QCOMPARE(chart->Chart1->point(4), QPointF(4, 120));

        dialogs_->answer(folder_.filePath("x"));
        profile->saveprofilebutton->click();
        QCOMPARE(core::readWholeFile(folder_.filePath("x.txt").toStdString()),
                 std::string("0 30 60 90 120 150 180 210 240 270 300 "));
        dialogs_->answer(folder_.filePath("x.txt"));
        profile->openprofilebutton->click();
        QCOMPARE(profile->openededit->text(), folder_.filePath("x.txt"));
        profile->Drawopenedbutton->click();
        chart = s.context.windows.latest<TForm7>();
        QCOMPARE(chart->Chart1->count(), 11);
        QCOMPARE(chart->Chart1->point(10), QPointF(10, 300));

        // A Y profile from 5 to 7, saved and reopened, comes back at X 0, 1, 2.
        profile->Xvalue1edit->setText("5");
        profile->Xvalue2edit->setText("7");
        profile->yprofilecheck->setChecked(true);
        dialogs_->answer(folder_.filePath("y"));
        profile->saveprofilebutton->click();
        dialogs_->answer(folder_.filePath("y.txt"));
        profile->openprofilebutton->click();
        profile->Drawopenedbutton->click();
        chart = s.context.windows.latest<TForm7>();
        QCOMPARE(chart->Chart1->count(), 3);
        QCOMPARE(chart->Chart1->point(0), QPointF(0, 150));
        QCOMPARE(chart->Chart1->point(2), QPointF(2, 210));

        // A limit past the surface: the values before it are written, then the message.
        profile->Xvalue2edit->setText("12");
        dialogs_->answer(folder_.filePath("z"));
        profile->saveprofilebutton->click();
        QCOMPARE(dialogs_->lastMessage(), QStringLiteral("No value found at XZ: 4 12"));
        QCOMPARE(core::readWholeFile(folder_.filePath("z.txt").toStdString()),
                 std::string("150 180 210 240 270 300 "));
    }

    void chartEditorAndToolbar() {
        Started s(folder_.path());
        TForm1* w = s.analysis();
        w->DrawButton->click();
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
        w->Editchart1->trigger();
        const charts::ChartSettings settings = w->Chart1->settings();
        QCOMPARE(settings.title, QStringLiteral("Frame 7"));
        QCOMPARE(settings.paletteIndex, 1);
        QCOMPARE(w->Chart1->chart3DPercent(), 30);
        QCOMPARE(w->Series1.palette().front().rgb, 0x000000u); // grey scale from black

        // "Save" writes the chart's picture where the dialog says.
        dialogs_->answer(folder_.filePath("chart.png"));
        w->TeeCommander1->saveAction->trigger();
        QImage saved(folder_.filePath("chart.png"));
        QVERIFY(!saved.isNull());
        QVERIFY(saved.width() > 100);
    }

    void screenshots() {
        const QString shots = qEnvironmentVariable("ZENDRAL_SHOTS_DIR");
        if (shots.isEmpty()) QSKIP("set ZENDRAL_SHOTS_DIR to save pictures of the windows");
        Started s(folder_.path());
        TForm1* w = s.analysis();
        dialogs_->answer(writeFile("Buffer_Ca0.txt", frameFile()));
        w->Openfile1->trigger();
        w->FileDrawButton->click();
        w->DrawButton->click();
        w->Cutmenu->trigger();
        auto* menu = s.context.windows.latest<TForm5>();
        menu->Value1edit->setText("100");
        menu->VAlue2edit->setText("180");
        menu->XcutRadio->setChecked(true);
        menu->MagicButton->click();
        s.context.windows.latest<TForm4>()->move(700, 80);
        auto* profile = new TForm6(s.context, w);
        profile->Xvalue1edit->setText("0");
        profile->Xvalue2edit->setText("282");
        profile->Yvalueedit->setText("31");
        profile->xprofilecheck->setChecked(true);
        profile->drawprofilebutton->click();
        s.context.windows.latest<TForm7>()->move(60, 500);
        w->Chart1->chartImage().save(shots + "/surface.png");
        // Time to take a picture of the screen from outside.
        QTest::qWait(qEnvironmentVariableIntValue("ZENDRAL_SHOTS_WAIT"));
    }
};

QTEST_MAIN(AnalysisWindowTest)
#include "AnalysisWindowTest.moc"
