/*
 * Runs AuthRepository against a fake service that listens for real requests, and checks what is
 * sent, what comes back and what the repository remembers. Each test or data row gets a new
 * service and repository. Small helpers start a request, turn the event loop until the callback
 * fires and return the result, so tests read as straight-line code. Answers come from the fake
 * service's own logic or are scripted for one path, which must happen before the request
 * concerned. Throughout, a result that is ok() means only that the answer could be read; whether
 * the service agreed is told by "succeed" and "code".
 */
#include "core/auth/auth_repository.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;
using nlohmann::ordered_json;

namespace {

const QString kKnownMobile = QStringLiteral("9121234567");  // a user of the fixture
// Verifying this number gives code 2004 where the known one gives 2005. Both are written without
// the country code, which is sent in a field of its own.
const QString kNewMobile = QStringLiteral("9397654321");
// The code the fake service accepts; a different one, such as 9999 below, is answered with 2002.
const QString kDemoCode = QStringLiteral("1234");

// Turns a callback request into a blocking call. R must be named by the caller, since it cannot be
// deduced from start. An empty return means that no answer came within kWaitTimeoutMs. The loop
// has to process events itself, because network replies are delivered through the event loop.
template <typename R, typename Start>
std::optional<R> await(Start start)
{
    std::optional<R> result;
    start([&result](const R &r) { result = r; });
    QElapsedTimer timer;
    timer.start();
    while (!result && timer.elapsed() < velmora::testing::kWaitTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result;
}

// Streaming a plain literal into a test row would store a QString, which does not match a
// QByteArray column.
QByteArray scripted(const char *json)
{
    return QByteArray(json);
}

}  // namespace

// The test object passes itself as the receiver of nearly all requests, so it outlives them; the
// last test uses a receiver of its own to show what happens otherwise.
class TestAuthRepository : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<AuthRepository> m_repo;

    // A missing answer ends the whole run through qFatal. QVERIFY is no choice here, because it
    // leaves with a plain return and this function has to return a value.
    AuthRepository::OtpResult sendOtp(const QString &mobile)
    {
        auto r = await<AuthRepository::OtpResult>([&](auto done) { m_repo->sendOtp(mobile, this, done); });
        if (!r)
            qFatal("no answer");
        return *r;
    }
    AuthRepository::TokenResult verifyOtp(const QString &mobile, const QString &code)
    {
        auto r = await<AuthRepository::TokenResult>(
            [&](auto done) { m_repo->verifyOtp(mobile, code, this, done); });
        if (!r)
            qFatal("no answer");
        return *r;
    }
    // The first and last name are fixed, so tests vary only the avatar path and the username. An
    // empty optional means that the caller did not give the value, which differs from giving an
    // empty text.
    AuthRepository::TokenResult updateProfile(const QString &token, const std::optional<QString> &avatar,
                                              const std::optional<QString> &username)
    {
        auto r = await<AuthRepository::TokenResult>([&](auto done) {
            m_repo->updateProfile(token, QStringLiteral("مینا"), QStringLiteral("رستمی"), avatar,
                                  username, this, done);
        });
        if (!r)
            qFatal("no answer");
        return *r;
    }
    // Signs in the way a client would: ask for a code first, then verify it. The empty string
    // stands for failure, either because the call failed or because the answer had no data.
    QString signIn(const QString &mobile)
    {
        sendOtp(mobile);
        const auto result = verifyOtp(mobile, kDemoCode);
        return result.ok() && result.value().data ? result.value().data->apiToken : QString();
    }

private slots:
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        // The service has to listen before its base address is taken for the repository on the
        // next line.
        QVERIFY(m_service->listen());
        m_repo = std::make_unique<AuthRepository>(ApiService(m_service->apiBase()));
    }
    void cleanup()
    {
        // The repository goes first, so that it never outlives the service it talks to.
        m_repo.reset();
        m_service.reset();
    }

    void sendOtpAcceptedThenAskedToWait()
    {
        const auto first = sendOtp(kKnownMobile);
        QVERIFY(first.ok());
        QCOMPARE(first.value().code, 1000);
        QVERIFY(first.value().succeed);
        QCOMPARE(m_service->lastRequest().path, QStringLiteral("frontend/auth/otp/send"));
        // The bytes are compared exactly, so the key order and the separate country code are part
        // of the check.
        QCOMPARE(m_service->lastRequest().body,
                 QByteArray(R"({"mobile":"9121234567","country_code":"+98"})"));
        QCOMPARE(m_repo->lastOtpValue(), std::optional<QString>(kKnownMobile));
        QCOMPARE(m_repo->lastOtpWaitSeconds(), std::optional<int>(120));

        // Asking again at once is refused with 1007, yet the result is still ok(), because a
        // refusal is a readable answer and not an error.
        const auto second = sendOtp(kKnownMobile);
        QVERIFY(second.ok());
        QCOMPARE(second.value().code, 1007);
        QVERIFY(!second.value().succeed);
        // The remaining time is compared loosely, as the service may already have counted down
        // from 120 between the two requests.
        QVERIFY(m_repo->lastOtpWaitSeconds() && *m_repo->lastOtpWaitSeconds() > 100);
        QCOMPARE(m_repo->lastOtpValue(), std::optional<QString>(kKnownMobile));
    }

    // "wait" is read from any answered code request, refused ones too.
    void waitSeconds_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("wait");  // -1: none
        QTest::newRow("numeric text on a refusal")
            << scripted(R"({"succeed":false,"code":1007,"data":{"wait":"75"}})") << 75;
        QTest::newRow("integer") << scripted(R"({"succeed":false,"code":1007,"data":{"wait":75}})") << 75;
        // As for the integers of the records, 75 and "75" are accepted but 75.0 is not. There is
        // no default here: an unusable value leaves no wait at all.
        QTest::newRow("whole fraction") << scripted(R"({"succeed":false,"code":1007,"data":{"wait":75.0}})") << -1;
        QTest::newRow("not a number") << scripted(R"({"succeed":false,"code":1007,"data":{"wait":"soon"}})") << -1;
        QTest::newRow("null") << scripted(R"({"succeed":false,"code":1007,"data":{"wait":null}})") << -1;
        QTest::newRow("no data") << scripted(R"({"succeed":true,"code":1000})") << -1;
        // The list does hold an object with a usable wait of 5, but only "data" that is itself an
        // object is looked at.
        QTest::newRow("data a list") << scripted(R"({"succeed":false,"code":1007,"data":[{"wait":5}]})") << -1;
    }
    void waitSeconds()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, wait);
        // An earlier answer's value must not survive.
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/send"),
                          {200, QByteArray(R"({"succeed":false,"code":1007,"data":{"wait":9}})")}, 1);
        // The final 1 limits each scripted answer to one request, so they are used up in order:
        // the first request gets the wait of 9, the second gets the row's answer.
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/send"), {200, answer}, 1);
        sendOtp(kKnownMobile);
        // Making sure that 9 was stored gives the next check its meaning: a row expecting none
        // then proves that the old value was cleared, not merely that nothing was ever there.
        QCOMPARE(m_repo->lastOtpWaitSeconds(), std::optional<int>(9));
        const auto result = sendOtp(kKnownMobile);
        QVERIFY(result.ok());
        QCOMPARE(m_repo->lastOtpWaitSeconds(), wait < 0 ? std::nullopt : std::optional<int>(wait));
        // Neither scripted answer carries a "value", so no number is remembered even though one
        // was sent in the request.
        QVERIFY(!m_repo->lastOtpValue());
    }

    void verifyOtp_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("resultCode");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("answer");  // empty: the fake service answers
        QTest::newRow("known user") << kKnownMobile << kDemoCode << 2005 << true << QByteArray();
        QTest::newRow("new user") << kNewMobile << kDemoCode << 2004 << true << QByteArray();
        QTest::newRow("wrong code") << kKnownMobile << QStringLiteral("9999") << 2002 << false << QByteArray();
        // Only 2004 and 2005 sign in: a token in any other successful answer is not a session.
        QTest::newRow("success with another code") << kKnownMobile << kDemoCode << 2003 << false
            << QByteArray(R"({"succeed":true,"code":2003,"data":{"api_token":"t-2003","user":{"id":5}}})");
    }
    // This slot shares its name with the helper that takes a number and a code. The arguments tell
    // them apart, and Qt Test runs only the slot.
    void verifyOtp()
    {
        QFETCH(QString, mobile);
        QFETCH(QString, code);
        QFETCH(int, resultCode);
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, answer);
        // Only the verify path is scripted, so the code request below is still answered by the
        // fake service itself.
        if (!answer.isEmpty())
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"), {200, answer});
        sendOtp(mobile);
        const auto result = verifyOtp(mobile, code);
        QVERIFY(result.ok());
        QCOMPARE(result.value().code, resultCode);
        // In this request "token" is the code the user typed, not the api token that the answer
        // brings.
        QCOMPARE(m_service->lastRequest().body,
                 (QStringLiteral(R"({"token":")") + code + QStringLiteral(R"(","mobile":")") + mobile
                  + QStringLiteral(R"("})")).toUtf8());
        // Token and user must appear together or not at all. In the 2003 row the answer holds both
        // and reports success, yet neither may be kept.
        QCOMPARE(m_repo->apiToken().has_value(), signedIn);
        QCOMPARE(m_repo->currentUser().has_value(), signedIn);
        if (signedIn) {
            QCOMPARE(*m_repo->apiToken(), result.value().data->apiToken);
            // The service returns the number with its country code, so 9121234567 becomes
            // +989121234567 in the stored user.
            QCOMPARE(m_repo->currentUser()->mobile, std::optional<QString>(QStringLiteral("+98") + mobile));
        }
    }

    void emptyTokenOrMissingUserKeepsEarlierValues()
    {
        const QString token = signIn(kKnownMobile);
        QVERIFY(!token.isEmpty());
        // Code 2005 makes this a sign-in answer, but it has an empty token and no user. Each part
        // is taken over only when it is there, so the repeated sign-in must not wipe the session
        // already held.
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"),
                          {200, QByteArray(R"({"succeed":true,"code":2005,"data":{"api_token":""}})")});
        const auto result = verifyOtp(kKnownMobile, kDemoCode);
        QVERIFY(result.ok() && result.value().succeed);
        QCOMPARE(m_repo->apiToken(), std::optional<QString>(token));
        QCOMPARE(m_repo->currentUser()->username, std::optional<QString>(QStringLiteral("sara.ahmadi")));
    }

    void failuresRaiseAndChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A status of 500 gives an error that quotes the body in map text form, without quotes:
        // {"message":"down"} shows up as {message: down}.
        QTest::newRow("refused answer") << 500 << QByteArray(R"({"message":"down"})")
                                        << QStringLiteral("Exception: API Error: 500 - {message: down}");
        // The token "new" is readable here, but the user's name is a number. Nothing may be stored
        // before the whole answer has been read, or the new token would stay behind next to the
        // old user.
        QTest::newRow("unreadable user")
            << 200 << QByteArray(R"({"succeed":true,"code":2005,"data":{"api_token":"new","user":{"name":7}}})")
            << QString();
        // A token that would break every later request (or freeze the keyring) is no session.
        const auto withToken = [](const QByteArray &token) {
            // The token goes into the JSON as it is, so a row must bring its own quotes for a
            // text. That is what lets another row pass an object instead.
            return "{\"succeed\":true,\"code\":2005,\"data\":{\"api_token\":" + token + "}}";
        };
        // One character over the limit; the test after this one accepts exactly 4096, so the two
        // fix the boundary from both sides.
        QTest::newRow("token longer than 4096") << 200 << withToken("\"" + QByteArray(4097, 'a') + "\"") << QString();
        QTest::newRow("token with a blank") << 200 << withToken("\"abc def\"") << QString();
        QTest::newRow("token with an ampersand") << 200 << withToken("\"abc&page=2\"") << QString();
        QTest::newRow("token that is an object") << 200 << withToken("{\"a\":\"b\"}") << QString();
        QTest::newRow("token of Persian letters") << 200 << withToken("\"توکن\"") << QString();
    }
    void failuresRaiseAndChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const QString token = signIn(kKnownMobile);
        // The script is set only after signing in. Set earlier, it would answer that sign-in too,
        // and there would be no earlier token to compare with.
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"), {status, body});
        const auto result = verifyOtp(kKnownMobile, kDemoCode);
        QVERIFY(!result.ok());
        // An empty error text means that the wording is left open and only the kind is checked: a
        // bad token is reported as a Type error, like a field of the wrong kind.
        if (!error.isEmpty())
            QCOMPARE(result.error().toString(), error);
        else
            QCOMPARE(result.error().kind(), ApiException::Kind::Type);
        QCOMPARE(m_repo->apiToken(), std::optional<QString>(token));
    }

    void usableTokensAreTaken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("4096 characters") << QString(4096, u'x');
        QTest::newRow("bearer characters and separators") << QStringLiteral("12|aZ09-._~+/:==");
    }
    void usableTokensAreTaken()
    {
        QFETCH(QString, token);
        // The token is pasted in without escaping, which works because none of the characters in
        // these rows needs escaping in JSON.
        const QByteArray body = "{\"succeed\":true,\"code\":2005,\"data\":{\"api_token\":\""
                                + token.toUtf8() + "\"}}";
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/auth/otp/verify"), {200, body});
        // No code is requested first, since the scripted answer does not depend on it. The answer
        // has no user either, so a token is taken even when it comes alone.
        const auto result = verifyOtp(kKnownMobile, kDemoCode);
        QVERIFY(result.ok());
        QCOMPARE(m_repo->apiToken(), std::optional<QString>(token));
    }

    void updateProfile_data()
    {
        QTest::addColumn<bool>("withAvatar");
        QTest::addColumn<QString>("username");  // "<none>" for not given
        QTest::addColumn<QStringList>("sentKeys");
        // The keys are compared in the order they were sent. The api token travels in the body
        // with the other fields.
        QTest::newRow("json, no username") << false << QString::fromUtf8("<none>")
            << QStringList{"api_token", "first_name", "last_name"};
        // An empty username counts as not given: the key is left out, so the request never carries
        // an empty name.
        QTest::newRow("json, empty username not sent") << false << QString::fromUtf8("")
            << QStringList{"api_token", "first_name", "last_name"};
        QTest::newRow("json with username") << false << QString::fromUtf8("mina.r")
            << QStringList{"api_token", "first_name", "last_name", "username"};
        // The avatar turns the request into a multipart form with the file as the last part; the
        // other fields keep their order.
        QTest::newRow("multipart with avatar") << true << QString::fromUtf8("<none>")
            << QStringList{"api_token", "first_name", "last_name", "avatar"};
    }
    void updateProfile()
    {
        QFETCH(bool, withAvatar);
        QFETCH(QString, username);
        QFETCH(QStringList, sentKeys);
        const QString token = signIn(kNewMobile);
        // The directory is deleted when this object goes out of scope, so it has to live until the
        // request that reads the file has finished.
        QTemporaryDir dir;
        const QString avatarPath = dir.filePath(QStringLiteral("me.png"));
        QFile avatar(avatarPath);
        QVERIFY(avatar.open(QIODevice::WriteOnly));
        avatar.write("\x89PNG fake");
        // Closing writes the buffered bytes to disk before the repository opens the same path.
        avatar.close();

        const auto result = updateProfile(
            token, withAvatar ? std::optional<QString>(avatarPath) : std::nullopt,
            username == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(username));
        QVERIFY(result.ok());
        QCOMPARE(result.value().code, 3003);

        const fake::RecordedRequest req = m_service->lastRequest();
        QStringList keys;
        if (withAvatar) {
            for (const auto &part : req.parts)
                keys.append(QString::fromUtf8(part.name));
            // Part 1 is first_name, after api_token. Persian text must arrive as UTF-8 bytes.
            QCOMPARE(req.parts.at(1).data, QStringLiteral("مینا").toUtf8());
            // Only the bare file name is sent, not the path of the temporary directory.
            QCOMPARE(req.parts.last().fileName, QByteArray("me.png"));
            QVERIFY(m_repo->currentUser()->avatar.has_value());
        } else {
            QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
            const ordered_json body = req.jsonBody();
            for (auto it = body.begin(); it != body.end(); ++it)
                keys.append(QString::fromStdString(it.key()));
        }
        QCOMPARE(keys, sentKeys);
        // The stored user follows the answer to the update, so no separate fetch is needed to see
        // the new name, and the session token stays as it was.
        QCOMPARE(m_repo->currentUser()->firstName, std::optional<QString>(QStringLiteral("مینا")));
        QCOMPARE(m_repo->apiToken(), std::optional<QString>(token));
    }

    void fetchMeKeepsTokenWhenAnswerHasNone()
    {
        const QString token = signIn(kKnownMobile);
        // Clearing empties all four remembered values. The local copy of the token still works for
        // the request below, because the token is passed in and not taken from memory.
        m_repo->clearAuthCache();
        QVERIFY(!m_repo->apiToken() && !m_repo->currentUser() && !m_repo->lastOtpValue()
                && !m_repo->lastOtpWaitSeconds());
        const auto result = await<AuthRepository::TokenResult>(
            [&](auto done) { m_repo->fetchMe(token, this, done); });
        QVERIFY(result && result->ok() && result->value().succeed);
        QCOMPARE(m_service->lastRequest().body,
                 (QStringLiteral(R"({"api_token":")") + token + QStringLiteral(R"("})")).toUtf8());
        QVERIFY(!m_repo->apiToken());  // the answer carried none
        // The user is stored although the token is not, so here too the two are taken over
        // separately.
        QCOMPARE(m_repo->currentUser()->name, std::optional<QString>(QStringLiteral("سارا احمدی")));
    }

    void checkUsername_data()
    {
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<bool>("validToken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("available") << true << true
            << QStringLiteral("{succeed: true, status: 200, message: این نام کاربری در دسترس است., data: {username: free.name, available: true}}");
        // A refusal and a lost connection give the caller the same fixed map. This call reports no
        // exception, so the caller has only "succeed" to go by, and the reason for the failure is
        // not passed on.
        QTest::newRow("refused with 401") << true << false
            << QStringLiteral("{succeed: false, message: خطا در ارتباط با سرور}");
        QTest::newRow("no connection") << false << true
            << QStringLiteral("{succeed: false, message: خطا در ارتباط با سرور}");
    }
    void checkUsername()
    {
        QFETCH(bool, serviceUp);
        QFETCH(bool, validToken);
        QFETCH(QString, expected);
        const QString token = validToken ? signIn(kKnownMobile) : QStringLiteral("bad");
        if (!serviceUp) {
            // Signing in above needed the service, so it is stopped only now. The address is
            // copied first, because the new repository must point to where the service was
            // listening.
            const QString base = m_service->apiBase();
            m_service.reset();
            m_repo = std::make_unique<AuthRepository>(ApiService(base));
        }
        // The callback gets the JSON itself rather than a result with ok(), so the only thing to
        // check before comparing is that an answer arrived.
        const auto answer = await<ordered_json>([&](auto done) {
            m_repo->checkUsername(token, QStringLiteral("free.name"), this, done);
        });
        QVERIFY(answer);
        QCOMPARE(jsonTextForm(*answer), expected);
    }

    // The repository remembers an answer even when the caller is gone.
    void deadCallerStillUpdatesMemory()
    {
        sendOtp(kKnownMobile);
        auto *caller = new QObject;
        bool called = false;
        m_repo->verifyOtp(kKnownMobile, kDemoCode, caller,
                          [&called](const AuthRepository::TokenResult &) { called = true; });
        // The caller is deleted before the event loop has run again, so the answer cannot have
        // been delivered yet. It then arrives for a receiver that no longer exists.
        delete caller;
        // Waiting for the token shows that the answer was processed. Only after that does an unset
        // flag prove that the callback was dropped, not just late.
        QTRY_VERIFY_WITH_TIMEOUT(m_repo->apiToken().has_value(), velmora::testing::kWaitTimeoutMs);
        QVERIFY(!called);
    }
};

// Unlike the record tests, these need an application object, because requests and timeouts depend
// on its event loop.
QTEST_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
