// The secure store's order of jobs when the keychain does not cooperate: a keychain that never
// answers a job (its password prompt left open, a service that hangs) holds no job behind it
// for longer than the job limit, and a locked keychain shows its unlock prompt at most once in
// a run. The keychain is an in-memory stand-in that can be silent, slow and locked.

#include <QCborMap>
#include <QTimer>
#include <QtTest>

#include <map>
#include <optional>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "plugins/secure_storage/secure_storage_plugin.h"
#include "support/channel_test_helpers.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResult;
using velmora::secure_storage::KeychainBackend;
using velmora::secure_storage::KeychainJob;
using velmora::secure_storage::KeychainOutcome;
using velmora::testing::waitUntil;

namespace {

const QString kChannel = QStringLiteral("velmora/secure_storage");

// The keychain as the plug-in sees it. Answers come on a later turn, as the real one's do.
class FakeKeychain : public KeychainBackend
{
public:
    std::map<QString, QString> values;
    bool locked = false;
    // What the user does with the unlock prompt: unlock, refuse, or leave it open (the answer
    // waits for answerPrompt()).
    enum class Prompt { Unlock, Refuse, LeaveOpen } prompt = Prompt::Refuse;
    // Jobs on these keys are not answered until releaseSilent().
    QStringList silentKeys;
    int prompts = 0;
    int jobsRun = 0;
    int abandoned = 0;

    void checkLocked(std::function<void(bool)> done) override
    {
        later([this, done] { done(locked); });
    }
    void unlock(std::function<void(bool)> done) override
    {
        ++prompts;
        if (prompt == Prompt::LeaveOpen) {
            m_openPrompt = done;
            return;
        }
        if (prompt == Prompt::Unlock)
            locked = false;
        later([this, done] { done(!locked); });
    }
    void run(const KeychainJob &job, std::function<void(const KeychainOutcome &)> done) override
    {
        ++jobsRun;
        auto answer = [this, job, done] { done(perform(job)); };
        if (silentKeys.contains(job.key))
            m_silent.push_back(answer);
        else
            later(answer);
    }
    void abandon() override { ++abandoned; }

    void releaseSilent()
    {
        auto silent = std::exchange(m_silent, {});
        for (const auto &answer : silent)
            answer();
    }
    void answerPrompt(bool unlocked)
    {
        locked = !unlocked;
        if (auto done = std::exchange(m_openPrompt, {}))
            done(unlocked);
    }

private:
    // Nothing answers once the keychain is gone.
    void later(std::function<void()> f) { QTimer::singleShot(0, &m_context, std::move(f)); }
    KeychainOutcome perform(const KeychainJob &job)
    {
        switch (job.kind) {
        case KeychainJob::Kind::Read: {
            const auto it = values.find(job.key);
            if (it == values.end())
                return {KeychainOutcome::Status::NotFound, {}};
            return {KeychainOutcome::Status::Done, it->second};
        }
        case KeychainJob::Kind::Write:
            values[job.key] = job.value;
            return {};
        case KeychainJob::Kind::Delete:
            values.erase(job.key);
            return {};
        }
        return {};
    }

    QObject m_context;
    std::vector<std::function<void()>> m_silent;
    std::function<void(bool)> m_openPrompt;
};

}  // namespace

class TestSecureStorageQueue : public QObject {
    Q_OBJECT

    BinaryMessenger m_messenger;
    FakeKeychain *m_keychain = nullptr;
    std::unique_ptr<SecureStoragePlugin> m_plugin;
    std::chrono::milliseconds m_limit{};

    // Sends a call and gives a slot its answer will land in.
    std::shared_ptr<std::optional<MethodResult>> send(const QString &method, const QString &key,
                                                      const QString &value = {})
    {
        auto result = std::make_shared<std::optional<MethodResult>>();
        QCborMap args{{QStringLiteral("key"), key}};
        if (method == QLatin1String("write"))
            args.insert(QStringLiteral("value"), value);
        MethodChannel(&m_messenger, kChannel).invokeMethod(method, args, this, [result](const MethodResult &r) {
            *result = r;
        });
        return result;
    }
    static bool answered(const std::shared_ptr<std::optional<MethodResult>> &result)
    {
        return waitUntil([&] { return result->has_value(); });
    }

private slots:
    void init()
    {
        using namespace std::chrono_literals;
        m_limit = SecureStoragePlugin::jobLimit();
        SecureStoragePlugin::jobLimit() = 200ms;
        auto keychain = std::make_unique<FakeKeychain>();
        m_keychain = keychain.get();
        m_plugin = std::make_unique<SecureStoragePlugin>(&m_messenger, nullptr, std::move(keychain));
    }
    void cleanup()
    {
        m_plugin.reset();
        SecureStoragePlugin::jobLimit() = m_limit;
    }

    // A job the keychain never answers fails once its limit has passed; the jobs behind it are
    // answered at once while the keychain still holds it, and run as usual once it has let go.
    void aSilentJobHoldsNoJobBehindIt()
    {
        m_keychain->values[QStringLiteral("b")] = QStringLiteral("B");
        m_keychain->silentKeys = {QStringLiteral("a")};
        const auto first = send(QStringLiteral("read"), QStringLiteral("a"));
        const auto second = send(QStringLiteral("read"), QStringLiteral("b"));
        const auto third = send(QStringLiteral("write"), QStringLiteral("c"), QStringLiteral("C"));
        QVERIFY(answered(first));
        QVERIFY(answered(second));
        QVERIFY(answered(third));
        QCOMPARE((*first)->errorCode, QStringLiteral("keychain"));
        QCOMPARE((*first)->errorMessage, QStringLiteral("secure storage read failed: the keychain did not answer in time"));
        QCOMPARE((*second)->errorCode, QStringLiteral("keychain"));
        QCOMPARE((*second)->errorMessage, QStringLiteral("secure storage read failed: the keychain did not answer in time"));
        QCOMPARE((*third)->errorMessage, QStringLiteral("secure storage write failed: the keychain did not answer in time"));
        QCOMPARE(m_keychain->abandoned, 1);
        QCOMPARE(m_keychain->jobsRun, 1);  // nothing more went to the keychain meanwhile

        // The keychain answers at last: the next job runs and reads what is stored.
        m_keychain->silentKeys.clear();
        m_keychain->releaseSilent();
        const auto later = send(QStringLiteral("read"), QStringLiteral("b"));
        QVERIFY(answered(later));
        QVERIFY((*later)->isSuccess());
        QCOMPARE((*later)->value.toString(), QStringLiteral("B"));
    }

    // A locked keychain shows its unlock prompt once in a run, whatever the user does with
    // it; later jobs fail as locked without a prompt while it stays locked, and run as usual
    // once it has been unlocked.
    void aLockedKeychainAsksOnce_data()
    {
        QTest::addColumn<int>("prompt");
        QTest::newRow("prompt refused") << int(FakeKeychain::Prompt::Refuse);
        QTest::newRow("prompt left open") << int(FakeKeychain::Prompt::LeaveOpen);
    }
    void aLockedKeychainAsksOnce()
    {
        QFETCH(int, prompt);
        m_keychain->locked = true;
        m_keychain->prompt = FakeKeychain::Prompt(prompt);
        m_keychain->values[QStringLiteral("auth_api_token")] = QStringLiteral("t");
        const QStringList keys{QStringLiteral("auth_api_token"), QStringLiteral("ads_location_id"),
                               QStringLiteral("ads_location_name")};
        for (int round = 0; round < 3; ++round) {
            for (const QString &key : keys) {
                const auto result = send(QStringLiteral("read"), key);
                QVERIFY(answered(result));
                QCOMPARE((*result)->errorCode, QStringLiteral("keychain"));
            }
            const auto write = send(QStringLiteral("write"), QStringLiteral("ads_location_id"), QStringLiteral("1"));
            QVERIFY(answered(write));
            QVERIFY(write->value().isError());
        }
        QCOMPARE(m_keychain->prompts, 1);
        QCOMPARE(m_keychain->jobsRun, 0);

        // Unlocked (from the prompt at last, or by the desktop): jobs run again, no prompt.
        if (m_keychain->prompt == FakeKeychain::Prompt::LeaveOpen)
            m_keychain->answerPrompt(true);
        else
            m_keychain->locked = false;
        const auto read = send(QStringLiteral("read"), QStringLiteral("auth_api_token"));
        QVERIFY(answered(read));
        QVERIFY((*read)->isSuccess());
        QCOMPARE((*read)->value.toString(), QStringLiteral("t"));
        QCOMPARE(m_keychain->prompts, 1);
    }

    // A prompt the user answers in time unlocks the keychain for the job that asked.
    void anUnlockedPromptRunsTheJob()
    {
        m_keychain->locked = true;
        m_keychain->prompt = FakeKeychain::Prompt::Unlock;
        m_keychain->values[QStringLiteral("auth_api_token")] = QStringLiteral("t");
        const auto read = send(QStringLiteral("read"), QStringLiteral("auth_api_token"));
        QVERIFY(answered(read));
        QVERIFY((*read)->isSuccess());
        QCOMPARE((*read)->value.toString(), QStringLiteral("t"));
        QCOMPARE(m_keychain->prompts, 1);
    }
};

QTEST_MAIN(TestSecureStorageQueue)
#include "tst_secure_storage_queue.moc"
