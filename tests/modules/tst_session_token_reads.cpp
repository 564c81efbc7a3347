// Where every module's requests take the session token from: the session holder, which read
// it from the keyring at start. A keyring that fails or does not answer during the session
// (its service restarted and stays away, its password prompt left open) is not asked: the
// requests carry the session's token, a guest's none, and a sign-out before a request leaves
// sends it without the ended session's token.
#include "core/auth/auth_controller.h"
#include "core/auth/secure_call.h"
#include "core/auth/session_watch.h"
#include "modules/add/data/add_repository.h"
#include "modules/ads/data/ads_repository.h"
#include "modules/bookmarks/data/bookmarks_repository.h"
#include "modules/follows/data/follows_repository.h"
#include "modules/likes/data/likes_repository.h"
#include "modules/settings/data/settings_repository.h"
#include "modules/support/data/support_repository.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/session_steps.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace velmora;
using velmora::testing::waitUntil;

namespace {

// None for a success, else the failure's text form.
using Outcome = std::optional<QString>;
// Makes one request of a module that needs the session token; the repository lives in `context`.
using Call = std::function<void(engine::BinaryMessenger *messenger, const QString &apiBase,
                                QObject *context, std::function<void(const Outcome &)> done)>;

template <typename R>
std::function<void(const ApiResultOf<R> &)> report(std::function<void(const Outcome &)> done)
{
    return [done](const ApiResultOf<R> &result) {
        done(result.ok() ? Outcome() : Outcome(result.error().toString()));
    };
}

}  // namespace

Q_DECLARE_METATYPE(Call)

class TestSessionTokenReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    std::unique_ptr<velmora::testing::FakePreferences> m_prefs;
    std::unique_ptr<AuthController> m_auth;

    Outcome run(const Call &call)
    {
        QObject context;
        std::optional<Outcome> outcome;
        call(m_messenger.get(), m_service->apiBase(), &context,
             [&outcome](const Outcome &o) { outcome = o; });
        if (!waitUntil([&] { return outcome.has_value(); }))
            return QStringLiteral("<no answer>");
        return *outcome;
    }

    bool signIn() { return velmora::testing::signInThrough(*m_auth, QStringLiteral("9121234567")); }

    // One request of every module that reads the session token, with the path it asks for.
    static void addModuleCalls()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("path");

        QTest::newRow("ads list") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new ads::AdsRepository(ApiService(base), messenger, {}, context))
                ->fetchAds(1, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, context,
                           report<QList<ads::AdModel>>(done));
        }) << QStringLiteral("frontend/ads/index");
        QTest::newRow("posting categories") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new add::AddRepository(ApiService(base), messenger, {}, context))
                ->fetchCategoriesFlat(false, context, report<QList<ads::CategoryFlatModel>>(done));
        }) << QStringLiteral("frontend/ads/categories/flat");
        QTest::newRow("own ads") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new follows::FollowsRepository(ApiService(base), messenger, context))
                ->fetchAds(1, 15, QStringLiteral("me"), context,
                           report<follows::PagedItems<follows::AdCardModel>>(done));
        }) << QStringLiteral("frontend/ads/index");
        QTest::newRow("followers") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new follows::FollowsRepository(ApiService(base), messenger, context))
                ->fetchFollowers(context, report<follows::PagedItems<follows::FollowUserItem>>(done));
        }) << QStringLiteral("frontend/follows/followers");
        QTest::newRow("likes") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new likes::LikesRepository(ApiService(base), messenger, context))
                ->fetchLikedAds(1, context, report<QList<ads::AdModel>>(done));
        }) << QStringLiteral("frontend/likes/index");
        QTest::newRow("saved ads") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new bookmarks::BookmarksRepository(ApiService(base), messenger, context))
                ->fetchBookmarkedAds(1, context, report<QList<ads::AdModel>>(done));
        }) << QStringLiteral("frontend/bookmarks/index");
        QTest::newRow("settings") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new settings::SettingsRepository(ApiService(base), messenger, context))
                ->fetchInformation(1, std::nullopt, QStringLiteral("macos"), QStringLiteral("1.0.0"), context,
                                   report<nlohmann::ordered_json>(done));
        }) << QStringLiteral("frontend/settings/information");
        QTest::newRow("support list") << Call([](auto *messenger, const QString &base, QObject *context, auto done) {
            (new support::SupportRepository(ApiService(base), messenger, context))
                ->fetchSupports(QString(), 1, 15, context, report<support::PagedItems>(done));
        }) << QStringLiteral("frontend/supports/index");
    }

private slots:
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_prefs = std::make_unique<velmora::testing::FakePreferences>(m_messenger.get());
        m_auth = std::make_unique<AuthController>(ApiService(m_service->apiBase()), m_messenger.get());
    }

    void cleanup()
    {
        m_auth.reset();
        m_prefs.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    void aSignedInRequestDoesNotAskTheKeyring_data()
    {
        addModuleCalls();
    }
    void aSignedInRequestDoesNotAskTheKeyring()
    {
        QFETCH(Call, call);
        QFETCH(QString, path);
        QVERIFY(signIn());
        const QString token = m_auth->apiToken().value_or(QString());
        m_auth->watchSession();
        QSignalSpy notices(m_auth.get(), &AuthController::notice);
        const qsizetype calls = m_secure->calls.size();

        // A keyring that refuses, then one that does not answer at all.
        for (const bool silent : {false, true}) {
            m_secure->failReads = !silent;
            m_secure->holdReads = silent;
            m_service->clearRequests();
            QCOMPARE(run(call).value_or(QStringLiteral("<success>")), QStringLiteral("<success>"));
            QCOMPARE(m_service->requestsTo(path).size(), 1);
            QCOMPARE(m_service->requestsTo(path).last().query().queryItemValue(QStringLiteral("api_token"),
                                                                                QUrl::FullyDecoded),
                     token);
        }
        QCOMPARE(m_secure->calls.size(), calls);
        QCOMPARE(notices.count(), 0);
        QVERIFY(m_auth->isLoggedIn());
    }

    // A request asked for just before a sign-out leaves after it: it carries no token of the
    // ended session (the old read of the keyring answered with it).
    void aSignOutBeforeARequestLeavesSendsNoEndedToken()
    {
        QVERIFY(signIn());
        const QString token = *m_auth->apiToken();
        m_auth->watchSession();
        m_service->clearRequests();
        QObject context;
        bool listed = false;
        (new ads::AdsRepository(ApiService(m_service->apiBase()), m_messenger.get(), {}, &context))
            ->fetchAds(1, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, &context,
                       [&listed](const auto &) { listed = true; });
        m_auth->clearSession(&context, [](bool) {});
        QVERIFY(waitUntil([&] { return listed; }));
        const auto requests = m_service->requestsTo(QStringLiteral("frontend/ads/index"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query().queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded), QString());
    }

    // While the session holder holds no session, no module reads a token or sends one, though
    // the stores still hold one (left by a session the start-up read gave up on, say): what
    // the screens say (signed out) and what the requests carry agree, and a locked keyring is
    // not asked on every guest request.
    void noTokenIsReadOrSentWithoutASession_data() { addModuleCalls(); }
    void noTokenIsReadOrSentWithoutASession()
    {
        QFETCH(Call, call);
        const QString stale = QStringLiteral("stale-session-token");
        m_secure->values.insert(QStringLiteral("auth_api_token"), stale);
        for (const char *key : {"api_token", "token", "auth_api_token"})
            m_prefs->values.insert(QString::fromLatin1(key), stale);
        m_auth->watchSession();
        QVERIFY(!m_auth->isLoggedIn());
        m_service->clearRequests();

        run(call);
        QCOMPARE(m_secure->calls.size(), 0);
        for (const auto &request : m_service->requests()) {
            QVERIFY2(!request.rawQuery.contains(stale.toLatin1()) && !request.body.contains(stale.toLatin1()),
                     qPrintable(request.path));
        }
    }

    // The start-up read of the session that runs past its limit starts the application signed
    // out, and the guest's list and like carry no token; when the keyring answers at last, the
    // session it hands over is taken, and the list and like that follow carry its token (the
    // like is recorded on the account the settings page now shows). At each moment what the
    // screens say and what the requests carry agree.
    void aLateStartUpReadSignsInForTheRequestsThatFollow()
    {
        using namespace std::chrono_literals;
        QVERIFY(signIn());
        const QString token = *m_auth->apiToken();
        // The next start, with a keyring slow to hand the session over.
        m_auth = std::make_unique<AuthController>(ApiService(m_service->apiBase()), m_messenger.get());
        m_secure->holdReads = true;
        const auto limit = secure_call::limit();
        secure_call::limit() = 300ms;
        bool restored = false;
        m_auth->restoreSessionFromStorage(m_auth.get(), [&restored] { restored = true; });
        const bool restoredInTime = waitUntil([&] { return restored; });
        secure_call::limit() = limit;
        QVERIFY(restoredInTime);
        m_auth->watchSession();
        QVERIFY(!m_auth->isLoggedIn());

        QObject context;
        auto *repository = new ads::AdsRepository(ApiService(m_service->apiBase()), m_messenger.get(), {}, &context);
        auto listAndLike = [&] {
            m_service->clearRequests();
            bool listed = false;
            repository->fetchAds(1, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, &context,
                                 [&listed](const auto &) { listed = true; });
            QVERIFY(waitUntil([&] { return listed; }));
            bool liked = false;
            repository->toggleLike(1, &context, [&liked](const auto &) { liked = true; });
            QVERIFY(waitUntil([&] { return liked; }));
        };
        listAndLike();
        QCOMPARE(m_service->requests().size(), 2);
        for (const auto &request : m_service->requests())
            QCOMPARE(request.query().queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded), QString());

        m_secure->holdReads = false;
        m_secure->releaseHeld();
        QVERIFY(waitUntil([&] { return m_auth->isLoggedIn(); }));
        listAndLike();
        QCOMPARE(m_service->requests().size(), 2);
        for (const auto &request : m_service->requests())
            QCOMPARE(request.query().queryItemValue(QStringLiteral("api_token"), QUrl::FullyDecoded), token);
    }
};

QTEST_MAIN(TestSessionTokenReads)
#include "tst_session_token_reads.moc"
