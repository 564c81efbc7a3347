// The support REST client against the fake service: request addresses and bodies, the token
// lookup, the strict readers and the failure mapping.
#include "modules/support/data/support_repository.h"
#include "support_test_env.h"

#include <QTest>

using namespace velmora;
using namespace velmora::support;
using supporttest::answer;
using supporttest::await;

namespace {
// Expected whenever a call has no usable session: tokenLookup sees it with no token at hand,
// failureMapping when the service refuses one.
const QString kLogin = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");
}

// Most tests send one call through the repository and look at both ends: the request as the fake
// service recorded it, and the result given to the callback. A slot with the _data suffix supplies
// rows for the slot of the same name, which Qt Test runs once per row, with init and cleanup
// around each run. Rows can therefore change stores and scripted answers freely. endpoints()
// differs: it calls a static function and looks at no request.
class TestSupportRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<supporttest::Env> env;
    // Built from pointers that env hands out, so it is declared after env: members are destroyed
    // in reverse order, and the repository goes before what it points to.
    std::unique_ptr<SupportRepository> repo;

    // Turns the callback call into a value the test can check. The outer optional is separate from
    // the success or failure inside, so tests check it before they ask for ok(). The page size is
    // fixed at 20, which is where per_page=20 in the listQuery rows comes from.
    std::optional<ApiResultOf<PagedItems>> fetch(const QString &format, int page = 1)
    {
        return await<PagedItems>([&](auto done) { repo->fetchSupports(format, page, 20, nullptr, done); });
    }
    // The same wrapping for one conversation. The null context means that no object's lifetime is
    // tied to the call; lateAnswerForDeadContextIsDropped covers the other case.
    std::optional<ApiResultOf<SupportThread>> show(qint64 id)
    {
        return await<SupportThread>([&](auto done) { repo->showSupport(id, nullptr, done); });
    }

private Q_SLOTS:
    // Runs before every row, so answers scripted and requests recorded by one row cannot reach the
    // next. The checks for an empty request list depend on this.
    void init()
    {
        env = std::make_unique<supporttest::Env>();
        repo = std::make_unique<SupportRepository>(env->api(), env->messenger.get());
    }
    void cleanup()
    {
        // The repository goes first because it was given pointers into the environment.
        repo.reset();
        env.reset();
    }

    // The expected text fixes the order of the parameters too: page, per_page, the format if there
    // is one, and the token last. Both "all" and an empty format leave the format parameter out.
    void listQuery_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("query");
        QTest::newRow("all") << "all" << "page=2&per_page=20&api_token=tok-1";
        QTest::newRow("empty") << "" << "page=2&per_page=20&api_token=tok-1";
        QTest::newRow("ticket") << "ticket" << "page=2&per_page=20&format=ticket&api_token=tok-1";
        QTest::newRow("message") << "message" << "page=2&per_page=20&format=message&api_token=tok-1";
        // The ampersand has to become %26, or the service would read "c" as a parameter of its
        // own. The blank becomes a plus sign.
        QTest::newRow("blank and ampersand") << "a b&c" << "page=2&per_page=20&format=a+b%26c&api_token=tok-1";
        // Each letter is two bytes in UTF-8, and each byte is percent-encoded: DA 86 for the
        // first, D8 AA for the second.
        QTest::newRow("persian") << "چت" << "page=2&per_page=20&format=%DA%86%D8%AA&api_token=tok-1";
    }
    // Page 2 differs from the default of fetch(), so the row also proves that the page argument
    // gets through. The raw query is compared because decoding it would hide the encoding under
    // test.
    void listQuery()
    {
        QFETCH(QString, format);
        QFETCH(QString, query);
        const auto result = fetch(format, 2);
        QVERIFY(result);
        const auto request = env->service->lastRequest();
        QCOMPARE(request.path, QStringLiteral("frontend/supports/index"));
        QCOMPARE(QString::fromUtf8(request.rawQuery), query);
    }

    // Together the rows give the order of the lookup: the preferences api_token, token and
    // auth_api_token, then the secure store. With token "p2", auth_api_token "p3" and "s" in the
    // secure store, "p2" is sent.
    void tokenLookup_data()
    {
        QTest::addColumn<QVariantMap>("prefs");
        QTest::addColumn<QString>("secure");
        QTest::addColumn<QString>("sentToken");  // "" = nothing sent
        QTest::newRow("secure store, trimmed") << QVariantMap{} << "  tok-2 \n" << "tok-2";
        QTest::newRow("preference first") << QVariantMap{{"api_token", "p1"}, {"token", "p2"}} << "s" << "p1";
        QTest::newRow("second preference") << QVariantMap{{"token", "p2"}, {"auth_api_token", "p3"}} << "s" << "p2";
        // An empty value decides: the other preference keys are not looked at.
        QTest::newRow("empty preference goes to the secure store")
            << QVariantMap{{"api_token", ""}, {"token", "p2"}} << "s" << "s";
        // A plus sign left as it is would be read back as a blank, so it goes out as %2B, while
        // the real blank goes out as a plus.
        QTest::newRow("encoded") << QVariantMap{} << "a+b/c d" << "a%2Bb%2Fc+d";
        // A preference of blanks counts as empty and hands over to the secure store. That entry is
        // blank as well, so there is no token left to send.
        QTest::newRow("blank everywhere") << QVariantMap{{"api_token", "  "}} << "   " << "";
        QTest::newRow("none") << QVariantMap{} << "" << "";
    }
    void tokenLookup()
    {
        QFETCH(QVariantMap, prefs);
        QFETCH(QString, secure);
        QFETCH(QString, sentToken);
        for (auto it = prefs.cbegin(); it != prefs.cend(); ++it)
            env->prefs->values.insert(it.key(), QCborValue(it.value().toString()));
        // The environment starts with a token, as tok-1 in listQuery shows. It has to go, or the
        // rows without a secure value would still find one.
        env->secure->values.clear();
        // An empty column means no entry at all, not an entry with an empty text. The row with
        // blanks covers an entry that exists but holds nothing useful.
        if (!secure.isEmpty())
            env->secure->values.insert(QStringLiteral("auth_api_token"), secure);

        const auto result = fetch(QStringLiteral("all"));
        QVERIFY(result);
        // Without a token the call must fail before it reaches the network, hence the check for no
        // requests. The message is the bare text for the user, while toString() puts "Exception: "
        // in front.
        if (sentToken.isEmpty()) {
            QVERIFY(!result->ok());
            QCOMPARE(result->error().message(), kLogin);
            QCOMPARE(result->error().toString(), QStringLiteral("Exception: ") + kLogin);
            QVERIFY(env->service->requests().isEmpty());
        } else {
            QVERIFY(result->ok());
            // The name is part of the compared ending, so the token must match from its first
            // character to its last, with nothing after it.
            QVERIFY(QString::fromUtf8(env->service->lastRequest().rawQuery)
                        .endsWith(QStringLiteral("&api_token=") + sentToken));
        }
    }

    // The rows fall into two groups: answers whose HTTP status is an error, and answers with
    // status 200 whose body is not JSON or says that the call did not succeed.
    void failureMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("401") << 401 << QByteArray(R"({"message":"Unauthenticated."})") << kLogin;
        // The status is 403 here, so it is the word in the body that leads to the sign-in text.
        QTest::newRow("unauthorized text") << 403 << QByteArray(R"({"error":"Unauthorized access"})") << kLogin;
        QTest::newRow("json message") << 500 << QByteArray(R"({"code":7,"message":"سرور شلوغ است"})")
                                      << "سرور شلوغ است";
        // The shown text ends at the first Latin comma, even one inside the JSON string. Reading
        // the message as a whole JSON value would change this result.
        QTest::newRow("json message cut at comma") << 422 << QByteArray(R"({"message":"یک, دو","x":1})") << "یک";
        QTest::newRow("json without message") << 500 << QByteArray(R"({"code":7})")
                                             << "خطا در دریافت اطلاعات از سرور.";
        // A body that is not JSON is shown as it came, behind the status code.
        QTest::newRow("plain text error") << 502 << QByteArray("Bad gateway") << "API Error: 502 - Bad gateway";
        // Status 200 is not enough for success. The expected text is taken from ApiException, so a
        // new wording there needs no change here.
        QTest::newRow("non-json success") << 200 << QByteArray("<html>") << ApiException::technicalText(ApiException::Kind::NonJson);
        // The status inside the body counts although HTTP says 200, and it wins over the message
        // "x".
        QTest::newRow("succeed false, status 401") << 200
                                                   << QByteArray(R"({"succeed":false,"status":401,"message":"x"})")
                                                   << kLogin;
        QTest::newRow("succeed false with message") << 200 << QByteArray(R"({"succeed":false,"message":"بسته است"})")
                                                    << "بسته است";
        // This fallback belongs to the list call and differs from the one for an error status with
        // JSON but no message.
        QTest::newRow("succeed false, fallback") << 200 << QByteArray(R"({"succeed":false})")
                                                 << "خطا در دریافت لیست گفتگوها";
        QTest::newRow("succeed false, unauthorized") << 200
                                                     << QByteArray(R"({"succeed":false,"message":"Unauthorized"})")
                                                     << kLogin;
    }
    void failureMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The answer has to be scripted before fetch() sends the request, or the fake service
        // would give its ordinary list.
        env->service->script(QStringLiteral("GET"), QStringLiteral("frontend/supports/index"), answer(status, body));
        const auto result = fetch(QStringLiteral("all"));
        QVERIFY(result);
        QVERIFY(!result->ok());
        QCOMPARE(result->error().message(), message);
    }

    // Only the text "false" is sent here, not the JSON flag, and it does not count as a failure.
    // The empty data object then reads as a list without items and without a further page.
    void succeedTextFalsePasses()
    {
        env->service->script(QStringLiteral("GET"), QStringLiteral("frontend/supports/index"),
                             answer(200, R"({"succeed":"false","data":{}})"));
        const auto result = fetch(QStringLiteral("all"));
        QVERIFY(result && result->ok());
        QVERIFY(result->value().items.isEmpty());
        QVERIFY(!result->value().pagination.hasMore());
    }

    // Wrong types are refused in some places and tolerated in others. Ids, texts, chats and data
    // must have the right type, whereas a wrong supportable or seen falls back to absent or false.
    void strictReaders_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        const QByteArray chat = R"({"id":7,"support_id":1,"type":"admin","message":"m","created_at":"2024-01-01 10:00"})";
        QTest::newRow("valid") << QByteArray(R"({"data":{"support":{"id":1},"chats":[)" + chat + "]}}") << true;
        QTest::newRow("numeric string id") << QByteArray(R"({"data":{"chats":[{"id":"7"}]}})") << false;
        // Any JSON number will do as an id, and its fraction is dropped, so 7.9 is accepted where
        // the text "7" is not.
        QTest::newRow("fraction id is cut") << QByteArray(R"({"data":{"chats":[{"id":7.9}]}})") << true;
        QTest::newRow("chat not an object") << QByteArray(R"({"data":{"chats":[3]}})") << false;
        QTest::newRow("data not an object") << QByteArray(R"({"data":[]})") << false;
        QTest::newRow("slug not a text") << QByteArray(R"({"data":{"support":{"slug":5}}})") << false;
        QTest::newRow("supportable not an object counts as absent")
            << QByteArray(R"({"data":{"support":{"supportable":"x"}}})") << true;
        QTest::newRow("seen not a flag is false") << QByteArray(R"({"data":{"chats":[{"seen":"yes"}]}})") << true;
    }
    void strictReaders()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        env->service->script(QStringLiteral("GET"), QStringLiteral("frontend/supports/show/1"), answer(200, body));
        const auto result = show(1);
        QVERIFY(result);
        QCOMPARE(result->ok(), ok);
        // The kind separates an answer of the wrong shape from a refusal by the service or a
        // failed connection.
        if (!ok)
            QCOMPARE(result->error().kind(), ApiException::Kind::Type);
    }

    // The answer has no support object at all, yet the thread is usable: every field of the
    // conversation takes its default instead of failing the read.
    void defaultsOfMissingParts()
    {
        env->service->script(QStringLiteral("GET"), QStringLiteral("frontend/supports/show/3"),
                             answer(200, R"({"data":{"chats":[{"id":9.7,"seen":true}]}})"));
        const auto result = show(3);
        QVERIFY(result && result->ok());
        const SupportModel &s = result->value().support;
        QCOMPARE(s.id, 0);
        QCOMPARE(s.name, QString());
        QCOMPARE(s.format, QStringLiteral("ticket"));
        QCOMPARE(s.state, QStringLiteral("new"));
        QCOMPARE(s.user.id, 0);
        // These parts stay unset, so callers can tell a missing part from an empty one.
        QVERIFY(!s.user.thumbnail && !s.supportable && !s.contact && !s.message);
        QCOMPARE(result->value().chats.size(), 1);
        // Cut, not rounded: 9.7 would otherwise give 10.
        QCOMPARE(result->value().chats.first().id, 9);
        QCOMPARE(result->value().chats.first().type, QStringLiteral("user"));
        QVERIFY(result->value().chats.first().seen);
    }

    // Nothing is scripted, so this reads the fake service's own list. Its 19 message conversations
    // fit in one page of 20.
    void listFromFakeService()
    {
        const auto first = fetch(QStringLiteral("message"));
        QVERIFY(first && first->ok());
        QCOMPARE(first->value().items.size(), 19);
        for (const SupportModel &s : first->value().items) {
            QCOMPARE(s.format, QStringLiteral("message"));
            QVERIFY(s.supportable && s.supportable->type == QLatin1String("ad") && s.supportable->id > 0);
            QVERIFY(!s.supportable->name.isEmpty());
        }
    }

    // The bodies are compared byte for byte, so key order and the lack of blanks matter. Options
    // that are not set leave their keys out; they are not sent as null.
    void createSupportBody_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ticket") << false << QByteArray(R"({"format":"ticket","message":"متن","name":"عنوان"})");
        QTest::newRow("ad chat")
            << true
            << QByteArray(R"({"format":"message","message":"متن","name":"عنوان","department":"فروش","supportable_type":"ad","supportable_id":"1017"})");
    }
    void createSupportBody()
    {
        QFETCH(bool, full);
        QFETCH(QByteArray, body);
        CreateSupportOptions options;
        options.name = QStringLiteral("عنوان");
        if (full) {
            options.department = QStringLiteral("فروش");
            options.supportableId = QStringLiteral("1017");
            options.supportableType = QStringLiteral("ad");
        }
        const auto result = await<SupportModel>([&](auto done) {
            repo->createSupport(full ? QStringLiteral("message") : QStringLiteral("ticket"), QStringLiteral("متن"),
                                options, nullptr, done);
        });
        QVERIFY(result && result->ok());
        QVERIFY(result->value().id > 0);
        const auto request = env->service->lastRequest();
        QCOMPARE(request.path, QStringLiteral("frontend/supports/store"));
        // The token travels in the address for a POST as well and must not appear in the body.
        QCOMPARE(QString::fromUtf8(request.rawQuery), QStringLiteral("api_token=tok-1"));
        QCOMPARE(request.body, body);
        if (full) {
            QVERIFY(result->value().supportable);
            // The id is sent as the text "1017" and comes back as a number.
            QCOMPARE(result->value().supportable->id, 1017);
        }
    }

    // Here support_id is written as a number, unlike the quoted supportable_id of createSupport.
    void sendMessageBody()
    {
        const auto result = await<ChatMessageModel>(
            [&](auto done) { repo->sendMessage(QStringLiteral("سلام"), 501, nullptr, done); });
        QVERIFY(result && result->ok());
        QCOMPARE(env->service->lastRequest().body, QByteArray(R"({"support_id":501,"message":"سلام"})"));
        QCOMPARE(result->value().supportId, 501);
        QVERIFY(result->value().isMe);
    }

    // The context object stands for a page that closes while its request is under way. Its
    // callback must not run afterwards, since it could touch things that went with the page.
    void lateAnswerForDeadContextIsDropped()
    {
        env->service->script(QStringLiteral("GET"), QStringLiteral("frontend/supports/index"),
                             answer(200, R"({"data":{}})", 200));
        auto context = std::make_unique<QObject>();
        bool called = false;
        // Called directly because fetch() passes no context. The lambda refers to a local
        // variable, which outlives the wait below.
        repo->fetchSupports(QStringLiteral("all"), 1, 20, context.get(),
                            [&called](const ApiResultOf<PagedItems> &) { called = true; });
        // The request has to be on its way before the context goes. Otherwise the test could pass
        // simply because nothing was sent.
        QVERIFY(velmora::testing::waitUntil([&] { return !env->service->requests().isEmpty(); }));
        context.reset();
        velmora::testing::allowStrayEffects(400);  // past the answer's delay
        QVERIFY(!called);
    }

    // Mistakes in the name or the id are thrown at the caller at once, not delivered through a
    // callback. Reaching the line after the call therefore means failure.
    void endpoints()
    {
        QCOMPARE(SupportRepository::getEndpoint(QStringLiteral("supports_show"), 12),
                 QStringLiteral("frontend/supports/show/12"));
        QCOMPARE(SupportRepository::getEndpoint(QStringLiteral("chats_index")), QStringLiteral("frontend/chats/index"));
        try {
            SupportRepository::getEndpoint(QStringLiteral("supports_show"));
            QFAIL("no id accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("id is required"));
        }
        try {
            SupportRepository::getEndpoint(QStringLiteral("nope"));
            QFAIL("unknown name accepted");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), QStringLiteral("Unknown endpoint: nope"));
        }
    }
};

// No window is needed, but the application object is: it provides the event loop on which network
// answers and timers arrive.
QTEST_GUILESS_MAIN(TestSupportRepository)
#include "tst_support_repository.moc"
