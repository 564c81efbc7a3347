// The settings information request: which query parameters go out and how they are
// encoded, what part of the answer comes back, and how failures arrive.
#include "modules/settings/data/settings_repository.h"

#include "core/auth/auth_controller.h"
#include "core/auth/session_watch.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QTest>
#include <QUrlQuery>

using velmora::ApiException;
using velmora::ApiResultOf;
using velmora::ApiService;
using velmora::settings::SettingsRepository;
using nlohmann::ordered_json;

// Runs SettingsRepository::fetchInformation against a fake service and checks both sides of the
// exchange: the request the service recorded and the result given to the callback. Every test row
// starts with a new service, messenger and secure store, so scripted answers, recorded requests
// and stored tokens do not carry over. fetch turns the callback call into one that waits, and the
// tests go through it. The token is not an argument: it reaches the request from the secure store
// on the messenger or, in the keyring test, from the session an AuthController watches.
class TestSettingsRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<fake::FakeService> m_service;
    // Declared before m_secure, which is built on its raw pointer. Members are destroyed in
    // reverse order, so the store goes first even without cleanup.
    std::unique_ptr<velmora::engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;

    // Sends one request and waits for its answer. An empty optional means the callback did not run
    // before the wait ended, so callers test the optional before they look at ok().
    std::optional<ApiResultOf<ordered_json>> fetch(int build, std::optional<QString> locale,
                                                   const QString &platform, const QString &version)
    {
        SettingsRepository repository(ApiService(m_service->apiBase()), m_messenger.get());
        std::optional<ApiResultOf<ordered_json>> result;
        QObject context;
        // The callback writes to a local by reference, so it must not run after this function has
        // returned. context is declared after result and is therefore destroyed before it.
        repository.fetchInformation(build, locale, platform, version, &context,
                                    [&result](const ApiResultOf<ordered_json> &r) { result.emplace(r); });
        velmora::testing::waitUntil([&result] { return result.has_value(); });
        return result;
    }

private slots:
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<velmora::engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
    }

    void cleanup()
    {
        // Reverse order of init: the store was built with the messenger's raw pointer, so it is
        // released while the messenger still exists.
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    // Each row pairs the inputs with the exact query expected. Parameters keep one order,
    // platform, build, version, locale, api_token, and a blank one drops out without moving the
    // others.
    void query_data()
    {
        QTest::addColumn<int>("build");
        // A QVariant keeps two cases apart: an invalid one becomes nullopt in query(), while a
        // blank string is passed on as a locale. Both must end with no locale parameter.
        QTest::addColumn<QVariant>("locale");  // invalid = none
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("token");    // stored token ("" = none stored)
        QTest::addColumn<QByteArray>("rawQuery");

        QTest::newRow("onboarding") << 1 << QVariant() << "web" << "1.0.0" << ""
                                    << QByteArray("platform=web&build=1&version=1.0.0");
        QTest::newRow("settings page with locale and token")
            << 12 << QVariant("fa") << "macos" << "1.2.0" << "tok123"
            << QByteArray("platform=macos&build=12&version=1.2.0&locale=fa&api_token=tok123");
        // Three spaces trim to nothing, and the parameter is then dropped as a whole; an empty
        // "version=" would fail the comparison.
        QTest::newRow("blank version left out") << 3 << QVariant() << "web" << "   " << ""
                                                << QByteArray("platform=web&build=3");
        QTest::newRow("blank locale left out") << 3 << QVariant("  ") << "web" << "2" << ""
                                               << QByteArray("platform=web&build=3&version=2");
        // Build 0 is a real value and is sent, not treated as missing. The other values lose only
        // their outer spaces, so "  MacOS " goes out as MacOS, not macos.
        QTest::newRow("trimmed, case kept") << 0 << QVariant(" fa-IR ") << "  MacOS " << " 1.0 " << "  t  "
                                            << QByteArray("platform=MacOS&build=0&version=1.0&locale=fa-IR&api_token=t");
        // A space must become %20 and a real plus %2B, because many decoders read a bare plus as a
        // space. The letter ü goes out as its two UTF-8 bytes, %C3%BC, while !*'()~ stay as they
        // are.
        QTest::newRow("uri-component encoding")
            << -4 << QVariant("fa IR") << "web" << "1.0 beta+1/ü" << "a+b/c=d!*'()~"
            << QByteArray("platform=web&build=-4&version=1.0%20beta%2B1%2F%C3%BC&locale=fa%20IR"
                          "&api_token=a%2Bb%2Fc%3Dd!*'()~");
    }

    void query()
    {
        QFETCH(int, build);
        QFETCH(QVariant, locale);
        QFETCH(QString, platform);
        QFETCH(QString, version);
        QFETCH(QString, token);
        QFETCH(QByteArray, rawQuery);
        // With an empty token no entry is made, so those rows test a store without the key, not
        // one holding a blank value.
        if (!token.isEmpty())
            m_secure->values.insert(QStringLiteral("auth_api_token"), token);

        const auto result = fetch(build, locale.isValid() ? std::optional<QString>(locale.toString()) : std::nullopt,
                                  platform, version);
        QVERIFY(result && result->ok());
        QCOMPARE(m_service->requests().size(), 1);
        const fake::RecordedRequest request = m_service->lastRequest();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, QStringLiteral("frontend/settings/information"));
        // Compared as raw bytes, so parameter order and percent-encoding count too; a parsed query
        // would hide differences in both.
        QCOMPARE(request.rawQuery, rawQuery);
    }

    void returnsDataObject_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        // The outcome follows the HTTP status: with 200 the result is ok although succeed is
        // false. ordered_json keeps the order of the keys, so update stays ahead of b in the dump.
        QTest::newRow("data object, succeed ignored")
            << QByteArray(R"({"succeed":false,"data":{"update":{"has_update":true},"b":1}})")
            << QByteArray(R"({"update":{"has_update":true},"b":1})");
        // Missing, list and null data all give an empty object, so a caller gets an object
        // whatever the service put there.
        QTest::newRow("no data") << QByteArray(R"({"succeed":true})") << QByteArray("{}");
        QTest::newRow("data a list") << QByteArray(R"({"data":[1,2]})") << QByteArray("{}");
        QTest::newRow("data null") << QByteArray(R"({"data":null})") << QByteArray("{}");
    }

    void returnsDataObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/settings/information"),
                          fake::ScriptedAnswer{200, body});
        const auto result = fetch(1, std::nullopt, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(result && result->ok());
        QCOMPARE(QByteArray::fromStdString(result->value().dump()), expected);
    }

    void statusErrorPassesThrough()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/settings/information"),
                          fake::ScriptedAnswer{500, R"({"message":"خطای سرور"})"});
        const auto result = fetch(1, std::nullopt, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(result && !result->ok());
        // The error carries the status as a number and also in its text, where the body's message
        // appears without JSON quotes.
        QCOMPARE(result->error().status(), 500);
        QCOMPARE(result->error().toString(), QStringLiteral("Exception: API Error: 500 - {message: خطای سرور}"));
    }

    // The keyring fails every read once the session is restored: the request takes the
    // token the session holds (none for a guest), without asking the keyring.
    void secureStoreReadFailure_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("guest: sent without the token") << false;
        QTest::newRow("signed in: sent with the session's token") << true;
    }
    // The order of steps matters: the token is stored before the restore, the restore ends before
    // watchSession, and reads begin to fail only after that. Failing them earlier would break the
    // sign-in itself instead of testing the later request.
    void secureStoreReadFailure()
    {
        QFETCH(bool, signedIn);
        velmora::testing::FakePreferences prefs(m_messenger.get());
        velmora::AuthController auth(ApiService(m_service->apiBase()), m_messenger.get());
        if (signedIn)
            m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-1"));
        bool restored = false;
        auth.restoreSessionFromStorage(this, [&restored] { restored = true; });
        QVERIFY(velmora::testing::waitUntil([&restored] { return restored; }));
        QCOMPARE(auth.isLoggedIn(), signedIn);
        auth.watchSession();

        m_secure->failReads = true;
        const qsizetype calls = m_secure->calls.size();
        const auto result = fetch(1, std::nullopt, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(result.has_value());
        QVERIFY(result->ok());
        // An unchanged call count shows that the store was not asked at all. Checking only the
        // result would also accept a failed read that was swallowed.
        QCOMPARE(m_secure->calls.size(), calls);
        QCOMPARE(m_service->requests().size(), 1);
        // queryItemValue gives an empty string for a missing key, which is what the guest row
        // compares with.
        QCOMPARE(m_service->lastRequest().query().queryItemValue(QStringLiteral("api_token")),
                 signedIn ? QStringLiteral("tok-1") : QString());
    }

    void fakeServiceAnswersByBuild_data()
    {
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<bool>("forced");
        // No answer is scripted here, so the service's own data decides: build 0 must update,
        // build 1 may update, and build 5 has nothing newer.
        QTest::newRow("older than supported") << 0 << true << true;
        QTest::newRow("supported, not latest") << 1 << true << false;
        QTest::newRow("latest") << 5 << false << false;
    }

    // The demo data: the build decides which offer the service makes.
    void fakeServiceAnswersByBuild()
    {
        QFETCH(int, build);
        QFETCH(bool, hasUpdate);
        QFETCH(bool, forced);
        const auto result = fetch(build, std::nullopt, QStringLiteral("web"), QStringLiteral("1.0.0"));
        QVERIFY(result && result->ok());
        // A reference into result, which must stay alive while update is used. at() throws on a
        // missing key instead of adding one.
        const ordered_json &update = result->value().at("update");
        QCOMPARE(update.at("has_update").get<bool>(), hasUpdate);
        QCOMPARE(update.at("force_update").get<bool>(), forced);
        QVERIFY(result->value().at("app").at("marketplaces").at("android").is_array());
        QVERIFY(!result->value().contains("user_stats"));  // no token, no statistics
    }
};

// Runs the tests with a QCoreApplication: there is an event loop for the requests and timers, but
// no display is needed.
QTEST_GUILESS_MAIN(TestSettingsRepository)
#include "tst_settings_repository.moc"
