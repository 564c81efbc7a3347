// One application per session, seen from outside: the program is started as a launcher or a
// terminal starts it, and ended as the session or a terminal ends it. A later start hands its
// launch to the running one, which brings its window forward and ends the launch's feedback;
// a running one that does not answer does not swallow later starts; a signal to end leaves
// nothing behind.
#include "launch_activation.h"

#include "support/channel_test_helpers.h"
#include "support/scratch_home.h"
#include "support/traces_on.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <memory>

using velmora::testing::kWaitTimeoutMs;
using velmora::testing::waitUntil;

namespace {

// A velmora process of the test, with everything it printed so far.
class Velmora {
public:
    explicit Velmora(const QProcessEnvironment &env, const QStringList &arguments = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VELMORA_BIN), arguments);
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
    bool says(const QString &text)
    {
        return waitUntil([&] {
            m_process.waitForReadyRead(20);
            return output().contains(text);
        });
    }
    bool ends() { return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }); }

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
