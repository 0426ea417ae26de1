// The program's start-up as main() makes it, on whatever platform the environment and the arguments it
// is started with lead to: it checks that the platform is the one ZENDRAL_EXPECTED_PLATFORM names, that
// the main window reaches the screen, and that the log says what the program lacks there exactly once,
// and only away from X11. Started by the Wayland session test, once per environment.
#include "../support/StartedProgram.h"

#include "app/Platform.h"
#include "simulation/ui/MainWindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class PlatformProbe : public QObject {
    Q_OBJECT
private slots:
    void startsAndSaysWhatThePlatformLacks() {
        QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("ZENDRAL_EXPECTED_PLATFORM"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        StartedProgram started;
        started.start(folder.path());
        zendral::simulation::MainWindow* main = started.program->mainWindow.get();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        const QString log = main->logView->toPlainText();
        const QString platform = QGuiApplication::platformName();
        const QString said = QStringLiteral("Zendral runs on the \"%1\" platform, not on X11.").arg(platform);
        QCOMPARE(log.count(said), platform == QLatin1String("xcb") ? 0 : 1);
        if (platform != QLatin1String("xcb")) {
            // What it lacks, each named.
            for (const char* lacked : {"progress windows", "input given during a computation",
                                       "owned windows kept above their owners", "border icons"})
                QVERIFY2(log.contains(QLatin1String(lacked)), lacked);
        }
    }
};

int main(int argc, char** argv) {
    zendral::app::ApplicationArguments arguments(argc, argv);
    QApplication application(arguments.count(), arguments.values());
    PlatformProbe probe;
    return QTest::qExec(&probe, arguments.count(), arguments.values());
}

#include "PlatformProbe.moc"
