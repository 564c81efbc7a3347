// The follows controller against the fake service: counts from the totals, the follow
// toggle, optimistic deletion with its put-back, paging of a profile's ads, and answers
// that arrive after the page closed.
#include "follows_test_env.h"
#include "modules/follows/controllers/follows_controller.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::follows;
using followstest::answer;
using velmora::testing::waitUntil;

namespace {

// Methods and routes as script() takes them; the routes are also compared with the paths of the
// recorded requests, so both uses must keep the same form.
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kFollowers = QStringLiteral("frontend/follows/followers");
const QString kFollowings = QStringLiteral("frontend/follows/followings");
const QString kAds = QStringLiteral("frontend/ads/index");
const QString kProfile = QStringLiteral("frontend/follows/profile");
const QString kToggle = QStringLiteral("frontend/follows/toggle");

// Builds a follow list answer with ids 1 to count. The total is independent of the number of
// items, so users(3, 57) holds three users and claims 57; without pagination the total is left out
// altogether.
QByteArray users(int count, int total, bool withPagination = true)
{
    QByteArray items;
    for (int i = 1; i <= count; ++i)
        items += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + "}";
    QByteArray body = R"({"succeed":true,"data":{"items":[)" + items + "]";
    if (withPagination)
        body += R"(,"pagination":{"total":)" + QByteArray::number(total) + "}";
    return body + "}}";
}

// Builds one page of ads. The total is the number of ids given here, not a sum over the pages:
// ads({1, 2}, 1, 3, 2) says page 1 of 3 but total 2.
QByteArray ads(const QList<int> &ids, int current = 1, int last = 1, int perPage = 15)
{
    QByteArray items;
    for (int id : ids)
        items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"id":)") + QByteArray::number(id) + "}";
    return R"({"succeed":true,"data":[)" + items + R"(],"pagination":{"current_page":)" + QByteArray::number(current)
           + R"(,"last_page":)" + QByteArray::number(last) + R"(,"per_page":)" + QByteArray::number(perPage)
           + R"(,"total":)" + QByteArray::number(ids.size()) + "}}";
}

// The ids in list order, so a comparison also catches an ad that came back in the wrong place.
QList<qint64> ids(AdCardListModel *model)
{
    QList<qint64> out;
    for (const auto &ad : model->items())
        out.append(ad.id);
    return out;
}

}  // namespace

// Each test gets its own service and stores from init(), scripts the answers it needs, and then
// drives a controller through its public calls. Answers come later through the event loop, so
// results are read after a wait, and what must hold at once is checked before it.
class TestFollowsController : public QObject
{
    Q_OBJECT

    std::unique_ptr<followstest::Env> env;

    // Tests keep the controller in a local variable, so it is destroyed before cleanup() takes
    // away the service and messenger it works with.
    std::unique_ptr<FollowsController> make()
    {
        return std::make_unique<FollowsController>(new FollowsRepository(env->api(), env->messenger.get()),
                                                   env->messenger.get());
    }

    // A controller whose own ads are those ids (the list loaded through the service).
    std::unique_ptr<FollowsController> withMyAds(const QList<int> &adIds)
    {
        // The answer is scripted for a single request, so a test can script a different one for
        // its next reload of the same route.
        auto c = make();
        env->service->script(kGet, kAds, answer(200, ads(adIds)), 1);
        c->refreshMyAds();
        waitUntil([&] { return !c->loadingMyAds(); });
        return c;
    }

private Q_SLOTS:
    void init()
    {
        // A new service per test also means an empty request log, which the checks on request
        // numbers and positions rely on.
        env = std::make_unique<followstest::Env>();
        // Stored directly, without a sign-in round trip: most tests need a token to be present,
        // and their scripted answers do not depend on its value.
        env->secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok"));
    }
    void cleanup() { env.reset(); }

    void ownNameAndAvatar_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("avatar");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownAvatar");
        // An invalid QVariant means the key is not stored at all, which is a different case from
        // the blank text in the next row. Both end in the default name and no avatar.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << "کاربر" << "";
        QTest::newRow("blank name") << QVariant(QStringLiteral("   ")) << QVariant(QStringLiteral(" "))
                                    << "کاربر" << "";
        QTest::newRow("trimmed") << QVariant(QStringLiteral("  سارا احمدی ")) << QVariant(QStringLiteral(" https://x/a.png "))
                                 << "سارا احمدی" << "https://x/a.png";
        QTest::newRow("a local file is not shown") << QVariant(QStringLiteral("رضا"))
                                                   << QVariant(QStringLiteral("file:///tmp/a.png")) << "رضا" << "";
    }

    void ownNameAndAvatar()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, avatar);
        // The key is left out for an invalid value; inserting an empty text instead would turn
        // "nothing stored" into a second blank case.
        if (name.isValid())
            env->prefs->values.insert(QStringLiteral("auth_user_name"), QCborValue(name.toString()));
        if (avatar.isValid())
            env->prefs->values.insert(QStringLiteral("auth_user_avatar"), QCborValue(avatar.toString()));
        auto c = make();
        // The spy is connected before the load starts, so the signal cannot be missed.
        QSignalSpy loaded(c.get(), &FollowsController::myPageLoaded);
        c->initMyPage();
        QVERIFY(loaded.wait(velmora::testing::kWaitTimeoutMs));
        QTEST(c->myDisplayName(), "shownName");
        QTEST(c->myAvatarUrl(), "shownAvatar");
    }

    void countsComeFromTheTotals()
    {
        // Three users with a total of 57, then two users with no total: the counts must be 57 and
        // 0, while the lists keep their 3 and 2 users. A count taken from the list length would
        // give 3 and 2.
        env->service->script(kGet, kFollowers, answer(200, users(3, 57)), 1);
        env->service->script(kGet, kFollowings, answer(200, users(2, 0, false)), 1);
        auto c = make();
        c->refreshCounts();
        // The flag is set within the call itself, so waiting for it to clear cannot end before the
        // load has begun.
        QVERIFY(c->loadingCounts());
        QVERIFY(waitUntil([&] { return !c->loadingCounts(); }));
        QCOMPARE(c->followersCount(), 57);
        QCOMPARE(c->followingsCount(), 0);
        QCOMPARE(c->followers().size(), 3);
        QCOMPARE(c->followings().size(), 2);
        // One after the other, never together.
        QCOMPARE(env->service->requests().at(0).path, kFollowers);
        QCOMPARE(env->service->requests().at(1).path, kFollowings);
    }

    // Counts and lists are replaced together or not at all. The first load gives 57 and 9; in the
    // second, followers succeeds with 80 but followings fails, so 57, 9 and the three old
    // followers stay.
    void aFailedHalfKeepsTheCounts()
    {
        env->service->script(kGet, kFollowers, answer(200, users(3, 57)));
        env->service->script(kGet, kFollowings, answer(200, users(2, 9)), 1);
        auto c = make();
        c->refreshCounts();
        QVERIFY(waitUntil([&] { return !c->loadingCounts(); }));
        // Followers is asked first, so its new answer with 80 is already in when followings fails;
        // that is what makes this a half failure.
        env->service->script(kGet, kFollowings, answer(500, R"({"message":"x"})"), 1);
        env->service->script(kGet, kFollowers, answer(200, users(5, 80)));
        c->refreshCounts();
        QVERIFY(waitUntil([&] { return !c->loadingCounts(); }));
        QCOMPARE(c->followersCount(), 57);
        QCOMPARE(c->followingsCount(), 9);
        QCOMPARE(c->followers().size(), 3);
        QVERIFY(c->error().startsWith(QStringLiteral("Exception: API Error: 500")));
    }

    // An expired session is no plain load failure: whether the service answers 401, or an
    // answer that reads as unauthorised, each of the page's three loads says to sign in,
    // rather than only that it failed with a retry that cannot succeed.
    void refusedSessionAsksToSignIn_data()
    {
        // The rows vary status and body: a 401 counts whether its body is JSON or a web page, and
        // the 403 counts because of its message.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("HTTP 401") << 401 << QByteArray(R"({"message":"Unauthenticated."})");
        QTest::newRow("HTTP 401 with a web page") << 401 << QByteArray("<html><body>401</body></html>");
        QTest::newRow("HTTP 403 that reads as unauthorised") << 403 << QByteArray(R"({"message":"Unauthorized"})");
    }
    void refusedSessionAsksToSignIn()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Every route of the page is refused, so whichever load is looked at meets the same
        // answer.
        for (const QString &path : {kFollowers, kFollowings, kAds, QStringLiteral("frontend/follows/explorer")}) {
            fake::ScriptedAnswer refused = answer(status, body);
            // The web page is sent with its own content type, as a server would send it, so the
            // 401 has to be recognised without a JSON body.
            if (body.startsWith('<'))
                refused.contentType = "text/html";
            env->service->script(kGet, path, refused);
        }
        auto c = make();
        QSignalSpy loaded(c.get(), &FollowsController::myPageLoaded);
        c->initMyPage();
        QVERIFY(loaded.wait(velmora::testing::kWaitTimeoutMs));
        QVERIFY(c->countsFailed());
        // The failure is compared with the repository's constant, not with a general message,
        // because that value is what tells a sign-in request from a plain load failure.
        QCOMPARE(c->countsFailure(), FollowsRepository::kLoginRequired);
        QCOMPARE(c->followingFeedFailure(), FollowsRepository::kLoginRequired);
        QCOMPARE(c->myAdsFailure(), FollowsRepository::kLoginRequired);
    }

    void toggleAdjustsTheProfile_data()
    {
        QTest::addColumn<qint64>("followers");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<qint64>("expected");
        // One step up or down from the loaded number: 4 becomes 5 or 3. At the limits the step is
        // dropped, so 0 stays 0 and 1073741824 stays as it is.
        QTest::newRow("follow") << qint64(4) << true << qint64(5);
        QTest::newRow("unfollow") << qint64(4) << false << qint64(3);
        QTest::newRow("not below 0") << qint64(0) << false << qint64(0);
        QTest::newRow("not above 2^30") << qint64(1073741824) << true << qint64(1073741824);
    }

    // The number of followers after a toggle is worked out from the loaded profile, since the
    // toggle's answer holds just the new state. The local named answer hides the helper of that
    // name, hence the full followstest::answer below.
    void toggleAdjustsTheProfile()
    {
        QFETCH(qint64, followers);
        QFETCH(bool, answer);
        env->service->script(kGet, kProfile,
                             followstest::answer(200, R"({"data":{"user":{"id":9},"counts":{"followers":)"
                                                          + QByteArray::number(followers) + "}}}"));
        env->service->script(kGet, kAds, followstest::answer(200, ads({})));
        // The service's is_following decides the direction, not the state before the call: the
        // unfollow rows start from a profile that does not say it is followed and still count
        // down.
        env->service->script(kPost, kToggle,
                             followstest::answer(200, answer ? R"({"data":{"is_following":true}})"
                                                             : R"({"data":{"is_following":false}})"));
        auto c = make();
        QSignalSpy loaded(c.get(), &FollowsController::userProfileLoaded);
        c->initUserProfile(9);
        QVERIFY(loaded.wait(velmora::testing::kWaitTimeoutMs));
        // The toggle notifies only once, when its answer is in.
        QSignalSpy changed(c.get(), &FollowsController::changed);
        c->toggleFollowTarget();
        QVERIFY(changed.wait(velmora::testing::kWaitTimeoutMs));
        // Checked after the one notification, so state and number must both be in place by the
        // time views are told to read them.
        QCOMPARE(c->targetProfile()->isFollowing, answer);
        QTEST(c->targetProfile()->followers, "expected");
        // The id sent is the one given to initUserProfile, and the body holds nothing else.
        QCOMPARE(env->service->lastRequest().jsonBody().dump(), std::string(R"({"followed_id":9})"));
    }

    // A refusal can come with status 200 and succeed set to false. The loaded 4 followers and the
    // followed state must then stay, while the service's message reaches error().
    void failedToggleLeavesTheProfile()
    {
        env->service->script(kGet, kProfile, answer(200, R"({"data":{"counts":{"followers":4},"is_following":true}})"));
        env->service->script(kGet, kAds, answer(200, ads({})));
        env->service->script(kPost, kToggle, answer(200, R"({"succeed":false,"message":"نشد"})"));
        auto c = make();
        QSignalSpy loaded(c.get(), &FollowsController::userProfileLoaded);
        c->initUserProfile(9);
        QVERIFY(loaded.wait(velmora::testing::kWaitTimeoutMs));
        c->toggleFollowTarget();
        // The error text is the one thing that changes here, so it serves as the sign that the
        // answer has been handled.
        QVERIFY(waitUntil([&] { return !c->error().isEmpty(); }));
        QCOMPARE(c->error(), QStringLiteral("Exception: نشد"));
        QCOMPARE(c->targetProfile()->followers, 4);
        QVERIFY(c->targetProfile()->isFollowing);
    }

    void optimisticDeletion_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("shrinkMeanwhile");
        QTest::addColumn<QList<qint64>>("after");
        // Ad 3 stands at index 2. A refusal puts it back there; when a reload has left the list
        // with ad 9 alone, index 2 no longer exists and it goes to the end, giving 9, 3.
        QTest::newRow("accepted") << false << false << QList<qint64>{1, 2, 4, 5};
        QTest::newRow("refused: back in its place") << true << false << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("refused after the list shrank: at the end") << true << true << QList<qint64>{9, 3};
    }

    void optimisticDeletion()
    {
        QFETCH(bool, refused);
        QFETCH(bool, shrinkMeanwhile);
        auto c = withMyAds({1, 2, 3, 4, 5});
        // The 300 ms delay keeps the deletion on its way while the test looks at the shortened
        // list and, in one row, reloads it.
        env->service->script(kPost, QStringLiteral("frontend/ads/softDestroy/3"),
                             refused ? answer(200, R"({"succeed":false,"message":"قابل حذف نیست"})", 300)
                                     : answer(200, R"({"succeed":true,"data":{"id":3}})", 300),
                             1);
        // Two levels: the outer one says whether the callback has run, the inner one whether it
        // brought a failure. A single optional could not tell "not answered yet" from "deleted
        // without failure".
        std::optional<std::optional<ApiException>> outcome;
        std::optional<FollowsController::DeleteOutcome> kind;
        c->softDeleteMyAd(3, [&](FollowsController::DeleteOutcome ended, const std::optional<ApiException> &failure) {
            kind = ended;
            outcome = failure;
        });
        // Gone at once, before the service answered.
        QCOMPARE(ids(c->myAds()), (QList<qint64>{1, 2, 4, 5}));
        // The id stays marked until the service answers, and the mark must be gone after both a
        // success and a refusal.
        QVERIFY(c->deletingAdIds().contains(3));
        if (shrinkMeanwhile) {
            // This reload finishes before the delayed refusal, so the put-back meets a list
            // shorter than the one the ad was taken from.
            env->service->script(kGet, kAds, answer(200, ads({9})), 1);
            c->refreshMyAds();
            QVERIFY(waitUntil([&] { return !c->loadingMyAds(); }));
        }
        QVERIFY(waitUntil([&] { return outcome.has_value(); }));
        QTEST(ids(c->myAds()), "after");
        QVERIFY(c->deletingAdIds().isEmpty());
        QCOMPARE(outcome->has_value(), refused);
        // The outcome is checked beside the failure, because the callback reports them separately
        // and they must agree.
        QVERIFY(kind == (refused ? FollowsController::DeleteOutcome::Refused : FollowsController::DeleteOutcome::Deleted));
        if (refused) {
            QCOMPARE(outcome->value().message(), QStringLiteral("قابل حذف نیست"));
            QCOMPARE(c->error(), QStringLiteral("Exception: قابل حذف نیست"));
        }
    }

    // The put-back has to look for the ad first. The reload already restored 2, so inserting it
    // blindly after the refusal would give 1, 2, 2, 3.
    void reloadedRowIsNotDoubled()
    {
        auto c = withMyAds({1, 2, 3});
        // Delayed longer than the reload should take, so that the refusal finds the reloaded list.
        env->service->script(kPost, QStringLiteral("frontend/ads/softDestroy/2"), answer(500, R"({"m":1})", 400), 1);
        bool ended = false;
        c->softDeleteMyAd(2, [&](auto, const auto &) { ended = true; });
        // A reload brings the ad back before the refusal arrives.
        env->service->script(kGet, kAds, answer(200, ads({1, 2, 3})), 1);
        c->refreshMyAds();
        QVERIFY(waitUntil([&] { return ended; }));
        QCOMPARE(ids(c->myAds()), (QList<qint64>{1, 2, 3}));
    }

    // The posts count follows a deletion the service accepted, once: also when a reload landed
    // while the deletion was on its way, with or without the ad.
    void postsCountFollowsDeletions_data()
    {
        // The count starts at 5 and must end at 4 after an accepted deletion. A reload that still
        // has the ad says 5 again, so one has to be taken off; a reload without it already says 4,
        // and taking one off again would give 3.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QList<int>>("reloadedMeanwhile");  // empty: no reload
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<int>("posts");
        QTest::newRow("accepted") << false << QList<int>{} << QList<qint64>{1, 2, 4, 5} << 4;
        QTest::newRow("refused") << true << QList<int>{} << QList<qint64>{1, 2, 3, 4, 5} << 5;
        QTest::newRow("accepted after a reload that still had it") << false << QList<int>{1, 2, 3, 4, 5}
                                                                 << QList<qint64>{1, 2, 4, 5} << 4;
        QTest::newRow("accepted after a reload without it") << false << QList<int>{1, 2, 4, 5}
                                                            << QList<qint64>{1, 2, 4, 5} << 4;
    }

    void postsCountFollowsDeletions()
    {
        QFETCH(bool, refused);
        QFETCH(QList<int>, reloadedMeanwhile);
        auto c = withMyAds({1, 2, 3, 4, 5});
        QCOMPARE(c->myPostsCount(), 5);
        env->service->script(kPost, QStringLiteral("frontend/ads/softDestroy/3"),
                             refused ? answer(200, R"({"succeed":false,"message":"قابل حذف نیست"})", 400)
                                     : answer(200, R"({"succeed":true,"data":{"id":3}})", 400),
                             1);
        bool ended = false;
        c->softDeleteMyAd(3, [&](auto, const auto &) { ended = true; });
        if (!reloadedMeanwhile.isEmpty()) {
            env->service->script(kGet, kAds, answer(200, ads(reloadedMeanwhile)), 1);
            c->refreshMyAds();
            QVERIFY(waitUntil([&] { return !c->loadingMyAds(); }));
            // Makes sure the reload really landed first; if the deletion had already ended, the
            // row would no longer test the overlap.
            QVERIFY(!ended);
        }
        QVERIFY(waitUntil([&] { return ended; }));
        QTEST(ids(c->myAds()), "after");
        QTEST(c->myPostsCount(), "posts");
    }

    // A new account starts without the previous one's failure boxes.
    void clearingTheAccountForgetsItsFailures()
    {
        // One route for each of the three loads; followings needs no answer, as a failed followers
        // request already fails the counts.
        for (const QString &path : {kFollowers, kAds, QStringLiteral("frontend/follows/explorer")})
            env->service->script(kGet, path, answer(500, R"({"message":"خرابی"})"));
        auto c = make();
        QSignalSpy loaded(c.get(), &FollowsController::myPageLoaded);
        c->initMyPage();
        QVERIFY(loaded.wait(velmora::testing::kWaitTimeoutMs));
        // The failures must be there before the clearing, or the checks after it would pass
        // without proving anything.
        QVERIFY(c->countsFailed() && c->followingFeedFailed() && c->myAdsFailed());
        c->clearAccountData();
        QVERIFY(!c->countsFailed());
        QVERIFY(!c->followingFeedFailed());
        QVERIFY(!c->myAdsFailed());
        QCOMPARE(c->countsFailure(), QString());
        QCOMPARE(c->error(), QString());
    }

    // Nothing deleted is no deletion: a second deletion of an ad whose deletion is on its
    // way, and an id of 0 or below, send nothing and never report success; the running
    // deletion reports its own outcome. Through the callback the views use.
    void ignoredDeletionsAreNoSuccess_data()
    {
        // The flag says whether a deletion of ad 2 is already running. The ids 0 and -4 are turned
        // away by themselves, so they need none.
        QTest::addColumn<qint64>("adId");
        QTest::addColumn<bool>("whileDeleting");
        QTest::newRow("the same ad again while it is being deleted") << qint64(2) << true;
        QTest::newRow("id 0") << qint64(0) << false;
        QTest::newRow("a negative id") << qint64(-4) << false;
    }

    void ignoredDeletionsAreNoSuccess()
    {
        QFETCH(qint64, adId);
        QFETCH(bool, whileDeleting);
        auto c = withMyAds({1, 2});
        // A held answer waits until releaseHeld(), so the first deletion is surely still running
        // at the second call, with no delay to guess.
        fake::ScriptedAnswer held = answer(200, R"({"succeed":true})");
        held.held = true;
        env->service->script(kPost, QStringLiteral("frontend/ads/softDestroy/2"), held);
        // The views pass a JavaScript function, so this goes through that overload. The script
        // returns a function that adds each reported (ok, text) pair to the list, which keeps both
        // the number and the order of the reports.
        QJSEngine js;
        QJSValue outcomes = js.newArray();
        const QJSValue recorder = js.evaluate(QStringLiteral(
            "(function (list) { return function (ok, text) { list.push({ ok: ok, text: text }) } })"));
        const QJSValue record = QJSValue(recorder).call({outcomes});
        const auto count = [&] { return outcomes.property(QStringLiteral("length")).toInt(); };
        if (whileDeleting) {
            c->softDeleteMyAd(2, record);
            // Waiting for the held request shows that the first deletion has reached the service,
            // so the next call truly overlaps it.
            QVERIFY(waitUntil([&] { return env->service->heldCount() == 1; }));
        }
        c->softDeleteMyAd(adId, record);
        // One report so far, and it belongs to the ignored call: it says not ok with an empty
        // text, so views neither announce a success nor have an error to show.
        QVERIFY(waitUntil([&] { return count() == 1; }));
        QCOMPARE(outcomes.property(0).property(QStringLiteral("ok")).toBool(), false);
        QCOMPARE(outcomes.property(0).property(QStringLiteral("text")).toString(), QString());
        if (whileDeleting) {
            // The first deletion now gets its answer and reports second, as a success; being
            // ignored meanwhile must not have used up its callback.
            env->service->releaseHeld();
            QVERIFY(waitUntil([&] { return count() == 2; }));
            QCOMPARE(outcomes.property(1).property(QStringLiteral("ok")).toBool(), true);
        }
        // One request for the overlapping case, none for the ids that are turned away; ad 2 leaves
        // the list just in the first.
        QCOMPARE(env->service->requestsTo(QStringLiteral("frontend/ads/softDestroy/2")).size(), whileDeleting ? 1 : 0);
        QCOMPARE(ids(c->myAds()), (whileDeleting ? QList<qint64>{1} : QList<qint64>{1, 2}));
    }

    // A visitor's profile that could not be loaded (a sign-in request, without a session)
    // keeps its failure in view when the user's ads arrive after it; a profile that loads
    // later clears it.
    void aFailedProfileKeepsItsMessageWhenTheAdsArrive()
    {
        // Without a token the profile ends in a sign-in request, while the ads still go out and
        // load, which is what sets the two results against each other.
        env->secure->values.clear();
        fake::ScriptedAnswer heldAds = answer(200, ads({1, 2}));
        heldAds.held = true;
        env->service->script(kGet, kAds, heldAds, 1);
        auto c = make();
        c->initUserProfile(102);
        // This fixes the order: the profile has failed while the ads answer is still held, so the
        // ads are sure to arrive after the message.
        QVERIFY(waitUntil([&] { return !c->loadingTargetProfile() && env->service->heldCount() == 1; }));
        const QString signIn = QStringLiteral("Exception: لطفاً ابتدا وارد حساب کاربری شوید.");
        QCOMPARE(c->error(), signIn);
        env->service->releaseHeld();
        QVERIFY(waitUntil([&] { return !c->loadingTargetAds(); }));
        QCOMPARE(ids(c->targetAds()), (QList<qint64>{1, 2}));
        // The ads loaded well, yet that success must not wipe the message, since it belongs to the
        // profile.
        QCOMPARE(c->error(), signIn);

        // A real sign-in through the service, because the profile request that follows is not
        // scripted and needs a token the service knows.
        QVERIFY(!env->signIn().isEmpty());
        c->refreshTargetProfile();
        QVERIFY(waitUntil([&] { return c->hasTargetProfile() && !c->loadingTargetProfile(); }));
        QCOMPARE(c->error(), QString());
    }

    void loadMoreFollowsThePages()
    {
        // An empty profile is enough to finish the first load; this test looks at the ads alone.
        env->service->script(kGet, kProfile, answer(200, R"({"data":{}})"));
        // Each answer serves one request, so the first page and the page after it get theirs in
        // the order they are scripted.
        env->service->script(kGet, kAds, answer(200, ads({1, 2}, 1, 3, 2)), 1);
        env->service->script(kGet, kAds, answer(200, ads({3, 4}, 2, 3, 2)), 1);
        auto c = make();
        QSignalSpy loaded(c.get(), &FollowsController::userProfileLoaded);
        c->initUserProfile(5);
        QVERIFY(loaded.wait(velmora::testing::kWaitTimeoutMs));
        // The profile and the first page of ads are asked together: look at the ads request.
        QCOMPARE(env->service->requestsTo(kAds).last().query().queryItemValue(QStringLiteral("per_page")),
                 QStringLiteral("15"));
        c->loadMoreTargetAds();
        c->loadMoreTargetAds();  // refused: one is running
        // Set within the first call, which is how the second one can be refused; the two requests
        // counted below show that it sent nothing.
        QVERIFY(c->loadingMoreTargetAds());
        QVERIFY(waitUntil([&] { return !c->loadingMoreTargetAds(); }));
        // The second page is added behind the first, not put in its place.
        QCOMPARE(ids(c->targetAds()), (QList<qint64>{1, 2, 3, 4}));
        const auto pages = env->service->requestsTo(kAds);
        QCOMPARE(pages.size(), 2);
        // The next page is the current one plus one, for the same user: 1 of 3 leads to page 2.
        QCOMPARE(pages.at(1).query().queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(pages.at(1).query().queryItemValue(QStringLiteral("user_id")), QStringLiteral("5"));
        // Page 3 of 3 asks for nothing more.
        env->service->script(kGet, kAds, answer(200, ads({5}, 3, 3, 2)), 1);
        c->loadMoreTargetAds();
        QVERIFY(waitUntil([&] { return !c->loadingMoreTargetAds(); }));
        // With page 3 of 3 loaded this call must send nothing. Since nothing can be waited for,
        // the pause below gives a wrong request time to show up, and the number stays at 3.
        c->loadMoreTargetAds();
        velmora::testing::allowStrayEffects();
        QCOMPARE(env->service->requestsTo(kAds).size(), 3);
        QVERIFY(!c->targetAdsHasMore());
    }

    // Closing does not take back requests already under way: both still reach the service and are
    // answered, and the controller has to ignore what comes back.
    void lateAnswersAfterDisposeChangeNothing()
    {
        env->service->script(kGet, kProfile, answer(200, R"({"data":{"user":{"name":"دیر"}}})", 300));
        env->service->script(kGet, kAds, answer(200, ads({1}), 300));
        auto c = make();
        c->initUserProfile(5);
        // Connected after the load has started, so its own notifications are not counted and any
        // later one is a failure.
        QSignalSpy changed(c.get(), &FollowsController::changed);
        c->dispose();
        QVERIFY(waitUntil([&] { return env->service->requests().size() == 2; }));
        // Both slow answers have gone out; the closed controller drops them.
        QVERIFY(waitUntil([&] { return env->service->answersSent() == 2; }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(changed.count(), 0);
        QVERIFY(!c->hasTargetProfile());
        QCOMPARE(c->targetAds()->count(), 0);
        QVERIFY(c->loadingTargetProfile());  // nothing was touched after the close
    }
};

// The tests need an event loop but no window, so they run without a display. The moc include below
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFollowsController)
#include "tst_follows_controller.moc"
