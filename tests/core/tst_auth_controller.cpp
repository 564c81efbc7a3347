#include "core/auth/auth_controller.h"

#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <optional>

using namespace velmora;
using velmora::testing::waitUntil;

namespace {

const QString kKnownMobile = QStringLiteral("9121234567");
const QString kNewMobile = QStringLiteral("9397654321");
const QString kDemoCode = QStringLiteral("1234");
const QString kNone = QStringLiteral("<none>");

QString orNone(const std::optional<QString> &text)
{
    return text ? *text : kNone;
}

// Every message written while alive.
QStringList *g_messages = nullptr;
QStringList *g_warnings = nullptr;
void collectMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (g_messages)
        g_messages->append(message);
    if (g_warnings && type >= QtWarningMsg)
        g_warnings->append(message);
}

// Collects every message written while it lives, debug lines included.
struct LogCapture
{
    LogCapture()
    {
        g_messages = &messages;
        g_warnings = &warnings;
        previous = qInstallMessageHandler(collectMessage);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        g_messages = nullptr;
        g_warnings = nullptr;
    }
    QStringList messages;
    QStringList warnings;  // of them, those of warning level and above
    QtMessageHandler previous = nullptr;
};

const QString kNotStoredText =
    QStringLiteral("ورود انجام نشد؛ اطلاعات ورود در حافظه امن دستگاه ذخیره نشد. دوباره تلاش کنید.");
const QString kNotRemovedText = QStringLiteral(
    "از حساب خارج شدید، اما اطلاعات ورود از حافظه امن دستگاه (کی‌رینگ) پاک نشد. این ورود در اجرای بعدی برنامه بازنمی‌گردد.");

}  // namespace

class TestAuthController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    std::unique_ptr<velmora::testing::FakePreferences> m_prefs;
    std::unique_ptr<AuthController> m_auth;
    const std::chrono::milliseconds m_defaultStoreLimit = secure_call::limit();

    void makeController(ApiTimeouts timeouts = {})
    {
        m_auth = std::make_unique<AuthController>(ApiService(m_service->apiBase(), timeouts),
                                                  m_messenger.get());
    }

    bool run(const std::function<void(AuthController::Done)> &start)
    {
        std::optional<bool> result;
        start([&result](bool ok) { result = ok; });
        if (!waitUntil([&] { return result.has_value(); }))
            qFatal("no result");
        return *result;
    }
    bool sendOtp(const QString &mobile)
    {
        return run([&](auto done) { m_auth->sendOtp(mobile, this, done); });
    }
    bool verifyOtp(const QString &mobile, const QString &code)
    {
        return run([&](auto done) { m_auth->verifyOtp(mobile, code, this, done); });
    }
    bool signIn(const QString &mobile)
    {
        return sendOtp(mobile) && verifyOtp(mobile, kDemoCode);
    }
    void restoreSession()
    {
        bool done = false;
        m_auth->restoreSessionFromStorage(this, [&done] { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
    }
    QString pref(const QString &key) const
    {
        const QCborValue value = m_prefs->values.value(key);
        return value.isString() ? value.toString() : kNone;
    }
    QStringList prefCalls(const QString &method) const
    {
        QStringList keys;
        for (const auto &call : m_prefs->calls) {
            if (call.method == method)
                keys.append(call.arguments.toMap().value(QStringLiteral("key")).toString());
        }
        return keys;
    }

private slots:
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_prefs = std::make_unique<velmora::testing::FakePreferences>(m_messenger.get());
        makeController();
    }
    void cleanup()
    {
        secure_call::limit() = m_defaultStoreLimit;
        m_auth.reset();
        m_prefs.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    // ---- Restore --------------------------------------------------------------------------

    void restoreFromStores_data()
    {
        QTest::addColumn<QString>("secureToken");  // kNone: nothing stored
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("displayMobile");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<int>("cooldown");
        QTest::addColumn<int>("remaining");

        QTest::newRow("session with odd stored values")
            << QStringLiteral("tok-1")
            << QVariantMap{{"auth_user_name", "  سارا احمدی "}, {"auth_user_first_name", "   "},
                           {"auth_user_display_mobile", " +989121234567"},
                           {"auth_user_can_change_username", "yes"},
                           {"auth_user_cooldown_days", "soon"}, {"auth_user_remaining_days", "3"}}
            << true << QStringLiteral("سارا احمدی") << kNone << QStringLiteral("09121234567")
            << false << 14 << 3;
        QTest::newRow("session without user keys")
            << QStringLiteral("tok-1") << QVariantMap{} << true << kNone << kNone << kNone
            << true << 14 << 0;
        QTest::newRow("no session: only the mobile is kept")
            << kNone
            << QVariantMap{{"auth_user_name", "سارا"}, {"auth_user_display_mobile", "+989121234567"},
                           {"auth_user_can_change_username", "false"}}
            << false << kNone << kNone << QStringLiteral("09121234567") << true << 14 << 0;
        QTest::newRow("empty secure token counts as none")
            << QString() << QVariantMap{{"auth_user_name", "سارا"}} << false << kNone << kNone << kNone
            << true << 14 << 0;
    }
    void restoreFromStores()
    {
        QFETCH(QString, secureToken);
        QFETCH(QVariantMap, stored);
        QFETCH(bool, loggedIn);
        QFETCH(QString, displayName);
        QFETCH(QString, firstName);
        QFETCH(QString, displayMobile);
        QFETCH(bool, canChange);
        QFETCH(int, cooldown);
        QFETCH(int, remaining);
        if (secureToken != kNone)
            m_secure->values.insert(QStringLiteral("auth_api_token"), secureToken);
        for (auto it = stored.begin(); it != stored.end(); ++it)
            m_prefs->values.insert(it.key(), it.value().toString());

        QSignalSpy changed(m_auth.get(), &AuthController::changed);
        restoreSession();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_auth->isLoggedIn(), loggedIn);
        QCOMPARE(orNone(m_auth->userDisplayName()), displayName);
        QCOMPARE(orNone(m_auth->userFirstName()), firstName);
        QCOMPARE(orNone(m_auth->userDisplayMobile()), displayMobile);
        QCOMPARE(m_auth->canChangeUsername(), canChange);
        QCOMPARE(m_auth->cooldownDays(), cooldown);
        QCOMPARE(m_auth->remainingDays(), remaining);
        QCOMPARE(m_auth->property("isLoggedIn").toBool(), loggedIn);
    }

    void restoreCarriesOlderTokenOver()
    {
        m_prefs->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("older-token"));
        restoreSession();
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), QStringLiteral("older-token"));
        QVERIFY(!m_prefs->values.contains(QStringLiteral("auth_api_token")));
    }

    void restoreFailureStillNotifies()
    {
        m_secure->failReads = true;
        m_prefs->values.insert(QStringLiteral("auth_user_display_mobile"), QStringLiteral("+989121234567"));
        QSignalSpy changed(m_auth.get(), &AuthController::changed);
        restoreSession();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(!m_auth->userDisplayMobile());
    }

    // ---- Sign-in --------------------------------------------------------------------------

    void signInStoresSessionAndLogsNoToken()
    {
        std::optional<LogCapture> log(std::in_place);

        QVERIFY(sendOtp(kKnownMobile));
        QCOMPARE(m_auth->lastCode(), std::optional<int>(1000));
        QCOMPARE(m_auth->lastOtpValue(), std::optional<QString>(kKnownMobile));

        std::optional<bool> result;
        m_auth->verifyOtp(kKnownMobile, kDemoCode, this, [&result](bool ok) { result = ok; });
        QVERIFY(m_auth->isVerifyingOtp());
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(*result);
        QVERIFY(!m_auth->isVerifyingOtp());
        QCOMPARE(m_auth->lastCode(), std::optional<int>(2005));

        // The session is stored before the call answers.
        const QString token = *m_auth->apiToken();
        QVERIFY(!token.isEmpty());
        QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), token);
        QCOMPARE(pref(QStringLiteral("auth_user_name")), QStringLiteral("سارا احمدی"));
        QCOMPARE(pref(QStringLiteral("auth_user_first_name")), QStringLiteral("سارا"));
        QCOMPARE(pref(QStringLiteral("auth_user_last_name")), QStringLiteral("احمدی"));
        QCOMPARE(pref(QStringLiteral("auth_user_username")), QStringLiteral("sara.ahmadi"));
        QCOMPARE(pref(QStringLiteral("auth_user_can_change_username")), QStringLiteral("true"));
        QCOMPARE(pref(QStringLiteral("auth_user_cooldown_days")), QStringLiteral("14"));
        QCOMPARE(pref(QStringLiteral("auth_user_remaining_days")), QStringLiteral("0"));
        QCOMPARE(pref(QStringLiteral("auth_user_mobile")), QStringLiteral("+989121234567"));
        QCOMPARE(pref(QStringLiteral("auth_user_display_mobile")), QStringLiteral("+989121234567"));
        QCOMPARE(pref(QStringLiteral("auth_user_email")), QStringLiteral("sara@example.com"));
        QCOMPARE(pref(QStringLiteral("auth_user_avatar")), kNone);
        QCOMPARE(orNone(m_auth->userDisplayMobile()), QStringLiteral("09121234567"));

        // A new controller over the same stores comes back signed in.
        m_auth->syncProfileSilent();
        QVERIFY(waitUntil([&] { return m_service->requestsTo(QStringLiteral("frontend/auth/profile/me")).size() == 1; }));
        makeController();
        restoreSession();
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(orNone(m_auth->userUsername()), QStringLiteral("sara.ahmadi"));

        const QStringList messages = log->messages;
        log.reset();
        for (const QString &message : messages)
            QVERIFY2(!message.contains(token), "a log line holds the session token");
    }

    // A code check whose token could not be kept in the secure store is no sign-in (the next
    // start would not find it). The session holder stays signed out with a message saying why,
    // nothing of the session is stored (only the mark that keeps a token the keyring may still
    // write from signing in at the next start), and no log line holds the token.
    void aRefusedSecureWriteIsNoSignIn()
    {
        m_secure->failWrites = true;
        QVERIFY(sendOtp(kKnownMobile));
        std::optional<LogCapture> log(std::in_place);
        QVERIFY(!verifyOtp(kKnownMobile, kDemoCode));
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(!m_auth->apiToken());
        QVERIFY(!m_auth->userDisplayName());
        QVERIFY(!m_auth->isVerifyingOtp());
        QCOMPARE(orNone(m_auth->lastMessage()), kNotStoredText);
        QVERIFY(m_secure->values.isEmpty());
        QCOMPARE(m_prefs->values.keys(), QStringList{QStringLiteral("auth_signed_out")});

        const QStringList messages = log->messages;
        log.reset();
        QCOMPARE(messages.filter(QStringLiteral("[SessionStore]")).size(), 1);
        const auto &tokens = m_service->state(QStringLiteral("auth_tokens"));
        QVERIFY(!tokens.empty());
        for (auto it = tokens.begin(); it != tokens.end(); ++it) {
            for (const QString &message : messages)
                QVERIFY2(!message.contains(QString::fromStdString(it.key())), "a log line holds the session token");
        }
    }

    // A code check that does not hand over a token is not a sign-in.
    void verifyOtpRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("lastCode");
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<int>("failure");  // the kind of lastFailure, -1 for none
        const int none = -1;
        const int wrongKind = int(ApiException::Kind::Type);
        // An answer that is neither a usable success nor a refusal is not understood: its
        // text (a success text, as often as not) is never offered as the outcome.
        QTest::newRow("2005 without data") << 200
            << QByteArray(R"({"succeed":true,"code":2005,"message":"ok"})") << QString::fromUtf8("2005") << kNone << kNone
            << wrongKind;
        QTest::newRow("2004 with an empty token") << 200
            << QByteArray(R"({"succeed":true,"code":2004,"message":"ok","data":{"api_token":"","user":{"id":1}}})")
            << QString::fromUtf8("2004") << kNone << kNone << wrongKind;
        // Only 2004 and 2005 sign in: a token in another successful answer is no session.
        QTest::newRow("other code") << 200
            << QByteArray(R"({"succeed":true,"code":2003,"data":{"api_token":"t"}})") << QString::fromUtf8("2003") << kNone << kNone
            << wrongKind;
        QTest::newRow("succeed of the wrong kind") << 200
            << QStringLiteral(R"({"succeed":"true","code":2005,"message":"خوش آمدید","data":{"api_token":"t"}})").toUtf8()
            << QString::fromUtf8("2005") << kNone << kNone << wrongKind;
        QTest::newRow("refusal") << 200
            << QStringLiteral(R"({"succeed":false,"code":2002,"message":"کد نادرست"})").toUtf8()
            << QString::fromUtf8("2002") << QStringLiteral("کد نادرست") << kNone << none;
        QTest::newRow("refused answer") << 500 << QByteArray(R"({"message":"down"})") << kNone << kNone
            << QString::fromUtf8("Exception: API Error: 500 - {message: down}") << int(ApiException::Kind::Http);
    }
    void verifyOtpRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, lastCode);
        QFETCH(QString, lastMessage);
        QFETCH(QString, lastError);
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"), {status, answer});
        QVERIFY(!verifyOtp(kKnownMobile, kDemoCode));
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(m_secure->values.isEmpty());
        QVERIFY(m_prefs->values.isEmpty());
        QCOMPARE(m_auth->lastCode() ? QString::number(*m_auth->lastCode()) : kNone, lastCode);
        QCOMPARE(orNone(m_auth->lastMessage()), lastMessage);
        QCOMPARE(orNone(m_auth->lastError()), lastError);
        QFETCH(int, failure);
        QCOMPARE(m_auth->lastFailure() ? int(m_auth->lastFailure()->kind()) : -1, failure);
        QVERIFY(!m_auth->isVerifyingOtp());
    }

    // A new sign-in leaves nothing of the previous user in the stores.
    void codeCheckRemovesKeysTheAnswerLacks()
    {
        for (const char *key : {"auth_user_name", "auth_user_first_name", "auth_user_last_name",
                                "auth_user_username", "auth_user_email", "auth_user_avatar",
                                "auth_user_mobile", "auth_user_display_mobile"})
            m_prefs->values.insert(QLatin1String(key), QStringLiteral("previous"));
        QVERIFY(signIn(kNewMobile));
        QCOMPARE(m_auth->lastCode(), std::optional<int>(2004));
        for (const char *key : {"auth_user_name", "auth_user_first_name", "auth_user_last_name",
                                "auth_user_username", "auth_user_email", "auth_user_avatar"})
            QVERIFY2(!m_prefs->values.contains(QLatin1String(key)), key);
        QCOMPARE(pref(QStringLiteral("auth_user_mobile")), QStringLiteral("+98") + kNewMobile);
        QCOMPARE(pref(QStringLiteral("auth_user_can_change_username")), QStringLiteral("true"));
        QVERIFY(!m_auth->userDisplayName());

        // After a restart the stores tell the same.
        makeController();
        restoreSession();
        QVERIFY(m_auth->isLoggedIn());
        QVERIFY(!m_auth->userDisplayName());
        QVERIFY(!m_auth->userAvatarUrl());
    }

    void secondCallWhileBusyGivesFalseAtOnce()
    {
        fake::ScriptedAnswer slow{200, QByteArray(R"({"succeed":true,"code":1000})")};
        slow.held = true;  // the first call stays busy until the second has its answer
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/send"), slow);
        std::optional<bool> first;
        m_auth->sendOtp(kKnownMobile, this, [&first](bool ok) { first = ok; });
        QSignalSpy changed(m_auth.get(), &AuthController::changed);
        std::optional<bool> second;
        m_auth->sendOtp(kKnownMobile, this, [&second](bool ok) { second = ok; });
        QVERIFY(waitUntil([&] { return second.has_value(); }));
        QVERIFY(!*second);
        QVERIFY(!first.has_value());
        QCOMPARE(changed.count(), 0);
        QVERIFY(waitUntil([&] { return m_service->requestsTo(QStringLiteral("frontend/auth/otp/send")).size() == 1; }));
        m_service->releaseHeld();
        QVERIFY(waitUntil([&] { return first.has_value(); }));
        QVERIFY(*first);
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/auth/otp/send")).size(), 1);
    }

    // No answer ever: the time-out ends the step and clears its busy flag.
    void silentServiceEndsInTimeout()
    {
        using namespace std::chrono_literals;
        makeController(ApiTimeouts{300ms, 300ms});
        fake::ScriptedAnswer silent;
        silent.noAnswer = true;
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"), silent);
        QVERIFY(!verifyOtp(kKnownMobile, kDemoCode));
        QVERIFY(!m_auth->isVerifyingOtp());
        QCOMPARE(orNone(m_auth->lastError()), QStringLiteral("Exception: پاسخ سرور دیر رسید. دوباره تلاش کنید."));
        QVERIFY(!m_auth->lastMessage());
    }

    void updateProfile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("answer");  // empty: the fake service answers
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("lastMessage");
        QTest::newRow("accepted") << 200 << QByteArray() << QByteArray() << true
            << QStringLiteral("پروفایل با موفقیت به‌روزرسانی شد.");
        QTest::newRow("refusal in the envelope") << 200 << QByteArray("application/json")
            << QStringLiteral(R"({"succeed":false,"code":3002,"message":"نام کاربری تکراری است"})").toUtf8()
            << false << QStringLiteral("نام کاربری تکراری است");
        QTest::newRow("refused JSON answer: map text form holds no JSON") << 422 << QByteArray("application/json")
            << QStringLiteral(R"({"succeed":false,"message":"نام کاربری تکراری است"})").toUtf8()
            << false << QStringLiteral("خطا در ارتباط با سرور.");
        QTest::newRow("raw body with a JSON object inside") << 500 << QByteArray("text/plain; charset=utf-8")
            << QStringLiteral(R"(error: {"message":"سرور مشغول است"} at 12)").toUtf8()
            << false << QStringLiteral("سرور مشغول است");
    }
    void updateProfile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(QString, lastMessage);
        QVERIFY(signIn(kNewMobile));
        const QString token = *m_auth->apiToken();
        if (!answer.isEmpty())
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/profile/update"),
                              {status, answer, contentType});
        QSignalSpy finished(m_auth.get(), &AuthController::updateProfileFinished);
        m_auth->updateProfile(QStringLiteral(" مینا "), QStringLiteral("رستمی"), QString(),
                              QStringLiteral("mina.r"));
        QVERIFY(finished.wait(velmora::testing::kWaitTimeoutMs));
        QCOMPARE(finished.first().first().toBool(), ok);
        QCOMPARE(orNone(m_auth->lastMessage()), lastMessage);
        QVERIFY(!m_auth->isUpdatingProfile());
        QCOMPARE(m_service->lastRequest().jsonBody()["api_token"].get<std::string>(), token.toStdString());
        if (ok) {
            QCOMPARE(pref(QStringLiteral("auth_user_name")), QStringLiteral("مینا رستمی"));
            QCOMPARE(pref(QStringLiteral("auth_user_username")), QStringLiteral("mina.r"));
            QCOMPARE(pref(QStringLiteral("auth_user_can_change_username")), QStringLiteral("false"));
            QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), token);
        } else {
            QVERIFY(status == 200 ? !m_auth->lastError()
                                  : m_auth->lastError()->startsWith(QStringLiteral("Exception: ")));
            QCOMPARE(pref(QStringLiteral("auth_user_name")), kNone);
        }
    }

    void checkUsername_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no token, no request") << false
            << QStringLiteral("{succeed: false, message: توکن در دسترس نیست}");
        QTest::newRow("taken") << true
            << QStringLiteral("{succeed: false, status: 200, message: این نام کاربری قبلاً انتخاب شده است., "
                              "data: {username: reza-karimi, available: false}}");
    }
    void checkUsername()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, expected);
        if (signedIn)
            QVERIFY(signIn(kKnownMobile));
        m_service->clearRequests();
        std::optional<nlohmann::ordered_json> answer;
        m_auth->checkUsername(QStringLiteral("reza-karimi"), this,
                              [&answer](const nlohmann::ordered_json &a) { answer = a; });
        QVERIFY(waitUntil([&] { return answer.has_value(); }));
        QCOMPARE(jsonTextForm(*answer), expected);
        QCOMPARE(m_service->requests().size(), signedIn ? 1 : 0);
    }

    void syncProfileSilentWithoutSessionSendsNothing()
    {
        m_auth->syncProfileSilent();
        velmora::testing::allowStrayEffects();
        QVERIFY(m_service->requests().isEmpty());
    }

    void syncProfileSilentKeepsTokenAndRefreshesUser()
    {
        QVERIFY(signIn(kKnownMobile));
        const QString token = *m_auth->apiToken();
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/profile/me"),
                          {200, QStringLiteral(R"({"succeed":true,"data":{"user":{"id":101,"name":"سارا ا.","avatar":"https:\/\/cdn\/a.png"}}})").toUtf8()});
        QSignalSpy changed(m_auth.get(), &AuthController::changed);
        m_auth->syncProfileSilent();
        QVERIFY(changed.wait(velmora::testing::kWaitTimeoutMs));
        QCOMPARE(orNone(m_auth->userDisplayName()), QStringLiteral("سارا ا."));
        QCOMPARE(pref(QStringLiteral("auth_user_avatar")), QStringLiteral("https://cdn/a.png"));
        // Keys the answer lacks keep what they held after a refresh.
        QCOMPARE(pref(QStringLiteral("auth_user_email")), QStringLiteral("sara@example.com"));
        QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), token);
        QCOMPARE(*m_auth->apiToken(), token);
    }

    // A service-supplied text of megabytes (a display name of 1.5 MB) is stored bounded, so
    // the preferences file stays far below the size the next start still reads; a name is
    // cut and marked, an address past the bound is not stored at all.
    void storedTextsAreBounded()
    {
        QVERIFY(signIn(kKnownMobile));
        const QString avatarBefore = pref(QStringLiteral("auth_user_avatar"));
        // Within the bound of one answer (4 MB) all together.
        const std::string hugeName(1500 * 1024, 'n');
        const std::string large(300 * 1024, 'x');
        const std::string hugeAddress = "https://cdn.example/" + std::string(300 * 1024, 'a') + ".png";
        const nlohmann::ordered_json answer{
            {"succeed", true},
            {"data", {{"user", {{"id", 101}, {"name", hugeName}, {"first_name", large}, {"last_name", "ا."},
                                {"username", large}, {"email", large}, {"mobile", large},
                                {"avatar", hugeAddress}}}}}};
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/profile/me"),
                          {200, QByteArray::fromStdString(answer.dump())});
        QSignalSpy changed(m_auth.get(), &AuthController::changed);
        m_auth->syncProfileSilent();
        QVERIFY(changed.wait(velmora::testing::kWaitTimeoutMs));

        qsizetype storedChars = 0;
        for (auto it = m_prefs->values.cbegin(); it != m_prefs->values.cend(); ++it) {
            const QString text = it.value().toString();
            QVERIFY2(text.size() <= 1024, qPrintable(it.key()));
            storedChars += text.size();
        }
        QVERIFY(storedChars < 16 * 1024);
        const QString name = pref(QStringLiteral("auth_user_name"));
        QVERIFY(name.startsWith(QStringLiteral("nnnn")));
        QVERIFY(name.endsWith(QChar(0x2026)));
        QCOMPARE(orNone(m_auth->userDisplayName()), name);
        QCOMPARE(pref(QStringLiteral("auth_user_avatar")), avatarBefore);
        QVERIFY(m_auth->isLoggedIn());
    }

    void clearSessionSignsOutAtOnceThenEmptiesStores()
    {
        QVERIFY(signIn(kKnownMobile));
        m_prefs->values.insert(QStringLiteral("guest_user_id"), QStringLiteral("g-1"));
        m_prefs->calls.clear();
        QSignalSpy changed(m_auth.get(), &AuthController::changed);
        m_auth->clearSession();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(!m_auth->userDisplayName());
        QVERIFY(m_secure->values.contains(QStringLiteral("auth_api_token")));  // not yet

        QVERIFY(waitUntil([&] { return prefCalls(QStringLiteral("remove")).size() == 13; }));
        QVERIFY(m_secure->values.isEmpty());
        // The sign-out is marked before the token goes, and the mark goes last, once it has.
        QCOMPARE(prefCalls(QStringLiteral("setString")), QStringList{QStringLiteral("auth_signed_out")});
        QCOMPARE(prefCalls(QStringLiteral("remove")),
                 (QStringList{"auth_api_token", "auth_user_name", "auth_user_first_name",
                              "auth_user_last_name", "auth_user_mobile", "auth_user_display_mobile",
                              "auth_user_email", "auth_user_avatar", "auth_user_username",
                              "auth_user_can_change_username", "auth_user_cooldown_days",
                              "auth_user_remaining_days", "auth_signed_out"}));
        QCOMPARE(m_prefs->values.keys(), QStringList{QStringLiteral("guest_user_id")});
    }

    // A secure store that refuses to forget the token is asked once more. One that keeps
    // refusing does not undo the sign-out: the user is signed out on screen and in every
    // request, the user's keys go, the end reports the failure with a message, and the next
    // start does not sign in with the token the store kept. Asked again later (the settings
    // page's button), the store forgets it. No log line holds the token.
    void logoutWhoseSecureDeleteIsRefused_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("removed");
        QTest::newRow("refused once: the second try removes it") << 1 << true;
        QTest::newRow("refused twice: signed out all the same") << 2 << false;
    }
    void logoutWhoseSecureDeleteIsRefused()
    {
        QFETCH(int, refusals);
        QFETCH(bool, removed);
        QVERIFY(signIn(kKnownMobile));
        const QString token = *m_auth->apiToken();
        m_secure->calls.clear();
        m_prefs->calls.clear();
        m_secure->failNextDeletes = refusals;
        std::optional<LogCapture> log(std::in_place);
        QSignalSpy finished(m_auth.get(), SIGNAL(clearSessionFinished(bool)));
        QList<bool> shown;
        connect(m_auth.get(), &AuthController::changed, this, [&] { shown.append(m_auth->isLoggedIn()); });

        m_auth->clearSession();
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        QCOMPARE(finished.first().first().toBool(), removed);
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(!shown.contains(true));
        QVERIFY(!m_auth->userDisplayName());
        QVERIFY(waitUntil([&] { return !m_prefs->values.contains(QStringLiteral("auth_user_name")); }));
        QCOMPARE(m_secure->methodsCalled(), QStringList(2, QStringLiteral("delete")));
        QCOMPARE(m_auth->storedSessionLeft(), !removed);
        if (removed) {
            QVERIFY(!m_secure->values.contains(QStringLiteral("auth_api_token")));
            QVERIFY(waitUntil([&] { return !m_prefs->values.contains(QStringLiteral("auth_signed_out")); }));
        } else {
            QCOMPARE(orNone(m_auth->lastMessage()), kNotRemovedText);
            QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), token);
            QCOMPARE(pref(QStringLiteral("auth_signed_out")), QStringLiteral("true"));

            // The next start keeps the user signed out.
            makeController();
            restoreSession();
            QVERIFY(!m_auth->isLoggedIn());
            // It asks the store once more itself, which forgets the token now.
            QVERIFY(waitUntil([&] { return !m_auth->storedSessionLeft(); }));
            QVERIFY(!m_secure->values.contains(QStringLiteral("auth_api_token")));
            QVERIFY(waitUntil([&] { return !m_prefs->values.contains(QStringLiteral("auth_signed_out")); }));
            QVERIFY(!m_auth->isLoggedIn());
        }

        const QStringList messages = log->messages;
        log.reset();
        QCOMPARE(messages.filter(QStringLiteral("[SessionStore] the session token could not be removed")).size(),
                 refusals);
        for (const QString &message : messages)
            QVERIFY2(!message.contains(token), "a log line holds the session token");
    }

    // The settings page's button asks the store again to forget a token it kept at the
    // sign-out; a sign-in since has stored its own token, and then nothing is asked.
    void aKeptTokenIsForgottenWhenAskedAgain()
    {
        QVERIFY(signIn(kKnownMobile));
        m_secure->failNextDeletes = 2;
        QSignalSpy finished(m_auth.get(), SIGNAL(clearSessionFinished(bool)));
        m_auth->clearSession();
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        QVERIFY(m_auth->storedSessionLeft());
        QSignalSpy changed(m_auth.get(), &AuthController::changed);

        m_auth->forgetStoredSession();
        QVERIFY(waitUntil([&] { return finished.count() == 2; }));
        QVERIFY(finished.last().first().toBool());
        QVERIFY(!m_auth->storedSessionLeft());
        QVERIFY(changed.count() >= 1);
        QVERIFY(!m_secure->values.contains(QStringLiteral("auth_api_token")));
        QVERIFY(waitUntil([&] { return !m_prefs->values.contains(QStringLiteral("auth_signed_out")); }));

        QVERIFY(signIn(kNewMobile));
        m_secure->calls.clear();
        m_auth->forgetStoredSession();
        velmora::testing::allowStrayEffects();
        QVERIFY(m_secure->calls.isEmpty());
        QVERIFY(m_auth->isLoggedIn());
    }

    // What a session had under way when the user signed out changes nothing once it ends: a
    // profile answer arriving late (a refresh, or a save that was slow with its avatar), or the
    // secure store answering a token write late, does not sign the account back in nor show
    // its name; nor, when another account signed in meanwhile, does it touch that one.
    void lateWorkOfAnEndedSessionChangesNothing_data()
    {
        QTest::addColumn<QString>("late");
        QTest::addColumn<bool>("nextAccount");
        QTest::newRow("profile answer after the sign-out") << QStringLiteral("refresh") << false;
        QTest::newRow("sign-in's token write answered after a sign-out") << QStringLiteral("store") << false;
        QTest::newRow("profile save answered after the sign-out") << QStringLiteral("save") << false;
        QTest::newRow("profile save answered after another sign-in") << QStringLiteral("save") << true;
    }
    void lateWorkOfAnEndedSessionChangesNothing()
    {
        QFETCH(QString, late);
        QFETCH(bool, nextAccount);
        const QString mePath = QStringLiteral("frontend/auth/profile/me");
        const QString savePath = QStringLiteral("frontend/auth/profile/update");
        QVERIFY(signIn(kKnownMobile));
        if (late == QLatin1String("store")) {
            // A sign-in again (the refresh does not write the token), its write answered late.
            m_auth->clearSession(this, [](bool) {});
            QVERIFY(waitUntil([&] { return !m_secure->values.contains(QStringLiteral("auth_api_token")); }));
            QVERIFY(sendOtp(kNewMobile));
            m_secure->holdWriteAnswers = true;
        } else {
            fake::ScriptedAnswer held{200, QStringLiteral(R"({"succeed":true,"code":%1,"message":"","data":{"user":)"
                                                          R"({"id":101,"name":"سارا احمدی","mobile":"+989121234567"}}})")
                                               .arg(late == QLatin1String("save") ? 3003 : 200).toUtf8()};
            held.held = true;
            m_service->script(QStringLiteral("POST"), late == QLatin1String("save") ? savePath : mePath, held, 1);
        }
        std::optional<LogCapture> log(std::in_place);
        QSignalSpy saved(m_auth.get(), &AuthController::updateProfileFinished);
        if (late == QLatin1String("save"))
            m_auth->updateProfile(QStringLiteral("سارا"), QStringLiteral("احمدی"));
        else if (late == QLatin1String("store"))
            m_auth->verifyOtp(kNewMobile, kDemoCode, this, [](bool) {});
        else
            m_auth->syncProfileSilent();
        if (late == QLatin1String("store"))
            QVERIFY(waitUntil([&] { return m_secure->heldCount() == 1; }));
        else
            QVERIFY(waitUntil([&] { return m_service->heldCount() == 1; }));

        QSignalSpy finished(m_auth.get(), SIGNAL(clearSessionFinished(bool)));
        m_auth->clearSession();
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        QVERIFY(!m_auth->isLoggedIn());
        QString nextToken;
        if (nextAccount) {
            QVERIFY(signIn(kNewMobile));
            nextToken = *m_auth->apiToken();
        }
        if (late == QLatin1String("store")) {
            m_secure->releaseHeld();
        } else {
            m_service->releaseHeld();
            // Handled: dropped, or (wrongly) taken as the signed-out user's profile.
            QVERIFY(waitUntil([&] { return log->messages.filter(QStringLiteral("ended session")).size() == 1
                                           || m_auth->userDisplayName().has_value()
                                           || m_auth->isLoggedIn() != nextAccount; }));
        }
        if (late == QLatin1String("save"))
            QVERIFY(waitUntil([&] { return saved.count() == 1; }));
        velmora::testing::allowStrayEffects();
        log.reset();
        QCOMPARE(orNone(m_auth->userDisplayName()), kNone);
        if (nextAccount) {
            QCOMPARE(m_auth->apiToken(), std::optional<QString>(nextToken));
            QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), nextToken);
            QCOMPARE(pref(QStringLiteral("auth_user_name")), kNone);
        } else {
            QVERIFY(!m_auth->isLoggedIn());
            QVERIFY(!m_secure->values.contains(QStringLiteral("auth_api_token")));
        }
        if (late == QLatin1String("save"))
            QVERIFY(!saved.first().first().toBool());
    }

    // A keyring that does not answer holds neither start-up nor a sign-in beyond its time
    // limit: start-up goes on signed out with a logged reason; the code check fails with a
    // message that names the keyring. Their late answers: the session read late is taken
    // (signed in, announced once), as nothing else began meanwhile; a token written late is
    // removed again, so the next start does not sign in a sign-in that failed.
    void silentKeyringIsBounded_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("session read at start-up") << true;
        QTest::newRow("token write of the code check") << false;
    }
    void silentKeyringIsBounded()
    {
        QFETCH(bool, atStart);
        using namespace std::chrono_literals;
        secure_call::limit() = 300ms;
        std::optional<LogCapture> log(std::in_place);
        if (atStart) {
            m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-1"));
            m_prefs->values.insert(QStringLiteral("auth_user_name"), QStringLiteral("سارا احمدی"));
            m_secure->holdReads = true;
            restoreSession();
            QVERIFY(!m_auth->isLoggedIn());
            QCOMPARE(log->messages.filter(QStringLiteral("starting signed out")).size(), 1);
            QCOMPARE(m_secure->heldCount(), 1);
            QSignalSpy accounts(m_auth.get(), &AuthController::accountChanged);
            QSignalSpy changed(m_auth.get(), &AuthController::changed);
            m_secure->releaseHeld();
            QVERIFY(waitUntil([&] { return m_auth->isLoggedIn(); }));
            QCOMPARE(m_auth->apiToken(), std::optional<QString>(QStringLiteral("tok-1")));
            QCOMPARE(orNone(m_auth->userDisplayName()), QStringLiteral("سارا احمدی"));
            QCOMPARE(accounts.count(), 1);
            QCOMPARE(changed.count(), 1);
        } else {
            QVERIFY(sendOtp(kKnownMobile));
            m_secure->holdWriteAnswers = true;
            QVERIFY(!verifyOtp(kKnownMobile, kDemoCode));
            QVERIFY(!m_auth->isLoggedIn());
            QVERIFY(!m_auth->isVerifyingOtp());
            QVERIFY(orNone(m_auth->lastMessage()).contains(QStringLiteral("کی‌رینگ")));
            // The store took the token; its answer comes after the limit.
            QVERIFY(m_secure->values.contains(QStringLiteral("auth_api_token")));
            m_secure->releaseHeld();
            QVERIFY(waitUntil([&] { return !m_secure->values.contains(QStringLiteral("auth_api_token")); }));
            QVERIFY(!m_auth->isLoggedIn());
        }
        log.reset();
    }

    // A session the keyring hands over late is taken only while nothing else happened to the
    // session: not once the user signed in meanwhile (that account stays), nor once a code
    // was asked for or a code check is under way (the user is signing in anew).
    void aLateSessionGivesWayToTheUser_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("signed in") << QStringLiteral("sign-in");
        QTest::newRow("code check under way") << QStringLiteral("code check");
        QTest::newRow("code asked for") << QStringLiteral("code asked");
    }
    void aLateSessionGivesWayToTheUser()
    {
        QFETCH(QString, meanwhile);
        using namespace std::chrono_literals;
        secure_call::limit() = 300ms;
        m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-old"));
        m_secure->holdReads = true;
        restoreSession();
        QVERIFY(!m_auth->isLoggedIn());
        m_secure->holdReads = false;
        std::optional<bool> verified;
        if (meanwhile == QLatin1String("sign-in")) {
            m_secure->values.remove(QStringLiteral("auth_api_token"));
            QVERIFY(signIn(kNewMobile));
        } else if (meanwhile == QLatin1String("code asked")) {
            QVERIFY(sendOtp(kNewMobile));
        } else {
            QVERIFY(sendOtp(kNewMobile));
            fake::ScriptedAnswer held{200, QByteArray(R"({"succeed":false,"code":2002,"message":"کد نادرست"})")};
            held.held = true;
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"), held, 1);
            m_auth->verifyOtp(kNewMobile, kDemoCode, this, [&verified](bool ok) { verified = ok; });
            QVERIFY(waitUntil([&] { return m_service->heldCount() == 1; }));
        }
        const std::optional<QString> before = m_auth->apiToken();
        m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-old"));
        m_secure->releaseHeld();
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_auth->apiToken(), before);
        if (meanwhile == QLatin1String("code check")) {
            m_service->releaseHeld();
            QVERIFY(waitUntil([&] { return verified.has_value(); }));
            QVERIFY(!m_auth->isLoggedIn());
        }
    }

    // A settings visit (the profile refreshed) and a profile update keep the token as it is:
    // the user's fields go to the preferences, and the keyring is not asked, so one that
    // refuses or does not answer (its password prompt open) changes nothing and shows no
    // prompt. The session stays as it was, in every view, at every moment.
    void aProfileRefreshLeavesTheKeyringAlone_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("late");
        QTest::newRow("settings visit, keyring refuses") << false << false;
        QTest::newRow("settings visit, keyring silent") << false << true;
        QTest::newRow("profile update, keyring refuses") << true << false;
        QTest::newRow("profile update, keyring silent") << true << true;
    }
    void aProfileRefreshLeavesTheKeyringAlone()
    {
        QFETCH(bool, update);
        QFETCH(bool, late);
        using namespace std::chrono_literals;
        QVERIFY(signIn(kKnownMobile));
        const QString token = *m_auth->apiToken();
        makeController();  // a returning user: the session comes from the stores
        restoreSession();
        QVERIFY(m_auth->isLoggedIn());
        secure_call::limit() = 300ms;
        if (late)
            m_secure->holdWriteAnswers = true;
        else
            m_secure->failWrites = true;
        m_secure->calls.clear();
        m_prefs->values.remove(QStringLiteral("auth_user_name"));
        QList<bool> shown;
        connect(m_auth.get(), &AuthController::changed, this, [&] { shown.append(m_auth->isLoggedIn()); });
        if (update) {
            QVERIFY(run([&](auto done) {
                m_auth->updateProfile(token, QStringLiteral("سارا"), QStringLiteral("احمدی"), std::nullopt,
                                      std::nullopt, this, done);
            }));
        } else {
            m_auth->syncProfileSilent();
            QVERIFY(waitUntil([&] { return pref(QStringLiteral("auth_user_name")) != kNone; }));
        }
        velmora::testing::allowStrayEffects();
        QCOMPARE(m_secure->calls.size(), 0);
        QCOMPARE(pref(QStringLiteral("auth_user_name")), QStringLiteral("سارا احمدی"));
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(m_auth->apiToken(), std::optional<QString>(token));
        QCOMPARE(orNone(m_auth->userDisplayName()), QStringLiteral("سارا احمدی"));
        QVERIFY(!shown.contains(false));
        QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), token);
    }

    // What a code check reports agrees with what the next start finds: a token write the
    // keyring never confirms (it may still carry it out after the plug-in gave up), and a
    // sign-out mark the preferences do not let go of, are no sign-in, now or at the next
    // start.
    void aSignInIsWhatTheNextStartFinds_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("nothing in the way") << QString() << true;
        QTest::newRow("token write never confirmed") << QStringLiteral("unconfirmed") << false;
        QTest::newRow("mark of a sign-out kept") << QStringLiteral("mark kept") << false;
    }
    void aSignInIsWhatTheNextStartFinds()
    {
        QFETCH(QString, trouble);
        QFETCH(bool, signedIn);
        using namespace std::chrono_literals;
        secure_call::limit() = 300ms;
        QVERIFY(sendOtp(kKnownMobile));
        if (trouble == QLatin1String("unconfirmed")) {
            m_secure->holdWriteAnswers = true;
        } else if (trouble == QLatin1String("mark kept")) {
            // An earlier sign-out left its mark, and the preferences now refuse every change.
            m_prefs->values.insert(QStringLiteral("auth_signed_out"), QStringLiteral("true"));
            m_prefs->failWrites = true;
        }
        QCOMPARE(verifyOtp(kKnownMobile, kDemoCode), signedIn);
        QCOMPARE(m_auth->isLoggedIn(), signedIn);

        // The next start, with the keyring still silent about the write.
        m_prefs->failWrites = false;
        makeController();
        restoreSession();
        QCOMPARE(m_auth->isLoggedIn(), signedIn);
        if (!signedIn)
            QVERIFY(waitUntil([&] { return !m_secure->values.contains(QStringLiteral("auth_api_token")); }));
    }

    // A sign-out on a full preferences disk holds (signed out now and at the next start); the
    // user's name, user name and mobile it could not remove go at the next start, so the start
    // after it knows nothing of that user.
    void aSignOutOnAFullDiskLeavesNoUserBehind()
    {
        QVERIFY(signIn(kKnownMobile));
        m_prefs->failWrites = true;
        QSignalSpy finished(m_auth.get(), SIGNAL(clearSessionFinished(bool)));
        m_auth->clearSession();
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        QVERIFY(!m_auth->isLoggedIn());
        QCOMPARE(pref(QStringLiteral("auth_user_mobile")), QStringLiteral("+989121234567"));

        m_prefs->failWrites = false;
        makeController();
        restoreSession();
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(!m_auth->userDisplayName());
        QVERIFY(waitUntil([&] {
            for (const QString &key : m_prefs->values.keys()) {
                if (key.startsWith(QLatin1String("auth_user_")))
                    return false;
            }
            return true;
        }));
        makeController();
        restoreSession();
        QVERIFY(!m_auth->userDisplayMobile());
        QVERIFY(!m_auth->userDisplayName());
    }

    // A desktop without a keyring service: a guest's start says nothing (a normal start writes
    // nothing to stderr), a returning user's start says why the session is gone; a sign-in
    // says that the keyring is missing.
    void withoutAKeyring_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::newRow("guest") << false;
        QTest::newRow("returning user") << true;
    }
    void withoutAKeyring()
    {
        QFETCH(bool, returning);
        m_secure->unavailable = true;
        m_secure->failReads = true;
        m_secure->failWrites = true;
        if (returning) {
            m_prefs->values.insert(QStringLiteral("auth_user_name"), QStringLiteral("سارا احمدی"));
            m_prefs->values.insert(QStringLiteral("auth_user_can_change_username"), QStringLiteral("true"));
        }
        QStringList warnings;
        {
            std::optional<LogCapture> log(std::in_place);
            restoreSession();
            warnings = log->warnings;
        }
        QVERIFY(!m_auth->isLoggedIn());
        QCOMPARE(warnings.size(), returning ? 1 : 0);

        QVERIFY(sendOtp(kKnownMobile));
        QVERIFY(!verifyOtp(kKnownMobile, kDemoCode));
        QVERIFY2(orNone(m_auth->lastMessage()).contains(QStringLiteral("کی‌رینگ) ندارد")),
                 qPrintable(orNone(m_auth->lastMessage())));
        // Nothing was written, so nothing is marked for the next start either.
        velmora::testing::allowStrayEffects();
        QVERIFY(!m_prefs->values.contains(QStringLiteral("auth_signed_out")));
    }

    // A code check whose session could not be stored keeps what the service answered: the
    // next press with the same code stores it without a second code check (the service
    // takes a code once).
    void aCodeIsCheckedOnceForItsSession()
    {
        QVERIFY(sendOtp(kKnownMobile));
        m_secure->failWrites = true;
        QVERIFY(!verifyOtp(kKnownMobile, kDemoCode));
        QVERIFY(!m_auth->isLoggedIn());
        QCOMPARE(orNone(m_auth->lastMessage()), kNotStoredText);
        m_secure->failWrites = false;
        QVERIFY(verifyOtp(kKnownMobile, kDemoCode));
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(m_auth->lastCode(), std::optional<int>(2005));
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/auth/otp/verify")).size(), 1);
        QCOMPARE(m_secure->values.value(QStringLiteral("auth_api_token")), *m_auth->apiToken());
        QCOMPARE(pref(QStringLiteral("auth_user_name")), QStringLiteral("سارا احمدی"));
        // Another code is checked with the service as usual.
        m_secure->failWrites = true;
        QSignalSpy finished(m_auth.get(), SIGNAL(clearSessionFinished(bool)));
        m_auth->clearSession();
        QVERIFY(waitUntil([&] { return finished.count() == 1; }));
        m_secure->failWrites = false;
        QVERIFY(!verifyOtp(kKnownMobile, QStringLiteral("9999")));
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/auth/otp/verify")).size(), 2);
    }

    // The service forgetting the session: a 401 to a request that carried the session's token
    // (in its query, its JSON body or a form field) ends the session as a sign-out does (the
    // stores are emptied, so nothing of it comes back and the next request goes out as a
    // guest's) and says so once, however many requests it refuses. A 401 for a token that is
    // no longer the session's, or for a request without one, changes nothing. An HTTP success
    // whose answer says "status" 401 is the same refusal.
    void refusedTokenEndsTheSession_data()
    {
        QTest::addColumn<QString>("carrier");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray unauthenticated = R"({"message":"Unauthenticated."})";
        QTest::newRow("query") << QStringLiteral("query") << 401 << unauthenticated;
        QTest::newRow("JSON body") << QStringLiteral("json") << 401 << unauthenticated;
        QTest::newRow("form field") << QStringLiteral("form") << 401 << unauthenticated;
        QTest::newRow("status 401 inside a success, query")
            << QStringLiteral("query") << 200
            << QByteArray(R"({"succeed":false,"status":401,"message":"Unauthenticated."})");
        QTest::newRow("status \"401\" inside a success, JSON body")
            << QStringLiteral("json") << 200 << QByteArray(R"({"succeed":false,"status":"401","message":"توکن نامعتبر"})");
    }
    void refusedTokenEndsTheSession()
    {
        QFETCH(QString, carrier);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const QString path = QStringLiteral("frontend/anything");
        const fake::ScriptedAnswer refused{status, body};
        m_service->script(QStringLiteral("GET"), path, refused);
        m_service->script(QStringLiteral("POST"), path, refused);
        QTemporaryFile upload;
        QVERIFY(upload.open());
        upload.write("x");
        upload.flush();
        ApiService api(m_service->apiBase());
        auto send = [&](const QString &token) {
            bool answered = false;
            auto done = [&answered](const ApiResult &) { answered = true; };
            if (carrier == QLatin1String("query"))
                api.get(path + QStringLiteral("?page=1&api_token=") + token, this, done);
            else if (carrier == QLatin1String("json"))
                api.post(path, nlohmann::ordered_json{{"api_token", token.toStdString()}}, this, done);
            else
                api.postMultipart(path, upload.fileName(), QStringLiteral("avatar"),
                                  {{QStringLiteral("api_token"), token}}, this, done);
            return waitUntil([&] { return answered; });
        };

        QVERIFY(signIn(kKnownMobile));
        const QString token = *m_auth->apiToken();
        m_auth->watchSession();
        QSignalSpy notices(m_auth.get(), &AuthController::notice);
        QSignalSpy signOuts(m_auth.get(), SIGNAL(clearSessionFinished(bool)));

        QVERIFY(send(QString()));  // carries no token
        QVERIFY(m_auth->isLoggedIn());
        QVERIFY(send(token));
        QVERIFY(!m_auth->isLoggedIn());
        QVERIFY(send(token));  // another refusal of the same session
        QCOMPARE(notices.count(), 1);
        QCOMPARE(notices.first().first().toString(),
                 QStringLiteral("ورود شما دیگر معتبر نیست و از حساب خارج شدید. برای ادامه دوباره وارد شوید."));
        QVERIFY(waitUntil([&] { return !m_secure->values.contains(QStringLiteral("auth_api_token")); }));
        QVERIFY(waitUntil([&] { return !m_prefs->values.contains(QStringLiteral("auth_user_name")); }));
        QCOMPARE(signOuts.count(), 0);  // not the sign-out the user asked for

        // A new session is not ended by a refusal of the old one.
        QVERIFY(signIn(kNewMobile));
        QVERIFY(*m_auth->apiToken() != token);
        QVERIFY(send(token));
        QVERIFY(m_auth->isLoggedIn());
        QCOMPARE(notices.count(), 1);
    }
};

QTEST_MAIN(TestAuthController)
#include "tst_auth_controller.moc"
