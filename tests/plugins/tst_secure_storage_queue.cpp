// The secure store's order of jobs when the keychain does not cooperate: a keychain that never
// answers a job (a service that hangs) holds no job behind it for longer than the job limit; a
// locked keychain's unlock prompt is the user's time, bounded apart, and is not shown again
// after a refusal unless a call asks for it. The keychain is an in-memory stand-in that can be
// silent, slow and locked.

#include <QCborMap>
#include <QTimer>
#include <QtTest>

#include <map>
#include <optional>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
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
    // waits for answerPrompt()); UnlockLate unlocks after `typingTime`, as a user does who
    // takes longer to type the password than a job may take.
    enum class Prompt { Unlock, Refuse, LeaveOpen, UnlockLate } prompt = Prompt::Refuse;
    std::chrono::milliseconds typingTime{0};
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
        if (prompt == Prompt::LeaveOpen || prompt == Prompt::UnlockLate) {
            m_openPrompt = done;
            if (prompt == Prompt::UnlockLate)
                QTimer::singleShot(typingTime, &m_context, [this] { answerPrompt(true); });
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
    std::chrono::milliseconds m_promptLimit{};

    // Sends a call and gives a slot its answer will land in.
    std::shared_ptr<std::optional<MethodResult>> send(const QString &method, const QString &key,
                                                      const QString &value = {}, bool unlock = false)
    {
        auto result = std::make_shared<std::optional<MethodResult>>();
        QCborMap args{{QStringLiteral("key"), key}};
        if (method == QLatin1String("write"))
            args.insert(QStringLiteral("value"), value);
        if (unlock)
            args.insert(QStringLiteral("unlock"), true);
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
        m_promptLimit = SecureStoragePlugin::promptLimit();
        SecureStoragePlugin::jobLimit() = 200ms;
        auto keychain = std::make_unique<FakeKeychain>();
        m_keychain = keychain.get();
        m_plugin = std::make_unique<SecureStoragePlugin>(&m_messenger, nullptr, std::move(keychain));
    }
    void cleanup()
    {
        m_plugin.reset();
        SecureStoragePlugin::jobLimit() = m_limit;
        SecureStoragePlugin::promptLimit() = m_promptLimit;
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

    // A locked keychain whose prompt the user refused, or left open past its bound, shows no
    // prompt to the jobs that follow: they fail as locked, without reaching the keychain,
    // while it stays locked, and run as usual once it has been unlocked. A prompt left open
    // stays on screen: a call the user asks for meanwhile waits on it instead of opening
    // another, and its answer unlocks the keychain for the jobs after it.
    void aRefusedPromptIsNotShownAgain_data()
    {
        QTest::addColumn<int>("prompt");
        QTest::newRow("prompt refused") << int(FakeKeychain::Prompt::Refuse);
        QTest::newRow("prompt left open past its bound") << int(FakeKeychain::Prompt::LeaveOpen);
    }
    void aRefusedPromptIsNotShownAgain()
    {
        using namespace std::chrono_literals;
        QFETCH(int, prompt);
        SecureStoragePlugin::promptLimit() = 200ms;
        m_keychain->locked = true;
        m_keychain->prompt = FakeKeychain::Prompt(prompt);
        m_keychain->values[QStringLiteral("auth_api_token")] = QStringLiteral("t");
        const QStringList keys{QStringLiteral("auth_api_token"), QStringLiteral("ads_location_id"),
                               QStringLiteral("ads_location_name")};
        for (int round = 0; round < 3; ++round) {
            for (const QString &key : keys) {
                const auto result = send(QStringLiteral("read"), key);
                QVERIFY(answered(result));
                QCOMPARE((*result)->errorCode, QStringLiteral("locked"));
                QCOMPARE((*result)->errorMessage, QStringLiteral("secure storage read failed: the keychain is locked"));
            }
            const auto write = send(QStringLiteral("write"), QStringLiteral("ads_location_id"), QStringLiteral("1"));
            QVERIFY(answered(write));
            QCOMPARE((*write)->errorCode, QStringLiteral("locked"));
        }
        QCOMPARE(m_keychain->prompts, 1);
        QCOMPARE(m_keychain->jobsRun, 0);

        if (m_keychain->prompt == FakeKeychain::Prompt::LeaveOpen) {
            // The user answers the prompt still on screen, while a call they asked for waits.
            SecureStoragePlugin::promptLimit() = m_promptLimit;
            const auto asked = send(QStringLiteral("write"), QStringLiteral("ads_location_id"), QStringLiteral("2"),
                                    /*unlock=*/true);
            velmora::testing::allowStrayEffects();
            QVERIFY(!asked->has_value());
            m_keychain->answerPrompt(true);
            QVERIFY(answered(asked));
            QVERIFY((*asked)->isSuccess());
        } else {
            // Unlocked by the desktop meanwhile.
            m_keychain->locked = false;
        }
        const auto read = send(QStringLiteral("read"), QStringLiteral("auth_api_token"));
        QVERIFY(answered(read));
        QVERIFY((*read)->isSuccess());
        QCOMPARE((*read)->value.toString(), QStringLiteral("t"));
        QCOMPARE(m_keychain->prompts, 1);
    }

    // After a refusal, a call that asks for it ("unlock": true, something the user just did)
    // shows the prompt again, once for that call; a call without it still does not.
    void aCallTheUserAskedForPromptsAgain()
    {
        m_keychain->locked = true;
        m_keychain->prompt = FakeKeychain::Prompt::Refuse;
        const QString key = QStringLiteral("auth_api_token");
        const auto first = send(QStringLiteral("write"), key, QStringLiteral("t1"), /*unlock=*/true);
        QVERIFY(answered(first));
        QCOMPARE((*first)->errorCode, QStringLiteral("locked"));
        const auto background = send(QStringLiteral("read"), key);
        QVERIFY(answered(background));
        QCOMPARE((*background)->errorCode, QStringLiteral("locked"));
        QCOMPARE(m_keychain->prompts, 1);

        const auto again = send(QStringLiteral("write"), key, QStringLiteral("t2"), /*unlock=*/true);
        QVERIFY(answered(again));
        QCOMPARE((*again)->errorCode, QStringLiteral("locked"));
        QCOMPARE(m_keychain->prompts, 2);

        m_keychain->prompt = FakeKeychain::Prompt::Unlock;
        const auto third = send(QStringLiteral("write"), key, QStringLiteral("t3"), /*unlock=*/true);
        QVERIFY(answered(third));
        QVERIFY((*third)->isSuccess());
        QCOMPARE(m_keychain->prompts, 3);
        QCOMPARE(m_keychain->values[key], QStringLiteral("t3"));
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

    // The user's time with the prompt is not counted in the job limit: a user who types the
    // password after longer than a job may take gets the job done, with the keychain's real
    // answer, and the jobs sent meanwhile run after it. Listeners hear the prompt open and
    // close.
    void aPromptIsNotCountedInTheJobLimit()
    {
        using namespace std::chrono_literals;
        m_keychain->locked = true;
        m_keychain->prompt = FakeKeychain::Prompt::UnlockLate;
        m_keychain->typingTime = 4 * SecureStoragePlugin::jobLimit();
        m_keychain->values[QStringLiteral("auth_api_token")] = QStringLiteral("t");
        m_keychain->values[QStringLiteral("ads_location_id")] = QStringLiteral("3");
        QList<bool> prompting;
        QObject listener;
        auto subscription = velmora::engine::EventChannel(&m_messenger, QStringLiteral("velmora/secure_storage/events"))
                                .listen(&listener, [&prompting](const QCborValue &event) {
                                    prompting.append(event.toMap().value(QStringLiteral("prompting")).toBool());
                                });
        QVERIFY(waitUntil([&] { return prompting == QList<bool>{false}; }));

        const auto read = send(QStringLiteral("read"), QStringLiteral("auth_api_token"));
        QVERIFY(waitUntil([&] { return m_keychain->prompts == 1; }));
        const auto behind = send(QStringLiteral("read"), QStringLiteral("ads_location_id"));
        QVERIFY(answered(read));
        QVERIFY2((*read)->isSuccess(), qPrintable((*read)->errorMessage));
        QCOMPARE((*read)->value.toString(), QStringLiteral("t"));
        QVERIFY(answered(behind));
        QCOMPARE((*behind)->value.toString(), QStringLiteral("3"));
        QCOMPARE(m_keychain->abandoned, 0);
        QCOMPARE(prompting, (QList<bool>{false, true, false}));
    }
};

QTEST_MAIN(TestSecureStorageQueue)
#include "tst_secure_storage_queue.moc"
