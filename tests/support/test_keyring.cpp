/*
 * Runs a real keyring service on a private session bus and answers its password prompts for the
 * test. start() launches the bus, points this process at it, registers the KeyringPrompter and
 * only then starts the service. lock(), unlock() and isLocked() talk to the service over D-Bus,
 * and its prompts come back to the prompter's slots through the event loop. The prompter's answer
 * setting decides whether a prompt is answered at once or waits for answerPrompt(). available()
 * must hold before start(), since the prompter calls library functions looked up at run time.
 */
#include "support/test_keyring.h"

#include "support/channel_test_helpers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QLibrary>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

#include <csignal>

namespace velmora::testing {

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCallbackInterface = QStringLiteral("org.gnome.keyring.internal.Prompter.Callback");

// The keyring's secret exchange (the prompt library's own), through which a prompter hands
// the typed password to the keyring service.
struct SecretExchange
{
    using New = void *(*)(const char *protocol);
    using Begin = char *(*)(void *exchange);
    using Receive = int (*)(void *exchange, const char *message);
    using Send = char *(*)(void *exchange, const char *secret, long length);
    using Free = void (*)(void *);

    // Loads the libraries at run time, so a machine without them gets null pointers and a false
    // isValid() instead of a test program that fails to start. The numbers are the versions in the
    // library file names, as in libglib-2.0.so.0.
    SecretExchange()
        : m_gcr(QStringLiteral("gcr-base-3"), 1), m_glib(QStringLiteral("glib-2.0"), 0),
          m_gobject(QStringLiteral("gobject-2.0"), 0)
    {
        make = reinterpret_cast<New>(m_gcr.resolve("gcr_secret_exchange_new"));
        begin = reinterpret_cast<Begin>(m_gcr.resolve("gcr_secret_exchange_begin"));
        receive = reinterpret_cast<Receive>(m_gcr.resolve("gcr_secret_exchange_receive"));
        send = reinterpret_cast<Send>(m_gcr.resolve("gcr_secret_exchange_send"));
        freeText = reinterpret_cast<Free>(m_glib.resolve("g_free"));
        unref = reinterpret_cast<Free>(m_gobject.resolve("g_object_unref"));
    }
    bool isValid() const { return make && begin && receive && send && freeText && unref; }
    // Takes over text the library allocated: it is copied first, then given back with g_free,
    // which accepts null.
    QString text(char *owned) const
    {
        const QString result = QString::fromUtf8(owned);
        freeText(owned);
        return result;
    }

    New make = nullptr;
    Begin begin = nullptr;
    Receive receive = nullptr;
    Send send = nullptr;
    Free freeText = nullptr;
    Free unref = nullptr;

private:
    QLibrary m_gcr;
    QLibrary m_glib;
    QLibrary m_gobject;
};

SecretExchange &secretExchange()
{
    static SecretExchange exchange;
    return exchange;
}

}  // namespace

// The system prompter as the keyring service calls it: it begins prompting, asks for the
// password through its callback object, and stops. The answer is the test's.
class KeyringPrompter : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")

public:
    explicit KeyringPrompter(const QDBusConnection &connection) : m_connection(connection) {}
    ~KeyringPrompter() override
    {
        if (m_exchange)
            secretExchange().unref(m_exchange);
    }

    TestKeyring::Answer answer = TestKeyring::Answer::Unlock;
    int prompts = 0;
    bool open = false;

    // Answers false when no prompt is open or when told to leave it open. A refusal sends "no"
    // with a null secret of length 0, still through the exchange.
    bool answerOpen(TestKeyring::Answer with)
    {
        if (!open || with == TestKeyring::Answer::LeaveOpen)
            return false;
        open = false;
        const bool unlock = with == TestKeyring::Answer::Unlock;
        const QByteArray password = TestKeyring::kPassword.toUtf8();
        ready(unlock ? QStringLiteral("yes") : QStringLiteral("no"),
              secretExchange().text(secretExchange().send(m_exchange, unlock ? password.constData() : nullptr,
                                                          unlock ? password.size() : 0)));
        return true;
    }

public Q_SLOTS:
    // The trailing QDBusMessage is not part of the D-Bus signature: Qt fills it with the call
    // itself, which gives the caller's bus name for the way back. Each beginning replaces the
    // previous exchange, and the first reply is empty, carrying only the opening message of the
    // new one.
    void BeginPrompting(const QDBusObjectPath &callback, const QDBusMessage &message)
    {
        m_caller = message.service();
        m_callback = callback.path();
        if (m_exchange)
            secretExchange().unref(m_exchange);
        m_exchange = secretExchange().make(nullptr);
        ready(QString(), secretExchange().text(secretExchange().begin(m_exchange)));
    }

    void PerformPrompt(const QDBusObjectPath &, const QString &, const QVariantMap &, const QString &exchange)
    {
        // The service's message has to be taken in before send() can encrypt a password for it.
        secretExchange().receive(m_exchange, exchange.toUtf8().constData());
        ++prompts;
        // Opened before the stored answer is tried: with Unlock it closes again within this call,
        // with LeaveOpen it stays open until answerPrompt() or StopPrompting().
        open = true;
        answerOpen(answer);
    }

    void StopPrompting(const QDBusObjectPath &)
    {
        open = false;
        const QDBusMessage done = QDBusMessage::createMethodCall(m_caller, m_callback, kCallbackInterface,
                                                                 QStringLiteral("PromptDone"));
        QTimer::singleShot(0, this, [this, done] { m_connection.asyncCall(done); });
    }

private:
    // The keyring takes the prompt's answer only after its own call has returned: it goes out
    // on a later turn, after the reply to the call that led to it.
    void ready(const QString &reply, const QString &exchange)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_caller, m_callback, kCallbackInterface,
                                                           QStringLiteral("PromptReady"));
        call << reply << QVariant::fromValue(QVariantMap()) << exchange;
        // The message is captured by value and the timer is bound to this object, so nothing is
        // sent once the prompter is gone.
        QTimer::singleShot(0, this, [this, call] { m_connection.asyncCall(call); });
    }

    QDBusConnection m_connection;
    QString m_caller;
    QString m_callback;
    void *m_exchange = nullptr;
};

const QString TestKeyring::kPassword = QStringLiteral("velmora-test");

TestKeyring::TestKeyring() = default;

TestKeyring::~TestKeyring()
{
    m_prompter.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("velmora-test-prompter"));
    // Wakes a service that stop() had frozen; the loop then ends the keyring before the bus it is
    // connected to.
    signal(SIGCONT);
    for (QProcess *process : {&m_keyring, &m_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

bool TestKeyring::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()
           && secretExchange().isValid();
}

bool TestKeyring::start()
{
    if (!m_home.isValid())
        return false;
    // A bus that starts nothing on demand: no desktop prompt turns up in place of the test's.
    const QString config = m_home.path(QStringLiteral("config")) + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_home.path(QStringLiteral("runtime")))
                   .toUtf8());
    file.close();

    m_bus.setProcessEnvironment(m_home.environment());
    // --nofork keeps the bus a direct child, so the destructor can end it; the address arrives on
    // its standard output.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted())
        return false;
    // Polls in steps of 50 ms. The wait also ends when the bus has died without printing a line;
    // m_address is then still empty, which counts as a failure.
    if (!waitUntil([this] {
            m_bus.waitForReadyRead(50);
            if (!m_bus.canReadLine())
                return m_bus.state() == QProcess::NotRunning;
            m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
            return true;
        })
        || m_address.isEmpty())
        return false;
    // Before anything in this process speaks to a session bus: everything reaches this one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    // The prompter is on the bus before the keyring can ask for it.
    QDBusConnection prompterBus = QDBusConnection::connectToBus(m_address, QStringLiteral("velmora-test-prompter"));
    m_prompter = std::make_unique<KeyringPrompter>(prompterBus);
    // The object is registered before the name, so whoever sees the name finds the slots ready to
    // answer.
    if (!prompterBus.registerObject(QStringLiteral("/org/gnome/keyring/Prompter"), m_prompter.get(),
                                    QDBusConnection::ExportAllSlots)
        || !prompterBus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")))
        return false;

    return startService();
}

// Starts the service on the running bus and finds its default collection. restartService() repeats
// this with the same bus, prompter and home folders. Fails when the service does not take its bus
// name in time or has no default collection.
bool TestKeyring::startService()
{
    QProcessEnvironment env = m_home.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_keyring.setProcessEnvironment(env);
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted())
        return false;
    // The keyring's password, on its standard input; a non-empty one unlocks it.
    m_keyring.write(kPassword.toUtf8());
    // End of input marks the end of the password; without it the service would go on reading.
    m_keyring.closeWriteChannel();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!waitUntil([&] { return bus.interface()->isServiceRegistered(kSecrets).value(); }))
        return false;
    QDBusMessage alias = QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface,
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    // An error reply holds no object path and leaves this empty; the service answers "/" when the
    // alias names nothing. Both count as failure.
    m_collection = bus.call(alias).arguments().value(0).value<QDBusObjectPath>().path();
    return !m_collection.isEmpty() && m_collection != QLatin1String("/");
}

// Ends the service and waits for the bus to drop its name as well; otherwise a following
// startService() could take the old registration for the new service.
bool TestKeyring::endService()
{
    signal(SIGCONT);
    if (m_keyring.state() == QProcess::NotRunning)
        return true;
    m_keyring.kill();
    if (!m_keyring.waitForFinished())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    return waitUntil([&] { return !bus.interface()->isServiceRegistered(kSecrets).value(); });
}

bool TestKeyring::restartService()
{
    return endService() && startService();
}

void TestKeyring::setAnswer(Answer answer)
{
    // Needs start() to have made the prompter. A prompt that is already open keeps waiting;
    // answerPrompt() is for that one.
    m_prompter->answer = answer;
}

bool TestKeyring::answerPrompt(Answer answer)
{
    return m_prompter->answerOpen(answer);
}

// Counts prompts as they open, answered or not, including those unlock() brings up; 0 before
// start().
int TestKeyring::prompts() const
{
    return m_prompter ? m_prompter->prompts : 0;
}

bool TestKeyring::promptOpen() const
{
    return m_prompter && m_prompter->open;
}

bool TestKeyring::lock()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface, QStringLiteral("Lock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(m_collection)});
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call);
    // The lock is confirmed by asking for the state, since a reply alone does not say that this
    // collection was locked.
    return answer.type() == QDBusMessage::ReplyMessage && isLocked();
}

bool TestKeyring::unlock()
{
    if (!isLocked())
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, kSecretsPath, kServiceInterface, QStringLiteral("Unlock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(m_collection)});
    // The reply holds the collections unlocked at once and then a prompt path; "/" there means no
    // prompt is needed.
    const QString prompt = bus.call(call).arguments().value(1).value<QDBusObjectPath>().path();
    if (prompt.isEmpty() || prompt == QLatin1String("/"))
        return !isLocked();
    // What setAnswer() chose is put aside for this prompt and restored even when the wait fails,
    // so a test that refuses prompts can still unlock here.
    const Answer before = m_prompter->answer;
    m_prompter->answer = Answer::Unlock;
    QDBusMessage show = QDBusMessage::createMethodCall(kSecrets, prompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                                                       QStringLiteral("Prompt"));
    show << QString();
    bus.call(show);
    // The Prompt call only sets the prompting going; the password travels afterwards through the
    // prompter's slots, so the state is polled until it changes.
    const bool unlocked = waitUntil([this] { return !isLocked(); });
    m_prompter->answer = before;
    return unlocked;
}

bool TestKeyring::isLocked()
{
    QDBusMessage get = QDBusMessage::createMethodCall(kSecrets, m_collection, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage answer = QDBusConnection::sessionBus().call(get);
    // Get wraps the value in a D-Bus variant, hence the two steps; an error reply has none and
    // reads as false.
    return answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

void TestKeyring::stop()
{
    // The frozen service keeps its bus name but answers nothing, so calls to it wait for resume()
    // or for their own time-out.
    signal(SIGSTOP);
}

void TestKeyring::resume()
{
    signal(SIGCONT);
}

void TestKeyring::signal(int number)
{
    // Only the keyring service: a process id of 0 would be this process's whole group.
    const qint64 pid = m_keyring.processId();
    if (m_keyring.state() == QProcess::Running && pid > 0)
        ::kill(pid_t(pid), number);
}

}  // namespace velmora::testing

#include "test_keyring.moc"
