// The secure store when the keyring service restarts under a running application (a crash of
// the service, a new desktop login): the next call must reach the new service instead of
// failing until the application restarts. The test runs its own session bus and keyring, so
// stopping the service touches nothing else.

#include <QCborMap>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "plugins/secure_storage/secure_storage_plugin.h"
#include "support/channel_test_helpers.h"
#include "support/scratch_home.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodResult;
using velmora::testing::callAndWait;
using velmora::testing::waitUntil;

namespace {

const QString kChannel = QStringLiteral("velmora/secure_storage");
const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");
const QString kKey = QStringLiteral("auth_api_token");

}  // namespace

// Runs a private bus daemon and a keyring daemon as child processes, with the plug-in in this
// process talking to them. Setup order matters: the bus must print its address before the keyring
// can join it, and the keyring must be registered before the plug-in gets its first call.
// startKeyring() serves both the first start and the restart.
class TestSecureStorageReconnect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void callsReachARestartedKeyringService();

private:
    MethodResult call(const QString &method, const QCborMap &args)
    {
        return callAndWait(&m_messenger, kChannel, method, args);
    }
    QProcessEnvironment environment() const;
    bool startKeyring();
    bool keyringOnTheBus();

    // Declared before the processes and so destroyed after them: the daemons' home outlives both.
    velmora::testing::ScratchHome m_home;
    QProcess m_bus;
    QProcess m_keyring;
    // Empty until the bus daemon has printed its address. environment() therefore adds the address
    // for the keyring but not for the bus itself.
    QString m_address;
    BinaryMessenger m_messenger;
};

QProcessEnvironment TestSecureStorageReconnect::environment() const
{
    QProcessEnvironment env = m_home.environment();
    if (!m_address.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return env;
}

bool TestSecureStorageReconnect::keyringOnTheBus()
{
    // A named connection of the test's own, separate from the default session bus connection. Qt
    // hands back the existing connection when the name is already in use, so polling does not open
    // a new one each time.
    QDBusConnection probe = QDBusConnection::connectToBus(m_address, QStringLiteral("velmora-probe"));
    return probe.isConnected() && probe.interface()->isServiceRegistered(kSecretsName).value();
}

bool TestSecureStorageReconnect::startKeyring()
{
    // The same QProcess is reused for the restart, so the previous daemon must have finished
    // before this is called; QProcess does not start while it is still running.
    m_keyring.setProcessEnvironment(environment());
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted())
        return false;
    // The keyring's password, on its standard input; a non-empty one unlocks it.
    m_keyring.write("velmora-test");
    // The daemon reads the password up to the end of its input, so the channel has to be closed
    // before it can go on.
    m_keyring.closeWriteChannel();
    // A started process is not yet a reachable service; only the registered name shows that calls
    // can be answered.
    return waitUntil([this] { return keyringOnTheBus(); });
}

void TestSecureStorageReconnect::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QSKIP("needs dbus-daemon and gnome-keyring-daemon");
    QVERIFY(m_home.isValid());

    m_bus.setProcessEnvironment(environment());
    // Without forking, the daemon stays the process that m_bus holds, so cleanup can kill it. The
    // address goes to descriptor 1, the standard output read below.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(waitUntil([this] {
        m_bus.waitForReadyRead(50);
        // Output may arrive in pieces. Until a full line is there the poll goes round again, so a
        // partial address is never taken.
        if (!m_bus.canReadLine())
            return false;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        return true;
    }));
    // Before anything in this process speaks to a session bus: the keychain reaches this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(startKeyring());
    new SecureStoragePlugin(&m_messenger, &m_messenger);
}

void TestSecureStorageReconnect::cleanupTestCase()
{
    for (QProcess *process : {&m_keyring, &m_bus}) {
        // Setup may have been skipped or have failed halfway, so either process may never have
        // started.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

void TestSecureStorageReconnect::callsReachARestartedKeyringService()
{
    const QCborMap keyArgs{{QStringLiteral("key"), kKey}};
    MethodResult written = call(QStringLiteral("write"),
                                {{QStringLiteral("key"), kKey}, {QStringLiteral("value"), QStringLiteral("tok-1")}});
    QCOMPARE(written.kind, MethodResult::Kind::Success);
    QCOMPARE(call(QStringLiteral("read"), keyArgs).value.toString(), QStringLiteral("tok-1"));

    // The service goes away and a new one takes its place on the same bus.
    m_keyring.kill();
    QVERIFY(m_keyring.waitForFinished());
    // The old name must be gone first. Otherwise the wait in startKeyring() could be met by the
    // dead daemon's registration and end before the new one is ready.
    QVERIFY(waitUntil([this] { return !keyringOnTheBus(); }));
    QVERIFY(startKeyring());

    // Sent once, with no retry: the very first call after the restart has to succeed. "tok-1" is
    // still there because the new daemon gets the same home and password.
    const MethodResult read = call(QStringLiteral("read"), keyArgs);
    QVERIFY2(read.kind == MethodResult::Kind::Success, qPrintable(read.errorMessage));
    QCOMPARE(read.value.toString(), QStringLiteral("tok-1"));
    // A different value from before, so the read after it cannot pass on the old "tok-1".
    written = call(QStringLiteral("write"),
                   {{QStringLiteral("key"), kKey}, {QStringLiteral("value"), QStringLiteral("tok-2")}});
    QCOMPARE(written.kind, MethodResult::Kind::Success);
    QCOMPARE(call(QStringLiteral("read"), keyArgs).value.toString(), QStringLiteral("tok-2"));
    QCOMPARE(call(QStringLiteral("delete"), keyArgs).kind, MethodResult::Kind::Success);
}

QTEST_MAIN(TestSecureStorageReconnect)
#include "tst_secure_storage_reconnect.moc"
