// The program's main road: "Run" with "Auto" ticked goes from the simulation through the analysis and
// 3-D windows to the laser scan's files and bitmap.

#include "../support/HeldEvents.h"
#include "../support/ScriptedDialogs.h"
#include "../support/StartedProgram.h"

#include "app/StartUp.h"
#include "confocal/ui/LaserParametersWindow.h"
#include "confocal/ui/ThreeDWindow.h"
#include "core/TextFile.h"
#include "simulation/model/ParameterFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zendral;

// One test drives the whole chain with a single click on "Run"; every check after that click runs
// only once the click has returned.
class MainRoadTest : public QObject {
    Q_OBJECT

private slots:
    void autoRunFromRunToTheBitmap() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ScriptedDialogs dialogs;
        StartedProgram started;
        started.start(folder.path());
        shell::AppContext& context = started.context;
        simulation::MainWindow* main = started.program->mainWindow.get();

        // A small grid, loaded from a parameter file.
        simulation::SimulationParameters p;
        // Nt = 5 frames is where every count of five below comes from: frame files, "Conv" files,
        // data lines and 3-D series entries.
        p.Nr = 4;
        p.Nx = 110;
        p.Nt = 5;
        const QString parameters = folder.filePath("small.txt");
        simulation::saveParameterFile(parameters.toStdString(), p, '.');
        // The queued answer is taken by the file dialog that the load action opens.
        dialogs.answer(parameters);
        main->loadParametersAction->trigger();
        QCOMPARE(context.simulation.params.Nt, 5);

        main->autoBox->setChecked(true);
        // A zero-delay timer fires from the event loop that runs while "Run" waits on the laser
        // window; it then fills the scan fields and presses "Done".
        QTimer::singleShot(0, [&] {
            auto* laser = context.windows.latest<confocal::LaserParametersWindow>();
            QVERIFY(laser);
            laser->radiusEdit->setText("3");
            laser->positionEdit->setText("1");
            laser->stepEdit->setText("20");
            laser->doneButton->click();
        });
        // From the output name on, the whole chain holds the event loop.
        HeldEvents held;
        const QString base = folder.filePath("road");
        // The callback arms the event check the moment the output name is handed over, so only the
        // stretch after that point must hold events.
        dialogs.answer(base, [&] { held.arm(); });
        main->runButton->click();
        // Nothing held may have acted before the click returned.
        QVERIFY2(held.untouched(), qPrintable(held.state()));
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join(" | ")));

        const QDir dir(folder.path());
        QCOMPARE(dir.entryList({"Buffer_Ca*.txt"}, QDir::Files).size(), 5);
        QVERIFY(dir.exists("AutoReport.txt"));
        QCOMPARE(dir.entryList({"Conv*.txt"}, QDir::Files).size(), 5);
        const std::string log = core::readWholeFile((base + ".txt").toStdString());
        QVERIFY(log.rfind("#######Final result#######\r\n", 0) == 0);
        QVERIFY(log.find("Rad=3; Position=1; Step=20\r\n5 files\r\n") != std::string::npos);
        QVERIFY(log.find("#######Array#######") != std::string::npos);
        const std::string data = core::readWholeFile((base + "_OnlyData.txt").toStdString());
        // One line per frame.
        QCOMPARE(std::count(data.begin(), data.end(), '\n'), 5);
        // K = Trunc((219 - 6)/20) = 10: eleven values per line.
        const std::string first = data.substr(0, data.find("\r\n"));
        // Ten gaps separate eleven values, and each gap counts two spaces: 2 × 10.
        QCOMPARE(std::count(first.begin(), first.end(), ' '), 2 * 10);
        QImage bitmap(base + ".bmp");
        QVERIFY(!bitmap.isNull());
        // When the automatic run finishes, it clears both the "Auto" box and the flag.
        QVERIFY(!main->autoBox->isChecked());
        QVERIFY(!context.confocal.AutoRunFlag);
        QCOMPARE(context.windows.latest<confocal::ThreeDWindow>()->seriesList->count(), 5);
        // The held events must still act once the chain ends, not be dropped.
        QVERIFY2(held.actedAfterwards(), qPrintable(held.state()));
    }
};

QTEST_MAIN(MainRoadTest)
#include "MainRoadTest.moc"
