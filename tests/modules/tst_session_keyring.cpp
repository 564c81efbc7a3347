// The session against the desktop's keyring service when it does not simply answer: locked at
// start and unlocked by the user after start-up has gone on (the session and the chosen city
// then arrive late); locked at sign-in, its prompt cancelled, then the user signs in again;
// locked or stopped (SIGSTOP) while a signed-in user browses, visits the settings page and
// signs out. In each, what the screens say (the session holder), what
// the requests carry and what the next start restores agree. The test runs its own bus and
// keyring service (support/test_keyring.h) with the real secure storage plug-in, and plays
// the user at the keyring's unlock prompt.

#include "core/auth/auth_controller.h"
#include "core/auth/secure_call.h"
#include "core/auth/session_watch.h"
#include "modules/ads/controllers/ads_controller.h"
#include "modules/ads/data/ads_repository.h"
#include "plugins/secure_storage/secure_storage_plugin.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/session_steps.h"
#include "support/test_keyring.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace velmora;
using velmora::testing::TestKeyring;
using velmora::testing::waitUntil;

namespace {

const QString kMobile = QStringLiteral("9121234567");
const QString kTokenKey = QStringLiteral("auth_api_token");

QStringList *g_messages = nullptr;
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_messages)
        g_messages->append(message);
}

// Collects every message written while it lives.
struct LogCapture
{
    LogCapture()
    {
        g_messages = &messages;
        previous = qInstallMessageHandler(collectMessage);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        g_messages = nullptr;
    }
    bool says(const QString &text) const { return !messages.filter(text).isEmpty(); }
    QStringList messages;
    QtMessageHandler previous = nullptr;
};

// One run of the application: its channels, the secure storage plug-in over the test's
// keyring, the preferences (carried from the run before) and the session holder.
struct Run
{
    explicit Run(const QString &apiBase, const QHash<QString, QCborValue> &preferences = {})
        : plugin(&messenger, nullptr), prefs(&messenger),
          auth(std::make_unique<AuthController>(ApiService(apiBase), &messenger))
    {
        prefs.values = preferences;
    }
    engine::BinaryMessenger messenger;
    SecureStoragePlugin plugin;
    velmora::testing::FakePreferences prefs;
    std::unique_ptr<AuthController> auth;
};

}  // namespace

class TestSessionKeyring : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestKeyring> m_keyring;
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<Run> m_run;
    std::chrono::milliseconds m_callLimit{};
    std::chrono::milliseconds m_jobLimit{};

    // A new start of the application over the same keyring and preferences.
    void restart()
    {
        const auto preferences = m_run ? m_run->prefs.values : QHash<QString, QCborValue>();
        m_run.reset();
        m_run = std::make_unique<Run>(m_service->apiBase(), preferences);
    }
    bool restore()
    {
        bool done = false;
        m_run->auth->restoreSessionFromStorage(m_run->auth.get(), [&done] { done = true; });
        return waitUntil([&] { return done; });
    }
    AuthController &auth() { return *m_run->auth; }

    // What the keyring holds under the session's key, read as the application reads it.
    std::optional<QString> storedToken()
    {
        const engine::MethodResult read = velmora::testing::callAndWait(
            &m_run->messenger, QStringLiteral("velmora/secure_storage"), QStringLiteral("read"),
            QCborMap{{QStringLiteral("key"), kTokenKey}});
        if (!read.isSuccess() || read.value.isNull())
            return std::nullopt;
        return read.value.toString();
    }

    // A request of the ads list as a screen makes it: its failure's text, or the token it
    // carried ("" for none).
    QString listRequest()
    {
        m_service->clearRequests();
        QObject context;
        std::optional<QString> outcome;
        (new ads::AdsRepository(ApiService(m_service->apiBase()), &m_run->messenger, {}, &context))
            ->fetchAds(1, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, &context,
                       [&outcome](const ApiResultOf<QList<ads::AdModel>> &result) {
                           outcome = result.ok() ? QString() : result.error().toString();
                       });
        if (!waitUntil([&] { return outcome.has_value(); }))
            return QStringLiteral("<no answer>");
        if (!outcome->isEmpty())
            return *outcome;
        const auto requests = m_service->requestsTo(QStringLiteral("frontend/ads/index"));
        if (requests.size() != 1)
            return QStringLiteral("<%1 requests>").arg(requests.size());
        return QStringLiteral("token:") + requests.first().query().queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded);
    }

    // The ads page's list state of this run, its city not restored yet.
    std::unique_ptr<ads::AdsController> adsList()
    {
        auto *repository = new ads::AdsRepository(ApiService(m_service->apiBase()), &m_run->messenger, {});
        return std::make_unique<ads::AdsController>(repository, &m_run->messenger);
    }
    // The city the next list request asks for ("" before any).
    QString listedCity()
    {
        const auto requests = m_service->requestsTo(QStringLiteral("frontend/ads/index"));
        return requests.isEmpty() ? QString() : requests.last().query().queryItemValue(QStringLiteral("location_id"));
    }

private slots:
    void initTestCase()
    {
        if (!TestKeyring::available())
            QSKIP("needs dbus-daemon, gnome-keyring-daemon and the keyring's prompt library");
        m_keyring = std::make_unique<TestKeyring>();
        QVERIFY(m_keyring->start());
        m_callLimit = secure_call::limit();
        m_jobLimit = SecureStoragePlugin::jobLimit();
    }
    void init()
    {
        using namespace std::chrono_literals;
        // Short bounds, in the order of the real ones (the plug-in's above the callers').
        secure_call::limit() = 1500ms;
        SecureStoragePlugin::jobLimit() = 3s;
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        QVERIFY(m_keyring->unlock());
        m_keyring->setAnswer(TestKeyring::Answer::Unlock);
        restart();
        // Nothing of an earlier test's session.
        QVERIFY(velmora::testing::callAndWait(&m_run->messenger, QStringLiteral("velmora/secure_storage"),
                                              QStringLiteral("delete"), QCborMap{{QStringLiteral("key"), kTokenKey}})
                    .isSuccess());
        restart();
    }
    void cleanup()
    {
        m_keyring->resume();
        m_keyring->answerPrompt(TestKeyring::Answer::Cancel);
        m_run.reset();
        m_service.reset();
        secure_call::limit() = m_callLimit;
        SecureStoragePlugin::jobLimit() = m_jobLimit;
    }
    void cleanupTestCase() { m_keyring.reset(); }

    // A returning user whose keyring is locked at start: start-up does not wait on the unlock
    // prompt and shows the guest's screens; the user types the password later (after the
    // start's bound), and the session the keyring then hands over is taken at once: signed
    // in, announced once, with no second prompt and no notice, and the requests carry it.
    void aLockedStartEndsSignedInOnceUnlocked()
    {
        QVERIFY(velmora::testing::signInThrough(auth(), kMobile));
        const QString token = *auth().apiToken();
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::LeaveOpen);
        const int prompts = m_keyring->prompts();

        restart();
        auth().watchSession();
        QSignalSpy changed(&auth(), &AuthController::changed);
        QSignalSpy accounts(&auth(), &AuthController::accountChanged);
        QSignalSpy notices(&auth(), &AuthController::notice);
        std::optional<LogCapture> log(std::in_place);
        QVERIFY(restore());
        QVERIFY(m_keyring->promptOpen());
        QVERIFY(!auth().isLoggedIn());
        QVERIFY(log->says(QStringLiteral("starting signed out")));
        QCOMPARE(listRequest(), QStringLiteral("token:"));  // a guest's, as the screens say

        QVERIFY(m_keyring->answerPrompt(TestKeyring::Answer::Unlock));
        QVERIFY(waitUntil([&] { return auth().isLoggedIn(); }));
        log.reset();
        QCOMPARE(auth().apiToken(), std::optional<QString>(token));
        QCOMPARE(auth().userDisplayName(), std::optional<QString>(QStringLiteral("سارا احمدی")));
        QCOMPARE(accounts.count(), 1);
        QVERIFY(changed.count() >= 2);
        QCOMPARE(listRequest(), QStringLiteral("token:") + token);
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_keyring->prompts(), prompts + 1);
        QCOMPARE(notices.count(), 0);
        QVERIFY(auth().isLoggedIn());
    }

    // Signing in while the keyring is locked: the user cancels its prompt, and the code
    // screen says the keyring is locked; the next press asks the keyring again (one prompt
    // for each press, none in between) and, the password typed, signs in. The code is
    // checked with the service once: the second press only stores the session.
    void aCancelledPromptThenASecondSignInAsksAgain()
    {
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::Cancel);
        const int prompts = m_keyring->prompts();
        const QString verifyPath = QStringLiteral("frontend/auth/otp/verify");

        QObject screen;
        std::optional<bool> result;
        auth().sendOtp(kMobile, &screen, [](bool) {});
        QVERIFY(waitUntil([&] { return !auth().isSendingOtp(); }));
        auth().verifyOtp(kMobile, QStringLiteral("1234"), &screen, [&result](bool ok) { result = ok; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QVERIFY(!auth().isLoggedIn());
        const QString said = auth().lastMessage().value_or(QString());
        QVERIFY2(said.contains(QStringLiteral("قفل")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("دوباره تلاش کنید")), qPrintable(said));
        QCOMPARE(m_keyring->prompts(), prompts + 1);
        QCOMPARE(m_service->requestsTo(verifyPath).size(), 1);
        QCOMPARE(listRequest(), QStringLiteral("token:"));
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_keyring->prompts(), prompts + 1);

        m_service->clearRequests();
        m_keyring->setAnswer(TestKeyring::Answer::Unlock);
        result.reset();
        auth().verifyOtp(kMobile, QStringLiteral("1234"), &screen, [&result](bool ok) { result = ok; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY2(*result, qPrintable(auth().lastMessage().value_or(QString())));
        QVERIFY(auth().isLoggedIn());
        QCOMPARE(m_keyring->prompts(), prompts + 2);
        QCOMPARE(m_service->requestsTo(verifyPath).size(), 0);  // the code is not checked again
        const QString token = *auth().apiToken();
        QCOMPARE(storedToken(), std::optional<QString>(token));
        QCOMPARE(listRequest(), QStringLiteral("token:") + token);
    }

    // A signed-in user opens the settings page (which refreshes the profile and writes the
    // session again) while the keyring does not answer: the session stays as it was, in
    // every view and every request (which fail rather than go out as a guest's). Signing
    // out from there holds although the keyring keeps the token: signed out on screen, the
    // page told what is left, and the next start does not sign in again (and clears it).
    void aStoppedKeyringNeitherDropsNorKeepsTheSession()
    {
        QVERIFY(velmora::testing::signInThrough(auth(), kMobile));
        const QString token = *auth().apiToken();
        restart();
        QVERIFY(restore());
        QVERIFY(auth().isLoggedIn());
        auth().watchSession();
        QList<bool> shown;
        connect(&auth(), &AuthController::changed, this, [&] { shown.append(auth().isLoggedIn()); });

        m_keyring->stop();
        std::optional<LogCapture> log(std::in_place);
        auth().syncProfileSilent();
        QVERIFY(waitUntil([&] { return !m_service->requestsTo(QStringLiteral("frontend/auth/profile/me")).isEmpty(); }));
        // The profile goes to the preferences; the unchanged token is not written again.
        QVERIFY(waitUntil([&] { return !shown.isEmpty(); }));
        QVERIFY(auth().isLoggedIn());
        QCOMPARE(auth().apiToken(), std::optional<QString>(token));
        QCOMPARE(auth().userDisplayName(), std::optional<QString>(QStringLiteral("سارا احمدی")));
        QVERIFY(!shown.contains(false));
        // The list takes the token the session holds: the stopped keyring is not asked.
        QCOMPARE(listRequest(), QStringLiteral("token:") + token);
        QVERIFY(!log->says(QStringLiteral("not stored")));

        QSignalSpy finished(&auth(), SIGNAL(clearSessionFinished(bool)));
        auth().clearSession();
        QVERIFY(!auth().isLoggedIn());
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        log.reset();
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!auth().isLoggedIn());
        QVERIFY(auth().storedSessionLeft());
        QVERIFY(auth().lastMessage().value_or(QString()).contains(QStringLiteral("پاک نشد")));
        QCOMPARE(listRequest(), QStringLiteral("token:"));

        // The next start, the keyring answering again and still holding the token.
        m_keyring->resume();
        restart();
        QVERIFY(restore());
        QVERIFY(!auth().isLoggedIn());
        QCOMPARE(listRequest(), QStringLiteral("token:"));
        QVERIFY(waitUntil([&] { return !auth().storedSessionLeft(); }));
        QCOMPARE(storedToken(), std::nullopt);
        restart();
        QVERIFY(restore());
        QVERIFY(!auth().isLoggedIn());
        QVERIFY(!auth().storedSessionLeft());
    }

    // A keyring that locks during the session (the desktop's screen lock, say) asks nothing of
    // the user for what the application does on its own: the lists and a settings visit go on
    // with the session's token, and no unlock prompt appears.
    void aKeyringLockedMidSessionShowsNoPrompt()
    {
        QVERIFY(velmora::testing::signInThrough(auth(), kMobile));
        const QString token = *auth().apiToken();
        auth().watchSession();
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::LeaveOpen);
        const int prompts = m_keyring->prompts();

        QCOMPARE(listRequest(), QStringLiteral("token:") + token);
        QSignalSpy changed(&auth(), &AuthController::changed);
        auth().syncProfileSilent();
        QVERIFY(waitUntil([&] { return changed.count() > 0; }));
        QCOMPARE(listRequest(), QStringLiteral("token:") + token);
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_keyring->prompts(), prompts);
        QVERIFY(!m_keyring->promptOpen());
        QVERIFY(auth().isLoggedIn());
    }

    // The city the user chose in an earlier run, with the keyring locked at this start: the
    // whole country stands in while the unlock prompt is open, the chosen city is taken once
    // the password is typed, and the keyring still holds it for the next start.
    void aLockedStartKeepsTheChosenCity()
    {
        {
            auto list = adsList();
            list->setLocation(3, QStringLiteral("تهران"));
            QVERIFY(waitUntil([&] { return listedCity() == QStringLiteral("3") && !list->isLoading(); }));
        }
        QVERIFY(m_keyring->lock());
        m_keyring->setAnswer(TestKeyring::Answer::LeaveOpen);

        restart();
        auth().watchSession();
        m_service->clearRequests();
        auto list = adsList();
        list->initLocationAndFetchAds();
        QVERIFY(waitUntil([&] { return listedCity() == QStringLiteral("1") && !list->isLoading(); }));
        QCOMPARE(list->locationName(), ads::AdsController::kWholeCountryName);
        QVERIFY(m_keyring->promptOpen());

        QVERIFY(m_keyring->answerPrompt(TestKeyring::Answer::Unlock));
        QVERIFY(waitUntil([&] { return listedCity() == QStringLiteral("3") && !list->isLoading(); }));
        QCOMPARE(list->locationId(), qint64(3));
        QCOMPARE(list->locationName(), QStringLiteral("تهران"));
        velmora::testing::allowStrayEffects();

        list.reset();
        restart();
        auth().watchSession();
        m_service->clearRequests();
        list = adsList();
        list->initLocationAndFetchAds();
        QVERIFY(waitUntil([&] { return listedCity() == QStringLiteral("3") && !list->isLoading(); }));
        QCOMPARE(list->locationName(), QStringLiteral("تهران"));
    }
};

QTEST_MAIN(TestSessionKeyring)
#include "tst_session_keyring.moc"
