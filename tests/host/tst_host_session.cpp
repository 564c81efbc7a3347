// One application per session, seen from outside: the program is started as a launcher or a
// terminal starts it, and ended as the session or a terminal ends it. A later start hands its
// launch to the running one, which brings its window forward and ends the launch's feedback;
// a running one that does not answer does not swallow later starts; a signal to end leaves
// nothing behind.
#include "launch_activation.h"
#include "single_instance.h"

#include "support/channel_test_helpers.h"
#include "support/scratch_home.h"
#include "support/traces_on.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/statvfs.h>
#include <unistd.h>

using velmora::testing::kWaitTimeoutMs;
using velmora::testing::waitUntil;

namespace {

// The bytes free for the user on the file system of `path`, as the kernel reads that path (a
// path through another process's root is on that process's mounts); -1 when unknown.
qint64 freeBytes(const QString &path)
{
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// A velmora process of the test, with everything it printed so far.
class Velmora {
public:
    // `program` runs velmora itself in the end (exec), keeping its process.
    explicit Velmora(const QProcessEnvironment &env, const QStringList &arguments = {},
                     const QString &program = QStringLiteral(VELMORA_BIN))
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
    }
    ~Velmora()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid(), SIGCONT);
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    // Whether it says `text` before it ends.
    bool says(const QString &text)
    {
        waitUntil([&] {
            m_process.waitForReadyRead(20);
            return output().contains(text) || m_process.state() == QProcess::NotRunning;
        });
        return output().contains(text);
    }
    bool ends() { return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }); }

    // What it printed, and how it ended if it has.
    QString report()
    {
        QString how;
        if (m_process.state() == QProcess::NotRunning) {
            how = m_process.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("\n(ended by signal %1)").arg(m_process.exitCode())
                : QStringLiteral("\n(exited with %1)").arg(m_process.exitCode());
        }
        return output() + how;
    }

private:
    QProcess m_process;
    QString m_output;
};

const QString kShown = QStringLiteral("[Main] initialRoute=");

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A virtual X server of the test's own, on a display it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x1024x24")});
        QByteArray number;
        waitUntil([&] {
            m_server.waitForReadyRead(20);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        });
        if (number.trimmed().isEmpty())
            return;
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Listens on a display's root window, as a desktop's launch feedback does, for the startup
// notification messages and the activation requests that clients send there.
class RootListener {
public:
    explicit RootListener(const QString &display)
    {
        m_connection = xcb_connect(display.toLatin1().constData(), &m_screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_begin = atom("_NET_STARTUP_INFO_BEGIN");
        m_more = atom("_NET_STARTUP_INFO");
        m_active = atom("_NET_ACTIVE_WINDOW");
        xcb_flush(m_connection);
    }
    ~RootListener() { xcb_disconnect(m_connection); }

    bool isValid() const { return m_root != 0; }

    // Reads what arrived; every complete startup message so far, in order.
    QList<QByteArray> startupMessages()
    {
        read();
        return m_messages;
    }
    // The time stamps of the activation requests so far.
    QList<quint32> activationTimes()
    {
        read();
        return m_activations;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
                                            nullptr);
        const xcb_atom_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    }
    void read()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == m_begin || message->type == m_more) {
                    QByteArray &pending = m_pending[message->window];
                    if (message->type == m_begin)
                        pending.clear();
                    const char *data = reinterpret_cast<const char *>(message->data.data8);
                    const qsizetype length = qstrnlen(data, 20);
                    pending.append(data, length);
                    if (length < 20) {
                        m_messages.append(pending);
                        m_pending.remove(message->window);
                    }
                } else if (message->type == m_active) {
                    m_activations.append(message->data.data32[1]);
                }
            }
            std::free(event);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = 0;
    xcb_atom_t m_begin = 0, m_more = 0, m_active = 0;
    QHash<xcb_window_t, QByteArray> m_pending;
    QList<QByteArray> m_messages;
    QList<quint32> m_activations;
};

}  // namespace

class TestHostSession : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<velmora::testing::ScratchHome> m_home;

    // The program's environment: a home, runtime and temporary folder of this test's own, and
    // the start-up lines the tests wait for switched on.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = m_home->environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), velmora::testing::tracesOnRules());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("TMPDIR"), tmp());
        for (const char *name : {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"})
            env.remove(QString::fromLatin1(name));
        return env;
    }
    QString runtime() const { return m_home->path(QStringLiteral("runtime")); }
    QString tmp() const { return m_home->path(QStringLiteral("tmp")); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<velmora::testing::ScratchHome>();
        QVERIFY(m_home->isValid());
        QVERIFY(QDir().mkpath(tmp()));
    }

    void cleanup() { m_home.reset(); }

    void startupIds_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<uint>("time");
        QTest::addColumn<QByteArray>("remove");
        QTest::newRow("launcher's usual id") << QByteArray("gnome-shell/Velmora/1234-0-host_TIME58213") << 58213u
                                             << QByteArray("remove: ID=gnome-shell/Velmora/1234-0-host_TIME58213");
        QTest::newRow("no time") << QByteArray("launch-7") << 0u << QByteArray("remove: ID=launch-7");
        QTest::newRow("time not at the end") << QByteArray("a_TIME12b") << 0u << QByteArray("remove: ID=a_TIME12b");
        QTest::newRow("blank and quote, quoted") << QByteArray("my \"launch\\1_TIME9") << 9u
                                                 << QByteArray("remove: ID=\"my \\\"launch\\\\1_TIME9\"");
    }
    void startupIds()
    {
        QFETCH(QByteArray, id);
        QFETCH(uint, time);
        QFETCH(QByteArray, remove);
        QCOMPARE(startupIdTimestamp(id), quint32(time));
        QCOMPARE(startupRemoveMessage(id), remove);
    }

    // The session ending (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) end the
    // program as closing its window does: it exits normally and leaves neither its lock and
    // socket nor anything in the temporary folder, and the next start runs at once.
    void signalsEndAsClosingTheWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsEndAsClosingTheWindow()
    {
        QFETCH(int, signal);
        {
            Velmora running(environment());
            QVERIFY2(running.says(kShown), qPrintable(running.output()));
            QVERIFY(QFileInfo::exists(runtime() + QStringLiteral("/velmora.lock")));
            QVERIFY(QFileInfo::exists(runtime() + QStringLiteral("/velmora.socket")));
            // Nothing is made in the temporary folder before a picture is chosen.
            QCOMPARE(entries(tmp()), QStringList());

            ::kill(running.pid(), signal);
            QVERIFY2(running.ends(), qPrintable(running.output()));
            QCOMPARE(running.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(running.process().exitCode(), 0);
            QVERIFY2(running.output().contains(QStringLiteral("[Host] ending on signal")), qPrintable(running.output()));
        }
        QCOMPARE(entries(runtime()).filter(QStringLiteral("velmora")), QStringList());
        QCOMPARE(entries(tmp()), QStringList());

        Velmora next(environment());
        QVERIFY2(next.says(kShown), qPrintable(next.output()));
    }

    // A signal to end is not the last word when the shut-down it began does not finish (here
    // an application whose own never does): a second signal to end, of the same kind or not
    // (the session's TERM, then the user's Ctrl+C), ends the program at once, by that signal,
    // where only a kill the user has to look up would have. The next start then runs as usual.
    void secondSignalEndsASlowShutDownAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
        QTest::newRow("SIGINT twice") << int(SIGINT) << int(SIGINT);
        QTest::newRow("SIGHUP twice") << int(SIGHUP) << int(SIGHUP);
        QTest::newRow("SIGTERM, then SIGINT") << int(SIGTERM) << int(SIGINT);
        QTest::newRow("SIGINT, then SIGTERM") << int(SIGINT) << int(SIGTERM);
        QTest::newRow("SIGHUP, then SIGINT") << int(SIGHUP) << int(SIGINT);
    }
    void secondSignalEndsASlowShutDownAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        {
            QProcessEnvironment env = environment();
            env.insert(QStringLiteral("VELMORA_APP_LIBRARY"), QStringLiteral(SLOW_SHUTDOWN_APP));
            Velmora running(env);
            QVERIFY2(running.says(QStringLiteral("[Stub] running")), qPrintable(running.output()));
            ::kill(running.pid(), first);
            QVERIFY2(running.says(QStringLiteral("[Stub] shutting down")), qPrintable(running.output()));
            QCOMPARE(running.process().state(), QProcess::Running);

            ::kill(running.pid(), second);
            QVERIFY2(running.ends(), qPrintable(running.output()));
            QCOMPARE(running.process().exitStatus(), QProcess::CrashExit);
            QCOMPARE(running.process().exitCode(), second);
        }
        Velmora next(environment());
        QVERIFY2(next.says(kShown), qPrintable(next.output()));
    }

    // The driver keeps the shaders it compiles in the cache folder, and that disk may be full
    // at start or be filled by another program (a download, a build) while the program runs:
    // neither may kill the program as it draws a screen for the first time, and with room at
    // start the driver's cache is used (a later start draws without compiling). Whatever the
    // program sets for the driver, a program it launches (a browser) gets the user's
    // environment. The program runs on a virtual X server, drawn with OpenGL, with its cache
    // folder on a small file system of its own (a private mount), filled before the program
    // starts or once its first screen is drawn; the program then shows the main shell and
    // each of its tabs, opens a link, and ends as usual.
    void cacheDiskFilledKillsNoScreen_data()
    {
        QTest::addColumn<bool>("fullAtStart");
        QTest::newRow("room at start, filled after the first screen") << false;
        QTest::newRow("full at start") << true;
    }
    void cacheDiskFilledKillsNoScreen()
    {
        QFETCH(bool, fullAtStart);
        QStringList privateMount{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
        if (::geteuid() != 0)
            privateMount << QStringLiteral("--map-root-user");
        if (QProcess::execute(QStringLiteral("unshare"), privateMount + QStringList{QStringLiteral("true")}) != 0)
            QSKIP("this system makes no private mounts (unshare), which the test needs for a small file system");
        VirtualDisplay display;
        QVERIFY2(!display.name().isEmpty(), "Xvfb did not start: run scripts/setup");

        // The browser: writes the environment it was started with.
        const QString launched = tmp() + QStringLiteral("/launched.env");
        const QString bin = m_home->path(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        {
            QFile browser(bin + QStringLiteral("/xdg-open"));
            QVERIFY(browser.open(QIODevice::WriteOnly));
            browser.write("#!/bin/sh\nenv > \"$0.part\" && mv \"$0.part\" \"" + QFile::encodeName(launched) + "\"\n");
            browser.close();
            QVERIFY(browser.setPermissions(browser.permissions() | QFileDevice::ExeOwner));
        }

        const QString cache = m_home->path(QStringLiteral("cache"));
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The driver's caches as the program sets them, whatever the test's environment says.
        for (const QString &name : env.keys()) {
            if (name.startsWith(QLatin1String("MESA_")))
                env.remove(name);
        }
        env.insert(QStringLiteral("VELMORA_APP_LIBRARY"), QStringLiteral(SCREENS_APP_SHIM));
        env.insert(QStringLiteral("VELMORA_TEST_REAL_APP_LIBRARY"), QStringLiteral(VELMORA_APP_LIB));
        // In a sanitized build: the OpenGL driver this test alone draws with is unloaded before
        // the leak check, so the leak checker cannot name (nor be told to pass over) what it
        // leaves; the other tests check the program's own leaks.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        // 200 MB: room enough at start for anything the program might ask of the disk then.
        const QString mountAndRun = fullAtStart
            ? QStringLiteral("mount -t tmpfs -o size=200m velmora-test-cache \"$1\" || exit 1; "
                             "cat /dev/zero > \"$1/filler\" 2>/dev/null; shift; exec \"$@\"")
            : QStringLiteral("mount -t tmpfs -o size=200m velmora-test-cache \"$1\" && shift && exec \"$@\"");
        Velmora running(env,
                        privateMount + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), mountAndRun,
                                                   QStringLiteral("sh"), cache, QStringLiteral(VELMORA_BIN)},
                        QStringLiteral("unshare"));
        QVERIFY2(running.says(QStringLiteral("[Shim] shown first")), qPrintable(running.output()));

        // The cache folder as the program sees it, through its own mounts.
        const QString seen = QStringLiteral("/proc/%1/root%2").arg(running.pid()).arg(cache);
        if (!fullAtStart) {
            QVERIFY2(freeBytes(seen) > 150 * 1024 * 1024, qPrintable(seen));
            // The first screen's shaders are kept.
            QStringList kept;
            for (QDirIterator it(seen + QStringLiteral("/mesa_shader_cache"), QDir::Files, QDirIterator::Subdirectories);
                 it.hasNext();) {
                if (it.next() != seen + QStringLiteral("/mesa_shader_cache/index"))
                    kept << it.filePath();
            }
            QVERIFY2(!kept.isEmpty(), "the driver keeps no shaders");
            QFile filler(seen + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(1024 * 1024, '\0');
            while (filler.write(block) == block.size()) {
            }
        }
        QCOMPARE(freeBytes(seen), qint64(0));

        for (const char *screen : {"main", "tab 1", "tab 2", "tab 3", "tab 4"}) {
            running.process().write(QByteArray(screen) + '\n');
            QVERIFY2(running.says(QStringLiteral("[Shim] shown ") + QLatin1String(screen)), qPrintable(running.report()));
        }

        running.process().write("open https://example.invalid/\n");
        QVERIFY2(running.says(QStringLiteral("[Shim] opened")), qPrintable(running.report()));
        QVERIFY(waitUntil([&] { return QFile::exists(launched); }));
        QFile launchedEnv(launched);
        QVERIFY(launchedEnv.open(QIODevice::ReadOnly));
        QStringList driverSettings;
        for (const QByteArray &line : launchedEnv.readAll().split('\n')) {
            if (line.startsWith("MESA_"))
                driverSettings << QString::fromUtf8(line);
        }
        QVERIFY2(driverSettings.isEmpty(), qPrintable(driverSettings.join(QLatin1Char(' '))));

        running.process().write("quit\n");
        QVERIFY2(running.ends(), qPrintable(running.report()));
        QCOMPARE(running.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.process().exitCode(), 0);
    }

    // A running instance that is stopped cannot answer: a later start says so, on the error
    // output and in a dialog, and does not end as if its window had been raised (here the
    // dialog is closed by a signal, as nothing can press its button).
    void stoppedRunningInstanceDoesNotSwallowLaterStarts()
    {
        Velmora first(environment());
        QVERIFY2(first.says(kShown), qPrintable(first.output()));
        ::kill(first.pid(), SIGSTOP);

        Velmora second(environment());
        QVERIFY2(second.says(QStringLiteral("but does not answer")), qPrintable(second.output()));
        QVERIFY2(second.output().contains(QString::number(first.pid())), qPrintable(second.output()));
        QVERIFY(!second.output().contains(kShown));
        ::kill(second.pid(), SIGTERM);  // closes the dialog
        QVERIFY2(second.ends(), qPrintable(second.output()));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 1);

        // Going on again, the first answers the next start.
        ::kill(first.pid(), SIGCONT);
        Velmora third(environment());
        QVERIFY2(third.ends(), qPrintable(third.output()));
        QCOMPARE(third.process().exitCode(), 0);
        QVERIFY2(third.output().contains(QStringLiteral("its window was raised")), qPrintable(third.output()));
    }

    // A running instance that is busy (still starting, or shutting down after its window
    // closed: its event loop does not turn, and it may not even listen) is waited for, not
    // reported as hung: a later start hands over its launch once it answers, or takes the
    // session itself once it has ended. The test holds the session in its place: its lock
    // and, where it listens, its socket.
    void busyRunningInstanceIsWaitedFor_data()
    {
        QTest::addColumn<bool>("listening");  // its socket takes connections, which it does not serve yet
        QTest::addColumn<bool>("answers");    // at last it answers, rather than ending
        QTest::newRow("starting, not listening yet, then ended") << false << false;
        QTest::newRow("listening but busy, then answers") << true << true;
        QTest::newRow("listening but shutting down, then ended") << true << false;
    }
    void busyRunningInstanceIsWaitedFor()
    {
        QFETCH(bool, listening);
        QFETCH(bool, answers);
        auto lock = std::make_unique<QLockFile>(runtime() + QStringLiteral("/velmora.lock"));
        QVERIFY(lock->tryLock(0));
        auto server = std::make_unique<QLocalServer>();
        if (listening)
            QVERIFY(server->listen(runtime() + QStringLiteral("/velmora.socket")));

        Velmora later(environment());
        QVERIFY2(later.says(QStringLiteral("is busy: waiting for it")), qPrintable(later.output()));
        QCOMPARE(later.process().state(), QProcess::Running);
        if (answers) {
            // Its event loop turns at last: the waiting request is read and answered.
            QVERIFY(waitUntil([&] { return server->hasPendingConnections(); }));
            QLocalSocket *socket = server->nextPendingConnection();
            QByteArray request;
            QVERIFY(waitUntil([&] {
                request += socket->readAll();
                return request.endsWith("\n\n");
            }));
            QVERIFY(request.startsWith("raise\n"));
            socket->write("raised\n");
            socket->flush();
            socket->disconnectFromServer();
            QVERIFY2(later.ends(), qPrintable(later.output()));
            QCOMPARE(later.process().exitCode(), 0);
            QVERIFY2(later.output().contains(QStringLiteral("its window was raised")), qPrintable(later.output()));
        } else {
            server.reset();
            lock.reset();
            QVERIFY2(later.says(kShown), qPrintable(later.output()));
            QCOMPARE(later.process().state(), QProcess::Running);
        }
        QVERIFY2(!later.output().contains(QStringLiteral("does not answer")), qPrintable(later.output()));
    }

    // A later start that waits for a busy running instance ends at once when the user asks it
    // to (Ctrl+C in the terminal, or the session ending), as a shell reports a program that
    // signal ended, rather than waiting on for the running one.
    void aWaitingStartEndsOnASignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("listening");
        QTest::newRow("Ctrl+C, the running one listening but busy") << int(SIGINT) << true;
        QTest::newRow("Ctrl+C, the running one not listening yet") << int(SIGINT) << false;
        QTest::newRow("SIGTERM, the running one listening but busy") << int(SIGTERM) << true;
    }
    void aWaitingStartEndsOnASignal()
    {
        QFETCH(int, signal);
        QFETCH(bool, listening);
        QLockFile lock(runtime() + QStringLiteral("/velmora.lock"));
        QVERIFY(lock.tryLock(0));
        QLocalServer server;
        if (listening)
            QVERIFY(server.listen(runtime() + QStringLiteral("/velmora.socket")));

        Velmora later(environment());
        QVERIFY2(later.says(QStringLiteral("is busy: waiting for it")), qPrintable(later.output()));
        ::kill(later.pid(), signal);
        // Well before the running one would be called hung.
        QVERIFY2(later.ends(), qPrintable(later.report()));
        QCOMPARE(later.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.process().exitCode(), 128 + signal);
        QVERIFY(!later.output().contains(kShown));
        QVERIFY(!later.output().contains(QStringLiteral("does not answer")));
    }

    // One that neither answers nor ends is reported at last, once the start's patience
    // (shortened here) has run out, whether it listens or not. The test process holds the
    // session, and does not serve its socket while the start waits.
    void hungRunningInstanceIsReportedAfterTheWait_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("not listening") << false;
        QTest::newRow("listening") << true;
    }
    void hungRunningInstanceIsReportedAfterTheWait()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, listening);
        const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime().toUtf8());
        const auto restore = qScopeGuard([previous] { qputenv("XDG_RUNTIME_DIR", previous); });
        QLockFile lock(SingleInstance::lockPath());
        QVERIFY(lock.tryLock(0));
        QLocalServer server;
        if (listening)
            QVERIFY(server.listen(SingleInstance::socketPath()));

        SingleInstance later;
        later.setPatience(1s);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(later.claim(), SingleInstance::Claim::RunningInstanceNotAnswering);
        QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(later.runningPid(), QCoreApplication::applicationPid());
    }

    // The launch's Wayland activation token reaches the running instance through its socket.
    void laterStartHandsOverItsActivationToken()
    {
        Velmora first(environment());
        QVERIFY2(first.says(kShown), qPrintable(first.output()));
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("token 1/2"));
        Velmora second(env);
        QVERIFY2(second.ends(), qPrintable(second.output()));
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(first.says(QStringLiteral("another start asked for the window: raised, with its activation token")),
                 qPrintable(first.output()));
    }

    // Launched from the application menu while it runs (X11): the later launch's startup id
    // goes to the running instance, which asks for activation at the launch's time and sends
    // the message that ends the launch's feedback, as the first launch's window did.
    void laterLaunchEndsItsLaunchFeedback()
    {
        VirtualDisplay display;
        QVERIFY2(!display.name().isEmpty(), "Xvfb did not start: run scripts/setup");
        RootListener root(display.name());
        QVERIFY(root.isValid());

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("menu/velmora/1-0-test_TIME1000"));
        Velmora first(env);
        QVERIFY2(first.says(kShown), qPrintable(first.output()));
        // The toolkit ends the first launch's feedback when the window shows.
        QVERIFY2(waitUntil([&] {
                     return root.startupMessages().contains("remove: ID=menu/velmora/1-0-test_TIME1000");
                 }),
                 qPrintable(first.output()));

        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("menu/velmora/2-0-test_TIME2000"));
        Velmora second(env);
        QVERIFY2(second.ends(), qPrintable(second.output()));
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY2(second.output().contains(QStringLiteral("its window was raised")), qPrintable(second.output()));
        QVERIFY2(waitUntil([&] {
                     return root.startupMessages().contains("remove: ID=menu/velmora/2-0-test_TIME2000");
                 }),
                 qPrintable(first.output() + QString::fromLatin1(root.startupMessages().join('\n'))));
        QVERIFY(root.activationTimes().contains(2000u));
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // A start as the desktop makes it writes nothing, as the session would keep it in the
    // user's journal: the program's own lines are off unless QT_LOGGING_RULES switches them on.
    // Switched on, the start-up and speech lines are all a start writes, and never the guest id.
    void aNormalStartWritesNothing()
    {
        VirtualDisplay display;
        QVERIFY2(!display.name().isEmpty(), "Xvfb did not start: run scripts/setup");
        RootListener root(display.name());
        QVERIFY(root.isValid());
        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("menu/velmora/quiet_TIME1"));
        {
            Velmora quiet(env);
            QVERIFY2(waitUntil([&] { return root.startupMessages().contains("remove: ID=menu/velmora/quiet_TIME1"); }),
                     qPrintable(quiet.output()));
            ::kill(quiet.pid(), SIGTERM);
            QVERIFY2(quiet.ends(), qPrintable(quiet.output()));
            QCOMPARE(quiet.process().exitCode(), 0);
            QCOMPARE(quiet.output(), QString());
        }

        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.startup.debug=true;velmora.tts.debug=true"));
        env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        Velmora traced(env);
        QVERIFY2(traced.says(QStringLiteral("[TTS] initialized")), qPrintable(traced.output()));
        ::kill(traced.pid(), SIGTERM);
        QVERIFY2(traced.ends(), qPrintable(traced.output()));
        const QStringList lines = traced.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.filter(QStringLiteral("[Main] guest id kept")).isEmpty());
        for (const QString &line : lines) {
            QVERIFY2(line.startsWith(QStringLiteral("velmora.startup: ")) || line.startsWith(QStringLiteral("velmora.tts: ")),
                     qPrintable(line));
        }
        static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
        QDirIterator files(m_home->path(QStringLiteral("config")), {QStringLiteral("preferences.ini")}, QDir::Files,
                           QDirIterator::Subdirectories);
        QVERIFY(files.hasNext());
        QFile preferences(files.next());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        const QString guestId = uuid.match(QString::fromUtf8(preferences.readAll())).captured();
        QVERIFY(!guestId.isEmpty());
        QVERIFY2(!traced.output().contains(guestId), qPrintable(traced.output()));
    }
};

QTEST_GUILESS_MAIN(TestHostSession)
#include "tst_host_session.moc"
