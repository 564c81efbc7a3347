// The secure store against the desktop's keyring service when it does not simply answer: a
// keyring locked over the bus, whose unlock prompt the user answers late, cancels, or leaves
// open; and a keyring service that stops answering (stopped with SIGSTOP) while a job is on
// its way, and goes on later. The test runs its own bus and keyring (support/test_keyring.h)
// and plays the user at the keyring's prompt.

#include <QCborMap>
#include <QtTest>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "plugins/secure_storage/secure_storage_plugin.h"
#include "support/channel_test_helpers.h"
#include "support/test_keyring.h"

#include <memory>
#include <optional>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResult;
using velmora::secure_storage::KeychainBackend;
using velmora::secure_storage::KeychainJob;
using velmora::secure_storage::KeychainOutcome;
using velmora::testing::TestKeyring;
using velmora::testing::waitUntil;

namespace {

const QString kChannel = QStringLiteral("velmora/secure_storage");
const QString kKey = QStringLiteral("auth_api_token");

// The system keychain, with a hook before each job goes to it (the test stops the keyring
// service there, so the job is the one in flight when it stops answering).
class HookedKeychain : public KeychainBackend
{
public:
    std::unique_ptr<KeychainBackend> system = velmora::secure_storage::makeSystemKeychain();
    std::function<void(const KeychainJob &)> beforeRun;
    // Jobs handed to the keychain, and answers it gave them.
    int runs = 0;
    int answers = 0;

    void checkLocked(std::function<void(bool)> done) override { system->checkLocked(std::move(done)); }
    void unlock(std::function<void(bool)> done) override { system->unlock(std::move(done)); }
    void run(const KeychainJob &job, std::function<void(const KeychainOutcome &)> done) override
    {
        if (beforeRun)
            beforeRun(job);
        ++runs;
        system->run(job, [this, done = std::move(done)](const KeychainOutcome &outcome) {
            ++answers;
            done(outcome);
        });
    }
    void abandon() override { system->abandon(); }
};

}  // namespace

class TestSecureStorageKeyring : public QObject {
    Q_OBJECT

    std::unique_ptr<TestKeyring> m_keyring;
    BinaryMessenger m_messenger;
    HookedKeychain *m_keychain = nullptr;
    std::unique_ptr<SecureStoragePlugin> m_plugin;
    std::chrono::milliseconds m_jobLimit{};
    std::chrono::milliseconds m_promptLimit{};

    // Sends a call; every answer it gets lands in the list (a call is answered once).
    std::shared_ptr<QList<MethodResult>> send(const QString &method, const QString &value = {}, bool unlock = false)
    {
        auto answers = std::make_shared<QList<MethodResult>>();
        QCborMap args{{QStringLiteral("key"), kKey}};
        if (method == QLatin1String("write"))
            args.insert(QStringLiteral("value"), value);
        if (unlock)
            args.insert(QStringLiteral("unlock"), true);
        MethodChannel(&m_messenger, kChannel).invokeMethod(method, args, this, [answers](const MethodResult &r) {
            answers->append(r);
        });
        return answers;
    }
    static bool answered(const std::shared_ptr<QList<MethodResult>> &answers)
    {
        return waitUntil([&] { return !answers->isEmpty(); });
    }
    void store(const QString &value)
    {
        const auto written = send(QStringLiteral("write"), value);
        QVERIFY(answered(written));
        QVERIFY2(written->first().isSuccess(), qPrintable(written->first().errorMessage));
    }

private slots:
    void initTestCase()
    {
        if (!TestKeyring::available())
            QSKIP("needs dbus-daemon, gnome-keyring-daemon and the keyring's prompt library");
        m_keyring = std::make_unique<TestKeyring>();
        QVERIFY(m_keyring->start());
        m_jobLimit = SecureStoragePlugin::jobLimit();
        m_promptLimit = SecureStoragePlugin::promptLimit();
    }
    void init()
    {
        using namespace std::chrono_literals;
        SecureStoragePlugin::jobLimit() = 1500ms;
        auto keychain = std::make_unique<HookedKeychain>();
        m_keychain = keychain.get();
        m_plugin = std::make_unique<SecureStoragePlugin>(&m_messenger, nullptr, std::move(keychain));
        m_keyring->setAnswer(TestKeyring::Answer::Unlock);
    }
    void cleanup()
    {
        m_keyring->resume();
        m_keyring->answerPrompt(TestKeyring::Answer::Cancel);
        m_plugin.reset();
        SecureStoragePlugin::jobLimit() = m_jobLimit;
        SecureStoragePlugin::promptLimit() = m_promptLimit;
    }
    void cleanupTestCase() { m_keyring.reset(); }

    // The user takes longer over the unlock prompt than a job may take: the job that asked
    // waits for the prompt, not for the job limit, and gets the keyring's answer once the
    // password is typed.
    void aPromptAnsweredLateRunsItsJob()
    {
        store(QStringLiteral("tok-late"));
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::LeaveOpen);
        const int promptsBefore = m_keyring->prompts();

        const auto read = send(QStringLiteral("read"));
        QVERIFY(waitUntil([&] { return m_keyring->promptOpen(); }));
        // The user still reads the prompt, well past the job limit.
        velmora::testing::allowStrayEffects(int(3 * SecureStoragePlugin::jobLimit().count()));
        QVERIFY2(read->isEmpty(), qPrintable(read->isEmpty() ? QString() : read->first().errorMessage));

        QVERIFY(m_keyring->answerPrompt(TestKeyring::Answer::Unlock));
        QVERIFY(answered(read));
        QVERIFY2(read->first().isSuccess(), qPrintable(read->first().errorMessage));
        QCOMPARE(read->first().value.toString(), QStringLiteral("tok-late"));
        QVERIFY(!m_keyring->isLocked());
        QCOMPARE(m_keyring->prompts(), promptsBefore + 1);
    }

    // A cancelled prompt answers its job as locked; the calls that follow do not bring the
    // prompt back by themselves, but a call that the user asked for does, once.
    void aCancelledPromptComesBackOnlyWhenTheUserAsks()
    {
        store(QStringLiteral("tok-cancel"));
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::Cancel);
        const int promptsBefore = m_keyring->prompts();

        const auto first = send(QStringLiteral("write"), QStringLiteral("tok-2"), /*unlock=*/true);
        QVERIFY(answered(first));
        QCOMPARE(first->first().errorCode, QStringLiteral("locked"));
        const auto background = send(QStringLiteral("read"));
        QVERIFY(answered(background));
        QCOMPARE(background->first().errorCode, QStringLiteral("locked"));
        QCOMPARE(m_keyring->prompts(), promptsBefore + 1);

        m_keyring->setAnswer(TestKeyring::Answer::Unlock);
        const auto again = send(QStringLiteral("write"), QStringLiteral("tok-2"), /*unlock=*/true);
        QVERIFY(answered(again));
        QVERIFY2(again->first().isSuccess(), qPrintable(again->first().errorMessage));
        QCOMPARE(m_keyring->prompts(), promptsBefore + 2);
        const auto read = send(QStringLiteral("read"));
        QVERIFY(answered(read));
        QCOMPARE(read->first().value.toString(), QStringLiteral("tok-2"));
    }

    // A prompt left open past its own bound fails its job as locked; the prompt stays, and
    // the keyring service with it. A call the user asks for meanwhile waits on that prompt
    // (no second one), and the password typed there serves it.
    void aPromptLeftOpenFailsItsJobAtItsBound()
    {
        using namespace std::chrono_literals;
        SecureStoragePlugin::promptLimit() = 1s;
        store(QStringLiteral("tok-open"));
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::LeaveOpen);
        const int prompts = m_keyring->prompts();

        const auto read = send(QStringLiteral("read"));
        QVERIFY(waitUntil([&] { return m_keyring->promptOpen(); }));
        QVERIFY(answered(read));
        QCOMPARE(read->first().errorCode, QStringLiteral("locked"));
        QVERIFY(m_keyring->promptOpen());
        QVERIFY(m_keyring->isLocked());

        SecureStoragePlugin::promptLimit() = m_promptLimit;
        const auto asked = send(QStringLiteral("read"), QString(), /*unlock=*/true);
        velmora::testing::allowStrayEffects();
        QVERIFY(asked->isEmpty());
        QVERIFY(m_keyring->answerPrompt(TestKeyring::Answer::Unlock));
        QVERIFY(answered(asked));
        QCOMPARE(asked->first().value.toString(), QStringLiteral("tok-open"));
        QCOMPARE(m_keyring->prompts(), prompts + 1);
    }

    // The keyring service stops answering while a job is on its way: at the job limit the
    // job fails and the keychain library is told it finished, so the calls behind it are
    // answered at once instead of waiting; when the service goes on, the job's late answer
    // is dropped (every call is answered once), and the next call runs as usual.
    void aJobAbandonedWhileTheKeyringIsStopped()
    {
        store(QStringLiteral("tok-stopped"));
        const int runs = m_keychain->runs;
        const int answers = m_keychain->answers;
        m_keychain->beforeRun = [this](const KeychainJob &job) {
            if (job.kind == KeychainJob::Kind::Read)
                m_keyring->stop();
        };
        const auto stalled = send(QStringLiteral("read"));
        QVERIFY(answered(stalled));
        QCOMPARE(stalled->first().errorMessage, QStringLiteral("secure storage read failed: the keychain did not answer in time"));
        m_keychain->beforeRun = {};
        const auto behind = send(QStringLiteral("write"), QStringLiteral("tok-behind"));
        QVERIFY(answered(behind));
        QCOMPARE(behind->first().errorMessage, QStringLiteral("secure storage write failed: the keychain did not answer in time"));

        QCOMPARE(m_keychain->runs, runs + 1);  // the call behind it never reached the keychain
        m_keyring->resume();
        // The abandoned read's own answer comes now, and reaches no caller.
        QVERIFY(waitUntil([&] { return m_keychain->answers == answers + 1; }));
        const auto read = send(QStringLiteral("read"));
        QVERIFY(answered(read));
        QCOMPARE(read->first().value.toString(), QStringLiteral("tok-stopped"));
        const auto write = send(QStringLiteral("write"), QStringLiteral("tok-after"));
        QVERIFY(answered(write));
        QVERIFY(write->first().isSuccess());
        const auto readBack = send(QStringLiteral("read"));
        QVERIFY(answered(readBack));
        QCOMPARE(readBack->first().value.toString(), QStringLiteral("tok-after"));
        velmora::testing::allowStrayEffects();
        for (const auto &answers : {stalled, behind, read, write, readBack})
            QCOMPARE(answers->size(), 1);
    }

    // A desktop without a keyring service: every call fails as "unavailable", so the session
    // can say that the keyring is missing; once a service is there again, calls work.
    void withoutAKeyringServiceCallsSayUnavailable()
    {
        store(QStringLiteral("tok-away"));
        QVERIFY(m_keyring->endService());
        for (const QString &method : {QStringLiteral("read"), QStringLiteral("write")}) {
            const auto call = send(method, QStringLiteral("tok-2"));
            QVERIFY(answered(call));
            QCOMPARE(call->first().errorCode, QStringLiteral("unavailable"));
        }
        QVERIFY(m_keyring->restartService());
        const auto read = send(QStringLiteral("read"));
        QVERIFY(answered(read));
        QCOMPARE(read->first().value.toString(), QStringLiteral("tok-away"));
    }

    // The keyring service goes away while its unlock prompt is open (it crashed, the desktop
    // restarted it): that prompt never completes. The job that waited on it is answered at
    // once (the keyring it asked is gone), and the calls after it go to the service that now
    // answers, instead of each waiting out the prompt's bound behind the lost prompt.
    void aPromptLostWithItsKeyringHoldsNothing()
    {
        store(QStringLiteral("tok-lost"));
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::LeaveOpen);
        const auto read = send(QStringLiteral("read"));
        QVERIFY(waitUntil([&] { return m_keyring->promptOpen(); }));

        QVERIFY(m_keyring->restartService());
        QVERIFY(answered(read));
        const auto next = send(QStringLiteral("read"));
        QVERIFY(answered(next));
        QCOMPARE(next->first().value.toString(), QStringLiteral("tok-lost"));
    }
};

QTEST_MAIN(TestSecureStorageKeyring)
#include "tst_secure_storage_keyring.moc"
