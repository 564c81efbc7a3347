#include "app_delegate.h"
#include "application_main.h"
#include "command_line.h"
#include "main_window.h"

#include "engine/engine_view_controller.h"
#include "support/channel_test_helpers.h"
#include "support/traces_on.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <qt6keychain/keychain.h>

namespace {

// The service name every reader and writer of the secure store uses.
const QString kKeychainService = QStringLiteral("ir.velmora.app");

bool keychainWrite(const QString &key, const QString &value)
{
    QKeychain::WritePasswordJob job(kKeychainService);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(value);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

void keychainDelete(const QString &key)
{
    QKeychain::DeletePasswordJob job(kKeychainService);
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs velmora until `stopWhen` appears in its output (then ends it) or it exits.
RunResult runVelmora(const QProcessEnvironment &env, const QString &stopWhen,
                     int timeoutMs = velmora::testing::kWaitTimeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(VELMORA_BIN));
    RunResult result;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (process.waitForReadyRead(200))
            result.output += QString::fromUtf8(process.readAll());
        if (!stopWhen.isEmpty() && result.output.contains(stopWhen))
            break;
        if (process.state() == QProcess::NotRunning)
            break;
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        result.finished = true;
        result.exitCode = process.exitCode();
    }
    result.output += QString::fromUtf8(process.readAll());
    return result;
}

// The version as Persian text writes it, with Persian digits.
QString persianDigits(QString text)
{
    for (QChar &c : text) {
        if (c.isDigit())
            c = QChar(0x06F0 + c.digitValue());
    }
    return text;
}

// No display at all, where a window would stop the program, and the locale `lang`.
QProcessEnvironment withoutDisplay(const QString &lang)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LANG"), lang);
    return env;
}

// The program's start-up lines are what these tests wait for: they are switched on.
QProcessEnvironment offscreenEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), velmora::testing::tracesOnRules());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

}  // namespace

class TestHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qputenv("VELMORA_APP_LIBRARY", VELMORA_APP_LIB);
    }

    void registersEveryPluginOnceInOrderAfterInstall()
    {
        MainWindow window;
        auto *controller = window.viewController();
        QVERIFY(controller);
        QCOMPARE(window.centralWidget(), controller);
        const QStringList expected = {
            QStringLiteral("ConnectivityPlugin"),       QStringLiteral("FileChooserPlugin"),
            QStringLiteral("PushCorePlugin"),           QStringLiteral("PushMessagingPlugin"),
            QStringLiteral("LocalNotificationsPlugin"), QStringLiteral("SecureStoragePlugin"),
            QStringLiteral("TextToSpeechPlugin"),       QStringLiteral("AppInfoPlugin"),
            QStringLiteral("PathProviderPlugin"),       QStringLiteral("PhotoLibraryPlugin"),
            QStringLiteral("SharePlugin"),              QStringLiteral("PreferencesPlugin"),
            QStringLiteral("LinkOpenerPlugin"),         QStringLiteral("VideoPlayerPlugin"),
        };
        QCOMPARE(controller->registeredPlugins(), expected);
        QVERIFY(controller->allRegisteredAfterInstall());
    }

    // The interface file gives the size; the place is the window manager's: the window is
    // not marked as placed, so it does not open pinned at the screen's top-left corner.
    void keepsTheInterfaceFileSizeAndLeavesThePlace()
    {
        MainWindow window;
        const QSize fromInterfaceFile(480, 860);
        QCOMPARE(window.size(), fromInterfaceFile);
        QVERIFY(!window.testAttribute(Qt::WA_Moved));
        QCOMPARE(window.windowTitle(), QStringLiteral("Velmora"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, velmora::testing::kWaitTimeoutMs));
        QCOMPARE(window.size(), fromInterfaceFile);
        QVERIFY(!window.testAttribute(Qt::WA_Moved));
    }

    void applicationEntryRunsOnALaterTurn()
    {
        MainWindow window;
        QSignalSpy started(window.viewController(), &velmora::engine::EngineViewController::applicationStarted);
        QCOMPARE(started.count(), 0);  // not inside the constructor
        QVERIFY(started.wait(velmora::testing::kWaitTimeoutMs));
        QCOMPARE(started.first().first().toInt(), 0);
    }

    void closingTheLastWindowEndsTheLoop()
    {
        AppDelegate delegate;
        QVERIFY(delegate.applicationShouldTerminateAfterLastWindowClosed());
        QVERIFY(delegate.applicationSupportsSecureRestorableState());
        delegate.install();
        auto *window = new MainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QTimer::singleShot(300, window, &QWidget::close);
        // A safety net that goes with this test: left running, it would end the event loops
        // of the tests after it the moment they start.
        QTimer safetyNet;
        safetyNet.setSingleShot(true);
        QObject::connect(&safetyNet, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        safetyNet.start(velmora::testing::kWaitTimeoutMs);
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void missingLibraryEndsWithAClearMessage()
    {
        QProcessEnvironment env = offscreenEnvironment();
        env.insert(QStringLiteral("VELMORA_APP_LIBRARY"), QStringLiteral("/nonexistent/libApp.so"));
        const RunResult run = runVelmora(env, QString());
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.output.contains(QStringLiteral("application library was not found")),
                 qPrintable(run.output));
    }

    // --help and --version print in the language of the locale and end before any window
    // exists: the program runs with no display at all, where a window would stop it.
    void helpAndVersionPrintWithoutAWindow_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("expected");
        const QString version = QStringLiteral(VELMORA_APP_VERSION);
        QTest::newRow("version, English") << "--version" << "en_US.UTF-8"
                                          << QStringList{QStringLiteral("velmora ") + version + '\n'};
        QTest::newRow("version, Persian") << "-v" << "fa_IR.UTF-8"
                                          << QStringList{QStringLiteral("ولمورا نسخه ") + persianDigits(version) + '\n'};
        QTest::newRow("help, English")
            << "--help" << "C.UTF-8"
            << QStringList{QStringLiteral("Usage: "), QStringLiteral("Options:"),
                           QStringLiteral("-h, --help"), QStringLiteral("-v, --version"),
                           QStringLiteral("Shows the program's version.")};
        QTest::newRow("help, Persian")
            << "-h" << "fa_IR.UTF-8"
            << QStringList{QStringLiteral("گزینه‌ها:"), QStringLiteral("-v, --version"),
                           QStringLiteral("نسخهٔ برنامه را نشان می‌دهد."),
                           QStringLiteral("ولمورا، برنامهٔ رومیزی بازار آگهی‌ها")};
    }

    void helpAndVersionPrintWithoutAWindow()
    {
        QFETCH(QString, option);
        QFETCH(QString, lang);
        QFETCH(QStringList, expected);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay(lang));
        process.start(QStringLiteral(VELMORA_BIN), {option});
        QVERIFY(process.waitForFinished(velmora::testing::kWaitTimeoutMs));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 0, qPrintable(err));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        if (expected.size() == 1) {
            QCOMPARE(out, expected.first());
        } else {
            for (const QString &part : expected)
                QVERIFY2(out.contains(part), qPrintable(out));
        }
    }

    // An option neither the program nor the toolkit knows ends the program with a message and
    // a failing exit code, before any window or display connection exists.
    void unknownOptionsEndWithAMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::newRow("double dash") << QStringList{QStringLiteral("--bogus")} << "C.UTF-8"
                                     << QStringLiteral("velmora: unknown option --bogus");
        QTest::newRow("single dash") << QStringList{QStringLiteral("-bogus")} << "C.UTF-8"
                                     << QStringLiteral("velmora: unknown option -bogus");
        QTest::newRow("with a value") << QStringList{QStringLiteral("--bogus=1")} << "C.UTF-8"
                                      << QStringLiteral("velmora: unknown option --bogus");
        QTest::newRow("after a toolkit option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--versio")} << "C.UTF-8"
            << QStringLiteral("velmora: unknown option --versio");
        QTest::newRow("Persian") << QStringList{QStringLiteral("--bogus")} << "fa_IR.UTF-8"
                                 << QStringLiteral("گزینهٔ ناشناخته: --bogus");
    }
    void unknownOptionsEndWithAMessage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, lang);
        QFETCH(QString, message);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay(lang));
        process.start(QStringLiteral(VELMORA_BIN), arguments);
        QVERIFY(process.waitForFinished(velmora::testing::kWaitTimeoutMs));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(err.startsWith(message), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("velmora --help")), qPrintable(err));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // The toolkit's own options are its: none of them reads as --help or --version.
    void toolkitOptionsGoOnToTheWindow()
    {
        QByteArrayList arguments{"velmora", "-platform", "offscreen", "-reverse", "-stylesheet",
                                 "look.qss", "-qwindowtitle", "ولمورا"};
        QList<char *> argv;
        for (QByteArray &argument : arguments)
            argv.append(argument.data());
        QVERIFY(!handleCommandLine(int(argv.size()), argv.data()).has_value());
    }

    // A cache folder that cannot take files (here its parent is a file) leaves the program
    // without its caches on disk, and nothing else: the start goes on as usual.
    void unwritableCacheFolderDoesNotStopTheStart()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcessEnvironment env = offscreenEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), blocker.fileName() + QStringLiteral("/cache"));
        const RunResult run = runVelmora(env, QStringLiteral("[Main] initialRoute="));
        QVERIFY2(run.output.contains(QStringLiteral("[Main] initialRoute=")), qPrintable(run.output));

        // A usual start says nothing of the host's own.
        const RunResult usual = runVelmora(offscreenEnvironment(), QStringLiteral("[Main] initialRoute="));
        QVERIFY2(usual.output.contains(QStringLiteral("[Main] initialRoute=")), qPrintable(usual.output));
        QVERIFY2(!usual.output.contains(QStringLiteral("[Host]")), qPrintable(usual.output));
    }

    // The dialog of a later start that cannot hand over to the running one speaks the
    // application's language, its button too (the toolkit's own would read "OK"), and names
    // the process to end.
    void runningInstanceDialogSpeaksPersian()
    {
        const std::unique_ptr<QMessageBox> box = makeRunningInstanceDialog(QStringLiteral("4242"));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("باشه"));
        QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->buttons().first());
        QCOMPARE(box->text(), QStringLiteral("ولمورا هم‌اکنون باز است ولی پاسخ نمی‌دهد."));
        QVERIFY(box->informativeText().contains(QStringLiteral("4242")));
    }

    void startUpReadsTheStoredSessionThroughTheRealPlugins()
    {
        const QString key = QStringLiteral("auth_api_token");
        QVERIFY2(keychainWrite(key, QStringLiteral("host-test-token")), "keychain not available");
        const QString summary = QStringLiteral("[Main] initialRoute=");
        const RunResult present = runVelmora(offscreenEnvironment(), summary);
        keychainDelete(key);
        QVERIFY2(present.output.contains(QStringLiteral("[Main] initialRoute=/ | isLoggedIn=true")),
                 qPrintable(present.output));
        QVERIFY(!present.output.contains(QStringLiteral("host-test-token")));

        const RunResult absent = runVelmora(offscreenEnvironment(), summary);
        QVERIFY2(absent.output.contains(QStringLiteral("[Main] initialRoute=/ | isLoggedIn=false")),
                 qPrintable(absent.output));
    }

    // One application per user session: a second start asks the running one to raise its
    // window and ends at once; the first runs on. Once it has ended, a start runs again.
    void secondStartRaisesTheRunningWindowAndEnds()
    {
        QProcess first;
        first.setProcessEnvironment(offscreenEnvironment());
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(QStringLiteral(VELMORA_BIN));
        QString firstOutput;
        auto firstSays = [&](const QString &text) {
            return velmora::testing::waitUntil([&] {
                first.waitForReadyRead(50);
                firstOutput += QString::fromUtf8(first.readAll());
                return firstOutput.contains(text);
            });
        };
        QVERIFY2(firstSays(QStringLiteral("[Main] initialRoute=")), qPrintable(firstOutput));

        const RunResult second = runVelmora(offscreenEnvironment(), QString());
        QVERIFY2(second.finished, qPrintable(second.output));
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.output.contains(QStringLiteral("its window was raised")), qPrintable(second.output));
        QVERIFY(!second.output.contains(QStringLiteral("[Main] initialRoute=")));
        QVERIFY2(firstSays(QStringLiteral("another start asked for the window")), qPrintable(firstOutput));
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished());
        const RunResult after = runVelmora(offscreenEnvironment(), QStringLiteral("[Main] initialRoute="));
        QVERIFY2(after.output.contains(QStringLiteral("[Main] initialRoute=")), qPrintable(after.output));
    }
};

QTEST_MAIN(TestHost)
#include "tst_host.moc"
