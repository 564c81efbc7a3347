// The follows REST client against the fake service: request shapes, the token rules, the
// failure rules and the reading of each answer.
#include "follows_test_env.h"
#include "modules/follows/data/follows_repository.h"

#include <QTest>

using namespace velmora;
using namespace velmora::follows;
using followstest::answer;
using followstest::await;

namespace {

// Expected in two situations: no usable token before a request is sent, and an answer that reports
// a missing authorization.
const QString kLogin = QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.");
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");

}  // namespace

class TestFollowsRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<followstest::Env> env;
    // Built from env's API and a raw pointer to its messenger, so it must not outlive env.
    // Declaring it after env also gives the right order of destruction.
    std::unique_ptr<FollowsRepository> repo;

    // Left percent-encoded, so tests can compare the exact escapes and the order of the
    // parameters. It describes the latest request only, so read it before making another one.
    QString rawQuery() const { return QString::fromUtf8(env->service->lastRequest().rawQuery); }

    // Runs one operation of each answer kind and gives its failure message ("" on success).
    QString failureOf(const QString &operation)
    {
        // A generic lambda, because every operation has its own result type while the error part
        // is read in the same way.
        auto message = [](const auto &result) {
            return result && !result->ok() ? result->error().message() : QString();
        };
        if (operation == QLatin1String("profile"))
            return message(await<FollowProfileModel>([&](auto done) { repo->fetchProfile(7, this, done); }));
        if (operation == QLatin1String("followers"))
            return message(await<PagedItems<FollowUserItem>>([&](auto done) { repo->fetchFollowers(this, done); }));
        if (operation == QLatin1String("toggle"))
            return message(await<bool>([&](auto done) { repo->toggleFollow(7, this, done); }));
        // The id 1001 has to match the path frontend/ads/softDestroy/1001 scripted in
        // answerFailures, otherwise the prepared answer would not be used.
        if (operation == QLatin1String("delete"))
            return message(await<SoftDeleteResult>([&](auto done) { repo->softDestroyAd(1001, this, done); }));
        if (operation == QLatin1String("feed"))
            return message(await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchFollowingFeed(15, this, done); }));
        // Reached by any name not handled above; the tables use "ads" for it.
        return message(await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchAds(1, 15, QStringLiteral("5"), this, done); }));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so stored tokens,
    // scripted answers and recorded requests do not carry over from one row to the next.
    void init()
    {
        env = std::make_unique<followstest::Env>();
        repo = std::make_unique<FollowsRepository>(env->api(), env->messenger.get());
    }
    // The repository goes first because it still refers to objects owned by env.
    void cleanup()
    {
        repo.reset();
        env.reset();
    }

    // The query is compared as a whole text, so the order user_id, page, per_page is part of the
    // expectation. Page sizes are held between 5 and 100: 3 becomes 5 and 500 becomes 100.
    void adsRequestShape_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("query");
        QTest::newRow("small page size raised") << 3 << "me" << "user_id=me&page=2&per_page=5";
        QTest::newRow("large page size lowered") << 500 << "204" << "user_id=204&page=2&per_page=100";
        // The space becomes %20 and the ampersand %26. Left as it is, the & would end user_id and
        // start another parameter.
        QTest::newRow("user id encoded") << 15 << "a b&c" << "user_id=a%20b%26c&page=2&per_page=15";
    }

    void adsRequestShape()
    {
        QFETCH(int, perPage);
        QFETCH(QString, userId);
        // No session: the ads of a user are listed without any token parameter.
        const auto result = await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchAds(2, perPage, userId, this, done); });
        // Only the arrival of a result is required. Whether it succeeded does not matter here,
        // since the test is about the request that was sent.
        QVERIFY(result);
        QCOMPARE(env->service->lastRequest().path, QStringLiteral("frontend/ads/index"));
        QTEST(rawQuery(), "query");
    }

    void tokenIsTrimmedAndEncoded()
    {
        // The outer spaces must go before encoding, or they would end up in the parameter as %20.
        // Then + becomes %2B, / becomes %2F and = becomes %3D.
        env->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("  ab+c/d=  "));
        // The feed has the same upper limit as the ad list: 150 is sent as 100.
        await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchFollowingFeed(150, this, done); });
        QCOMPARE(rawQuery(), QStringLiteral("page=1&per_page=100&api_token=ab%2Bc%2Fd%3D"));
        await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchAds(1, 15, QStringLiteral("me"), this, done); });
        // With a token stored, the ad list adds it as the last parameter, whereas adsRequestShape
        // expects none without a session.
        QVERIFY(rawQuery().endsWith(QStringLiteral("&api_token=ab%2Bc%2Fd%3D")));
    }

    void withoutTokenNothingIsSent_data()
    {
        QTest::addColumn<QString>("operation");
        // "ads" is left out because that list may be requested without a token.
        for (const char *operation : {"profile", "followers", "toggle", "delete", "feed"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    void withoutTokenNothingIsSent()
    {
        QFETCH(QString, operation);
        // A token made only of spaces counts as no token, which also shows that trimming comes
        // before the check for emptiness.
        env->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("   "));
        QCOMPARE(failureOf(operation), kLogin);
        // The refusal has to happen locally: the message alone would not show whether the service
        // had been asked.
        QVERIFY(env->service->requests().isEmpty());
    }

    // The status column is the HTTP status, while a status inside the body is a separate value
    // with its own rules. Most rows use HTTP 200 so that only the body can cause the failure.
    void answerFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        // An empty message is treated like a missing one, and the operation's own fallback text is
        // used.
        QTest::newRow("succeed false, empty message: fallback")
            << "delete" << 200 << QByteArray(R"({"succeed":false,"message":""})") << "خطا در حذف آگهی";
        // A failing status in the body outweighs succeed being true, and a message that is not
        // empty is passed on.
        QTest::newRow("succeed true, status 500: the message")
            << "toggle" << 200 << QByteArray(R"({"succeed":true,"status":500,"message":"خرابی"})") << "خرابی";
        // The text "401" is read as a number, and the sign-in message replaces the server's "x".
        QTest::newRow("status 401 as text: sign in")
            << "profile" << 200 << QByteArray(R"({"status":"401","message":"x"})") << kLogin;
        // Even 201 in the body counts as a failure, despite succeed being true. With no message
        // sent, the followers fallback appears.
        QTest::newRow("status 201 fails too")
            << "followers" << 200 << QByteArray(R"({"succeed":true,"status":201})") << "خطا در دریافت دنبال‌کنندگان";
        // The word is found regardless of case and inside nested data, and it takes precedence
        // over the fallback text of the feed.
        QTest::newRow("unauthorized anywhere in the answer")
            << "feed" << 200 << QByteArray(R"({"succeed":false,"data":{"note":"User UNAUTHORIZED"}})") << kLogin;
        QTest::newRow("succeed true without status passes")
            << "toggle" << 200 << QByteArray(R"({"succeed":true,"data":{"is_following":true}})") << "";
        QTest::newRow("HTTP 401: sign in")
            << "ads" << 401 << QByteArray(R"({"message":"Unauthenticated."})") << kLogin;
        // An HTTP failure other than 401 keeps the API client's text, without the repository's own
        // fallback for profiles.
        QTest::newRow("HTTP 500: the client's message unchanged")
            << "profile" << 500 << QByteArray(R"({"message":"boom"})") << "API Error: 500 - {message: boom}";
        QTest::newRow("data of the wrong kind")
            << "followers" << 200 << QByteArray(R"({"succeed":true,"data":[]})") << ApiException::technicalText(ApiException::Kind::Type);
        QTest::newRow("item of the wrong kind")
            << "ads" << 200 << QByteArray(R"({"data":[1]})") << ApiException::technicalText(ApiException::Kind::Type);
    }

    void answerFailures()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Without a token these operations, except "ads", would stop at the local check and the
        // scripted answers would never be read.
        env->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok"));
        // The same answer is prepared for all six paths, so a row only has to name its operation.
        for (const char *path : {"frontend/follows/profile", "frontend/follows/followers", "frontend/follows/toggle",
                                 "frontend/ads/softDestroy/1001", "frontend/follows/explorer", "frontend/ads/index"}) {
            const QString p = QString::fromLatin1(path);
            // Toggling and soft deletion are scripted as POST, the other four paths as GET.
            env->service->script(p.contains(QLatin1String("toggle")) || p.contains(QLatin1String("soft")) ? kPost : kGet,
                                 p, answer(status, body));
        }
        QTEST(failureOf(operation), "message");
    }

    void softDeleteReadsItsAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("deletedAt");
        // An answer without data still succeeds, and the result then carries the id that was asked
        // for.
        QTest::newRow("no data: the requested id") << QByteArray(R"({"succeed":true})") << qint64(1001) << "<none>";
        // An id in the answer takes precedence over the requested one, so 77 is expected although
        // 1001 was sent. The date is trimmed.
        QTest::newRow("id as text") << QByteArray(R"({"data":{"id":"77","deleted_at":" 2024-01-01 "}})") << qint64(77)
                                    << "2024-01-01";
        // An unreadable id falls back to the requested 1001, not to 0 as in the ad card. A blank
        // date becomes no date.
        QTest::newRow("unparsable id") << QByteArray(R"({"data":{"id":"x","deleted_at":"  "}})") << qint64(1001)
                                       << "<none>";
    }

    void softDeleteReadsItsAnswer()
    {
        QFETCH(QByteArray, body);
        env->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok"));
        env->service->script(kPost, QStringLiteral("frontend/ads/softDestroy/1001"), answer(200, body));
        const auto result = await<SoftDeleteResult>([&](auto done) { repo->softDestroyAd(1001, this, done); });
        QVERIFY(result && result->ok());
        QTEST(result->value().id, "id");
        QTEST(result->value().deletedAt.value_or(QStringLiteral("<none>")), "deletedAt");
        // The id travels in the path alone, and the body is still sent as an empty JSON object.
        QCOMPARE(env->service->lastRequest().body, QByteArray("{}"));
    }

    void softDeleteRefusesInvalidIds()
    {
        // With a token present, a missing session cannot be the cause of the refusal, so the
        // message must come from the id check.
        env->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok"));
        const auto result = await<SoftDeleteResult>([&](auto done) { repo->softDestroyAd(0, this, done); });
        QVERIFY(result && !result->ok());
        QCOMPARE(result->error().message(), QStringLiteral("شناسه آگهی نامعتبر است."));
        QVERIFY(env->service->requests().isEmpty());
    }

    // The fake service's own data: a signed-in viewer's lists and the counts that follow.
    void againstTheSampleData()
    {
        QVERIFY(!env->signIn().isEmpty());  // user 101
        env->service->clearRequests();
        const auto followers = await<PagedItems<FollowUserItem>>([&](auto done) { repo->fetchFollowers(this, done); });
        QVERIFY(followers && followers->ok());
        QCOMPARE(env->service->lastRequest().path, QStringLiteral("frontend/follows/followers"));
        QVERIFY(rawQuery().startsWith(QStringLiteral("page=1&per_page=20&api_token=")));
        // Holds because all sample followers fit on the single page of 20; with more of them,
        // total would exceed the number of items.
        QCOMPARE(followers->value().pagination.total, followers->value().items.size());
        QVERIFY(followers->value().items.size() >= 5);

        // Taken before the toggle as the baseline: the later check expects exactly one follower
        // more than this.
        const auto before = await<FollowProfileModel>([&](auto done) { repo->fetchProfile(203, this, done); });
        QVERIFY(before && before->ok());
        QVERIFY(!before->value().isFollowing);
        QVERIFY(!before->value().isMe);
        QCOMPARE(before->value().name, QStringLiteral("علی حسینی"));
        QCOMPARE(before->value().postsCount, 8);

        const auto toggled = await<bool>([&](auto done) { repo->toggleFollow(203, this, done); });
        // The returned value is the new state, so it must be true for a user who was not followed
        // before.
        QVERIFY(toggled && toggled->ok() && toggled->value());
        QCOMPARE(env->service->lastRequest().jsonBody().dump(), std::string(R"({"followed_id":203})"));
        // The profile is fetched again because the toggle gives back only a flag, not the new
        // follower count.
        const auto after = await<FollowProfileModel>([&](auto done) { repo->fetchProfile(203, this, done); });
        QCOMPARE(after->value().followers, before->value().followers + 1);
        QVERIFY(after->value().isFollowing);

        const auto me = await<FollowProfileModel>([&](auto done) { repo->fetchProfile(101, this, done); });
        QVERIFY(me->value().isMe);

        // The own ads, then one of them soft-deleted: it leaves the list.
        const auto mine = await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchAds(1, 15, QStringLiteral("me"), this, done); });
        QVERIFY(mine && mine->ok());
        // Calling first() on the items needs a list that is not empty, and with two ads one is
        // still left after the deletion.
        QVERIFY(mine->value().items.size() >= 2);
        const qint64 first = mine->value().items.first().id;
        const auto deleted = await<SoftDeleteResult>([&](auto done) { repo->softDestroyAd(first, this, done); });
        QVERIFY(deleted && deleted->ok());
        QCOMPARE(deleted->value().id, first);
        QVERIFY(deleted->value().deletedAt.has_value());
        const auto again = await<PagedItems<AdCardModel>>([&](auto done) { repo->fetchAds(1, 15, QStringLiteral("me"), this, done); });
        // Compares the total and not the number of items, since a page holds at most 15 and could
        // look unchanged with a longer list.
        QCOMPARE(again->value().pagination.total, mine->value().pagination.total - 1);
        // Somebody else's ad cannot be deleted.
        const auto foreign = await<SoftDeleteResult>([&](auto done) { repo->softDestroyAd(1001, this, done); });
        // The token and the id are both acceptable to the local checks, so this refusal comes from
        // the service's answer.
        QVERIFY(foreign && !foreign->ok());
    }
};

// Creates a QCoreApplication without any GUI, giving the asynchronous calls an event loop to
// finish in.
QTEST_GUILESS_MAIN(TestFollowsRepository)
#include "tst_follows_repository.moc"
