// The ad of a detail page against the fake service: the load with the owner's other ads, the
// failures that keep the ad held before, and the like and save toggles that show only what
// the service answers.
#include "ads_test_env.h"
#include "support/forgetful_proxy.h"

#include <QScopeGuard>

#include <QSignalSpy>

using namespace adstest;
using velmora::ads::AdsController;
using velmora::testing::waitUntil;

namespace {

// The same path strings script an answer and count requests, so a typo would leave the script
// unused and the counts at zero. They name ad 1001, so the tests that rely on them must load that
// id.
const QString kShow = QStringLiteral("frontend/ads/show/1001");
const QString kLike = QStringLiteral("frontend/ads/like/1001");
const QString kBookmark = QStringLiteral("frontend/ads/bookmark/1001");

// Makes the stored token a signed-in viewer of the fake service.
void signIn(Env &env)
{
    // The token is spelled out again in aFailedToggleShowsTheServicesMark, where it goes into the
    // query as api_token; the two must stay equal or that toggle is no longer made by the
    // signed-in viewer.
    env.service->state(QStringLiteral("auth_tokens"))["tok-1"] = "9121234567";
}

// True means only that the load ended: detailsLoadFinished comes after a failed load as well, so a
// caller that cares about the outcome checks hasDetailsError() next. False means the wait ran out.
bool loadDetails(AdsController &controller, qint64 id)
{
    // The spy is connected before the call, so a signal raised from inside loadAdDetails is
    // counted too.
    QSignalSpy finished(&controller, &AdsController::detailsLoadFinished);
    controller.loadAdDetails(id);
    return waitUntil([&] { return finished.size() > 0; });
}

}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Each test makes its own Env and declares it before
// its controllers: locals are destroyed in reverse order, so the environment outlives the
// controllers that talk to it.
class TestAdDetailState : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheAdAndStartsTheOwnersAds()
    {
        Env env;
        auto controller = env.controller();
        QSignalSpy changed(controller.get(), &AdsController::detailChanged);
        // Only the details are asked for here. The list checked further down has to be started by
        // the controller itself, with the loaded owner's id as its user filter.
        QVERIFY(loadDetails(*controller, 1001));
        QCOMPARE(changed.size(), 2);  // at the start and at the end
        QVERIFY(controller->selectedAd().has_value());
        QCOMPARE(controller->selectedAd()->id, 1001);
        QCOMPARE(controller->selectedAd()->owner.id, 201);
        QVERIFY(!controller->hasDetailsError());
        QVERIFY(!controller->isLoadingDetails());
        QCOMPARE(controller->userId(), std::optional<qint64>(201));

        // A cleared isLoading() could also mean that the list has not started yet, so the wait
        // asks for rows as well.
        QVERIFY(waitUntil([&] { return !controller->isLoading() && controller->count() > 0; }));
        QCOMPARE(env.lastIndexParam(QStringLiteral("user_id")), QStringLiteral("201"));
        QCOMPARE(env.lastIndexParam(QStringLiteral("page")), QStringLiteral("1"));
        // A null and an empty QString compare equal, so this holds whether q is missing or blank:
        // the owner's ads are not narrowed by a search text.
        QCOMPARE(env.lastIndexParam(QStringLiteral("q")), QString());
    }

    void anOwnerOfIdZeroLoadsNoList()
    {
        Env env;
        // The ad itself is good and only the owner's id is 0, so the load succeeds while there is
        // no owner to filter a list by.
        env.service->script(QStringLiteral("GET"), kShow,
                            answer(200, R"({"succeed":true,"data":{"id":1001,"name":"x","owner":{"id":0}}})"));
        auto controller = env.controller();
        QVERIFY(loadDetails(*controller, 1001));
        QCOMPARE(controller->selectedAd()->name, QStringLiteral("x"));
        // No signal tells that a request was not made, so a wrong one gets time to show up before
        // the checks. Without this pause they could pass too early.
        velmora::testing::allowStrayEffects();
        QCOMPARE(controller->count(), 0);
        // The list was never started, which differs from a list that was loaded and found empty:
        // no page has been answered, so more may still exist.
        QVERIFY(controller->hasMore());
        QVERIFY(!controller->isLoading());
        QVERIFY(!controller->userId().has_value());
        QVERIFY(env.indexRequests().isEmpty());
    }

    // Each row is the answer to a second load of an ad that is already held. An empty message
    // column means that the exact text is not compared, only that an error is set and its text
    // lacks the "Exception" prefix.
    void aFailedLoadKeepsTheAdHeldBefore_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        QTest::newRow("refused with a message")
            << QByteArray(R"({"succeed":false,"message":"آگهی مورد نظر یافت نشد."})") << 200
            << QStringLiteral("آگهی مورد نظر یافت نشد.");
        QTest::newRow("refused without a message")
            << QByteArray(R"({"succeed":false})") << 200 << QStringLiteral("خطا در دریافت آگهی");
        QTest::newRow("server error with a message")
            << QByteArray(R"({"message":"سرور در دسترس نیست"})") << 500 << QStringLiteral("سرور در دسترس نیست");
        // The service reports success here, so the failure has to come from reading the ad: an
        // array stands where the price belongs. A half-read ad with id 5 must not replace the held
        // one.
        QTest::newRow("price of the wrong kind")
            << QByteArray(R"({"succeed":true,"data":{"id":5,"price":[1]}})") << 200 << QString();
    }

    void aFailedLoadKeepsTheAdHeldBefore()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);

        Env env;
        auto controller = env.controller();
        QVERIFY(loadDetails(*controller, 1001));
        // Plain auto makes a value of its own, not a reference into the controller, so the later
        // comparison is against the ad as it was before the failed load.
        const auto before = controller->selectedAd();

        // Scripted only after the first load, which needs the service's normal answer; the same
        // path answers differently from here on.
        env.service->script(QStringLiteral("GET"), kShow, answer(status, body));
        QVERIFY(loadDetails(*controller, 1001));
        QVERIFY(controller->hasDetailsError());
        if (!message.isEmpty())
            QCOMPARE(controller->detailsErrorText(), message);
        // The page's error text is shown without the prefix, unlike the toggle failures further
        // down, whose messages do begin with "Exception: ".
        QVERIFY(!controller->detailsErrorText().startsWith(QLatin1String("Exception")));
        QVERIFY(controller->selectedAd() == before);
        QVERIFY(!controller->isLoadingDetails());

        // The next good load clears the error.
        env.service->clearScripts();
        QVERIFY(loadDetails(*controller, 1001));
        QVERIFY(!controller->hasDetailsError());
    }

    void aSecondLoadWhileOneRunsIsIgnored()
    {
        Env env;
        env.service->script(QStringLiteral("GET"), kShow,
                            answer(200, R"({"succeed":true,"data":{"id":1001}})", 200));
        auto controller = env.controller();
        QSignalSpy finished(controller.get(), &AdsController::detailsLoadFinished);
        controller->loadAdDetails(1001);
        // No event loop runs between the two calls, so the first load cannot have handled its
        // answer when the second one arrives.
        controller->loadAdDetails(1001);
        QVERIFY(waitUntil([&] { return finished.size() > 0; }));
        // The first finish ends the wait above. A second request or a second signal would come
        // later, so it gets time to appear before the counts are taken.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(kShow).size(), 1);
        QCOMPARE(finished.size(), 1);
    }

    void togglesStoreTheServicesAnswer_data()
    {
        QTest::addColumn<bool>("like");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("expected");

        QTest::newRow("like answered true") << true << QByteArray(R"({"succeed":true,"data":{"liked":true}})") << true;
        // The answer succeeds but lacks the liked key. The ad starts with the mark set, so the
        // missing key has to clear it; keeping the old mark would fail the row.
        QTest::newRow("like answered without liked")
            << true << QByteArray(R"({"succeed":true,"data":{"ad_id":1001}})") << false;
        QTest::newRow("save answered true")
            << false << QByteArray(R"({"succeed":true,"data":{"bookmarked":true}})") << true;
        QTest::newRow("save answered false")
            << false << QByteArray(R"({"succeed":true,"data":{"bookmarked":false}})") << false;
    }

    // Traced for "save answered false": expected is false, so the ad is loaded with both marks
    // true. After the save, bookmarked must be false while liked is still true.
    void togglesStoreTheServicesAnswer()
    {
        QFETCH(bool, like);
        QFETCH(QByteArray, body);
        QFETCH(bool, expected);

        Env env;
        auto controller = env.controller();
        // The ad starts with the opposite mark, so "nothing changed" cannot pass.
        env.service->script(QStringLiteral("GET"), kShow,
                            answer(200, QStringLiteral(R"({"succeed":true,"data":{"id":1001,"name":"n","viewer_state":{"liked":%1,"bookmarked":%1}}})")
                                            .arg(expected ? QStringLiteral("false") : QStringLiteral("true")).toUtf8()));
        QVERIFY(loadDetails(*controller, 1001));
        const auto before = *controller->selectedAd();
        env.service->script(QStringLiteral("POST"), like ? kLike : kBookmark, answer(200, body));

        // Created after the load, so the two changes counted below belong to the toggle alone: one
        // when it starts and one when its answer is stored.
        QSignalSpy changed(controller.get(), &AdsController::detailChanged);
        if (like)
            controller->toggleLikeOnSelectedAd();
        else
            controller->toggleBookmarkOnSelectedAd();
        // The flag must be up as soon as the call returns. Otherwise the wait on the next line
        // would be satisfied before the toggle had run.
        QVERIFY(like ? controller->isTogglingLike() : controller->isTogglingBookmark());
        QVERIFY(waitUntil([&] { return !controller->isTogglingLike() && !controller->isTogglingBookmark(); }));
        QCOMPARE(changed.size(), 2);

        const auto &after = *controller->selectedAd();
        QCOMPARE(like ? after.viewerState.liked : after.viewerState.bookmarked, expected);
        // The other mark and the rest of the ad stay.
        QCOMPARE(like ? after.viewerState.bookmarked : after.viewerState.liked,
                 like ? before.viewerState.bookmarked : before.viewerState.liked);
        QCOMPARE(after.name, before.name);
    }

    // Likes and saves pressed after pauses, through a router that forgets idle connections
    // sooner than the client lets them go. Each press reaches the service once: none is lost
    // on a forgotten connection, none is sent twice. Where the router forgets sooner than the
    // client trusts a quiet connection, the one press that met a forgotten connection is
    // lost (it may have reached the service, so it is not sent again) and the client trusts
    // quiet connections less from then on.
    void pressesAfterPausesThroughAForgetfulRouter_data()
    {
        QTest::addColumn<int>("idleLimitMs");   // the router's
        QTest::addColumn<int>("trustedQuietMs"); // the client's
        QTest::addColumn<int>("lost");
        // The client stops trusting a connection after 100 ms of quiet, the router drops it after
        // 400 ms. Once the router has forgotten its connections, the client no longer relies on
        // them either, and all six presses arrive.
        QTest::newRow("router forgets after the client's trust") << 400 << 100 << 0;
        // With 60000 ms of trust the client still uses a connection the router dropped after 300
        // ms. One press is lost that way; the lowered trust then lets the other five through.
        QTest::newRow("router forgets within the client's trust") << 300 << 60000 << 1;
    }

    void pressesAfterPausesThroughAForgetfulRouter()
    {
        QFETCH(int, idleLimitMs);
        QFETCH(int, trustedQuietMs);
        QFETCH(int, lost);
        Env env;
        signIn(env);
        // The router stands between the controller and the service: it is given the service's
        // port, and the controllers below are given the router's address.
        velmora::testing::ForgetfulProxy router(env.service->port(), std::chrono::milliseconds(idleLimitMs));
        QVERIFY(router.listen());
        const velmora::ApiTimeouts saved = velmora::ApiTimeouts::current();
        // The timeouts are shared beyond this test, and a failing QVERIFY returns from the slot at
        // once. The guard puts the old values back on that path too, so later rows and tests don't
        // run with this row's trust.
        const auto restore = qScopeGuard([saved] { velmora::ApiTimeouts::current() = saved; });
        velmora::ApiTimeouts::current().trustedQuiet = std::chrono::milliseconds(trustedQuietMs);
        auto controller = env.controller(router.apiBase());
        QVERIFY(loadDetails(*controller, 1001));
        QVERIFY(!controller->hasDetailsError());
        QSignalSpy likeFailures(controller.get(), &AdsController::likeToggleFailed);
        QSignalSpy saveFailures(controller.get(), &AdsController::bookmarkToggleFailed);

        constexpr int kPresses = 6;
        for (int press = 0; press < kPresses; ++press) {
            // The pause: the router has forgotten every connection the client keeps.
            QVERIFY(waitUntil([&] { return !controller->isLoading() && router.passing() == 0; }));
            // Presses 0, 2 and 4 like, presses 1, 3 and 5 save, so both kinds of toggle meet the
            // pauses.
            const bool like = press % 2 == 0;
            if (like)
                controller->toggleLikeOnSelectedAd();
            else
                controller->toggleBookmarkOnSelectedAd();
            // Waits for the press to end, whether it succeeded or failed; failures are counted
            // after the loop. Without the wait, the next pause could begin with a request still
            // under way.
            QVERIFY(waitUntil([&] { return !controller->isTogglingLike() && !controller->isTogglingBookmark(); }));
        }
        QCOMPARE(likeFailures.size() + saveFailures.size(), lost);
        // For one lost press this is 6 - 1 = 5. A press that was sent twice would raise the
        // number, and one that vanished without a failure signal would break the sum above.
        QCOMPARE(env.service->requestsTo(kLike).size() + env.service->requestsTo(kBookmark).size(), kPresses - lost);

        // What the page shows is what the service holds.
        QVERIFY(waitUntil([&] { return router.passing() == 0; }));
        // A second controller holds nothing yet, so its marks come fresh from the service and can
        // be compared with those the first one gathered press by press.
        auto check = env.controller(router.apiBase());
        QVERIFY(loadDetails(*check, 1001));
        QCOMPARE(controller->selectedAd()->viewerState.liked, check->selectedAd()->viewerState.liked);
        QCOMPARE(controller->selectedAd()->viewerState.bookmarked, check->selectedAd()->viewerState.bookmarked);
    }

    void aFailedToggleLeavesTheAdAndRaisesTheMessage_data()
    {
        QTest::addColumn<bool>("like");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorText");

        const QByteArray json = "application/json";
        QTest::newRow("like refused by the service")
            << true << 200 << json << QByteArray(R"({"succeed":false,"message":"برای این کار ابتدا وارد حساب کاربری خود شوید."})")
            << QStringLiteral("Exception: برای این کار ابتدا وارد حساب کاربری خود شوید.");
        // Without a message from the service the text falls back to one of the controller's own,
        // and like and save have different ones, hence a row for each.
        QTest::newRow("like refused without a message")
            << true << 200 << json << QByteArray(R"({"succeed":false})") << QStringLiteral("Exception: خطا در ثبت لایک");
        QTest::newRow("save refused without a message")
            << false << 200 << json << QByteArray(R"({"succeed":false})")
            << QStringLiteral("Exception: خطا در ذخیره آگهی (بوکمارک)");
        // A proxy in between refuses in plain English or with its web page: the user reads
        // the same Persian text either way.
        const QString serverError = QStringLiteral("Exception: ")
                                    + velmora::ApiException::technicalText(velmora::ApiException::Kind::ErrorPage);
        QTest::newRow("like refused by a proxy in plain text")
            << true << 502 << QByteArray("text/plain") << QByteArray("[Errno 104] Connection reset by peer") << serverError;
        // No content type is given, so the plain English body has to be kept from the user without
        // that hint.
        QTest::newRow("save refused by a proxy in plain text, no type")
            << false << 503 << QByteArray() << QByteArray("Service Unavailable") << serverError;
        QTest::newRow("save refused by a proxy with a web page")
            << false << 502 << QByteArray("text/html") << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>")
            << serverError;
    }

    void aFailedToggleLeavesTheAdAndRaisesTheMessage()
    {
        QFETCH(bool, like);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorText);

        Env env;
        auto controller = env.controller();
        QVERIFY(loadDetails(*controller, 1001));
        const auto before = controller->selectedAd();
        env.service->script(QStringLiteral("POST"), like ? kLike : kBookmark, answer(status, body, 0, contentType));

        QSignalSpy likeFailed(controller.get(), &AdsController::likeToggleFailed);
        QSignalSpy saveFailed(controller.get(), &AdsController::bookmarkToggleFailed);
        bool flagClearedWhenRaised = false;
        // Runs while the signal is being raised, since sender and receiver live in the same
        // thread. It catches the flags at that very moment: if they were cleared only afterwards,
        // a listener that toggles again at once would be ignored as a second press.
        auto check = [&] { flagClearedWhenRaised = !controller->isTogglingLike() && !controller->isTogglingBookmark(); };
        connect(controller.get(), &AdsController::likeToggleFailed, this, check);
        connect(controller.get(), &AdsController::bookmarkToggleFailed, this, check);
        if (like)
            controller->toggleLikeOnSelectedAd();
        else
            controller->toggleBookmarkOnSelectedAd();
        // Only the pressed toggle's signal is awaited; the other one must have stayed silent,
        // which the last check confirms.
        QSignalSpy &spy = like ? likeFailed : saveFailed;
        QVERIFY(waitUntil([&] { return spy.size() > 0; }));
        QCOMPARE(spy.first().first().toString(), errorText);
        QVERIFY(flagClearedWhenRaised);
        QVERIFY(controller->selectedAd() == before);
        QCOMPARE((like ? saveFailed : likeFailed).size(), 0);
    }

    // A toggle whose answer is lost after the service flipped the mark (a connection reset on
    // the way back) fails, and the page then shows the mark as the service holds it, not the
    // one it had before: the ad's marks are asked again.
    void aFailedToggleShowsTheServicesMark_data()
    {
        QTest::addColumn<bool>("like");
        QTest::newRow("like") << true;
        QTest::newRow("save") << false;
    }
    void aFailedToggleShowsTheServicesMark()
    {
        QFETCH(bool, like);
        Env env;
        signIn(env);
        auto controller = env.controller();
        QVERIFY(loadDetails(*controller, 1001));
        // Both marks are false at the start, so a true mark at the end can only have come from the
        // service, as the page's own toggle never gets an answer.
        QCOMPARE(like ? controller->selectedAd()->viewerState.liked : controller->selectedAd()->viewerState.bookmarked,
                 false);

        // The service flips the mark (as for the toggle whose answer is lost), then the answer
        // to the page's own toggle never comes back.
        const QString path = like ? kLike : kBookmark;
        bool flipped = false;
        // This post goes around the controller, which therefore still believes the mark is unset.
        // The ApiService is a temporary that ends with the statement; the callback arrives later
        // and sets the local flag.
        velmora::ApiService(env.service->apiBase())
            .post(path + QStringLiteral("?api_token=tok-1"), nlohmann::ordered_json::object(), this,
                  [&flipped](const velmora::ApiResult &result) { flipped = result.ok(); });
        // The flip must be complete before the reset is scripted: both use the same method and
        // path, so the reset could otherwise hit this request.
        QVERIFY(waitUntil([&] { return flipped; }));
        fake::ScriptedAnswer lost;
        lost.reset = true;
        env.service->script(QStringLiteral("POST"), path, lost, 1);

        QSignalSpy failed(controller.get(), like ? &AdsController::likeToggleFailed : &AdsController::bookmarkToggleFailed);
        if (like)
            controller->toggleLikeOnSelectedAd();
        else
            controller->toggleBookmarkOnSelectedAd();
        QVERIFY(waitUntil([&] { return failed.size() > 0; }));
        // The failure is raised without waiting for the marks to be asked again, so the new mark
        // needs a wait of its own.
        QVERIFY(waitUntil([&] {
            const auto &state = controller->selectedAd()->viewerState;
            return like ? state.liked : state.bookmarked;
        }));
        // One request from loadDetails and one that fetched the marks after the failure. A third
        // would mean the ad is asked for more often than needed.
        QCOMPARE(env.service->requestsTo(kShow).size(), 2);
    }

    void aToggleWithoutAnAdDoesNothing()
    {
        Env env;
        auto controller = env.controller(QStringLiteral("http://127.0.0.1:1/api/v1/"));
        controller->loadAdDetails(1001);  // unreachable: the load fails, nothing is held
        QVERIFY(waitUntil([&] { return !controller->isLoadingDetails(); }));
        QVERIFY(controller->hasDetailsError());
        // A failed load keeps the ad held before, and here there was none, so the optional stays
        // empty and the toggles below have nothing to act on.
        QVERIFY(!controller->selectedAd().has_value());

        QSignalSpy likeFailed(controller.get(), &AdsController::likeToggleFailed);
        QSignalSpy saveFailed(controller.get(), &AdsController::bookmarkToggleFailed);
        controller->toggleLikeOnSelectedAd();
        controller->toggleBookmarkOnSelectedAd();
        // Checked right after the calls, before the event loop runs: the toggles are turned away
        // before they start, not started and then failed.
        QVERIFY(!controller->isTogglingLike());
        QVERIFY(!controller->isTogglingBookmark());
        velmora::testing::allowStrayEffects();
        QCOMPARE(likeFailed.size() + saveFailed.size(), 0);
    }

    void aSecondLikeWhileOneRunsIsIgnoredButASaveRuns()
    {
        Env env;
        signIn(env);
        auto controller = env.controller();
        QVERIFY(loadDetails(*controller, 1001));
        env.service->script(QStringLiteral("POST"), kLike,
                            answer(200, R"({"succeed":true,"data":{"liked":true}})", 250));
        env.service->script(QStringLiteral("POST"), kBookmark,
                            answer(200, R"({"succeed":true,"data":{"bookmarked":true}})", 100));
        controller->toggleLikeOnSelectedAd();
        // Called with no event loop in between, so the first like is still running and this one
        // has to be dropped. The save that follows is judged by its own flag and goes out.
        controller->toggleLikeOnSelectedAd();
        controller->toggleBookmarkOnSelectedAd();
        QVERIFY(controller->isTogglingLike());
        QVERIFY(controller->isTogglingBookmark());
        QVERIFY(waitUntil([&] { return !controller->isTogglingLike() && !controller->isTogglingBookmark(); }));
        QCOMPARE(env.service->requestsTo(kLike).size(), 1);
        QCOMPARE(env.service->requestsTo(kBookmark).size(), 1);
        // The two answers arrive separately while the same ad is held. Each must change only its
        // own mark in the current ad; writing back a copy taken when the toggle started would undo
        // the other mark.
        QVERIFY(controller->selectedAd()->viewerState.liked);
        QVERIFY(controller->selectedAd()->viewerState.bookmarked);
    }

    void theViewsReadTheAdAsAMap()
    {
        Env env;
        auto controller = env.controller();
        QCOMPARE(controller->property("selectedAd").value<std::nullptr_t>(), nullptr);
        QVERIFY(loadDetails(*controller, 1001));
        // Read through the meta-object by name, the way QML reads it. The nested owner, pictures
        // and attribute rows must therefore be plain maps and lists too, not C++ types.
        const QVariantMap ad = controller->property("selectedAd").toMap();
        QCOMPARE(ad.value(QStringLiteral("id")).toLongLong(), 1001);
        QCOMPARE(ad.value(QStringLiteral("owner")).toMap().value(QStringLiteral("id")).toLongLong(), 201);
        const QVariantList gallery = ad.value(QStringLiteral("gallery")).toList();
        // The four pictures come from the fake service's stored ad 1001, so a change to that ad
        // has to be followed here.
        QCOMPARE(gallery.size(), 4);
        QVERIFY(gallery.first().toMap().value(QStringLiteral("main")).toBool());
        // The address has to be absolute, as a view would resolve a relative one against its own
        // QML file.
        QVERIFY(gallery.first().toMap().value(QStringLiteral("url")).toString().startsWith(QLatin1String("http")));
        QVERIFY(!ad.value(QStringLiteral("attributeRows")).toList().isEmpty());
    }
};

// The guiless main starts a QCoreApplication: the controller and its network need an event loop
// but no window system. The .moc include after it is required because a Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(TestAdDetailState)
#include "tst_ad_detail_state.moc"
