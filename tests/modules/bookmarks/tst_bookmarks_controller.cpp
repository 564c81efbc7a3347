// The saved-ads repository and controller against the fake service: the list request, paging
// by the answer's pagination, the toggle answer's reading and the optimistic removal.
#include "modules/bookmarks/controllers/bookmarks_controller.h"
#include "support/clamping_pages.h"
#include "saved_list_test_env.h"

#include <QSignalSpy>

using namespace savedtest;
using velmora::bookmarks::BookmarksController;
using velmora::bookmarks::BookmarkToggleResponse;
using velmora::testing::waitUntil;

namespace {

// The same path strings key the scripted answers and the request log, so a path that differs here
// would leave a script unused and a count at zero.
const QString kIndex = QStringLiteral("frontend/bookmarks/index");
const QString kToggle = QStringLiteral("frontend/bookmarks/bookmark");

// True means only that the callback came before the wait ran out, not that the load succeeded.
// Callers check hasError() for that.
bool fetched(BookmarksController &controller, bool refresh)
{
    bool done = false;
    controller.fetch(refresh, [&done] { done = true; });
    return waitUntil([&] { return done; });
}

// Three outcomes are kept apart: true, false, and an empty optional when no callback came in time.
// Callers compare against std::optional<bool>(false), so a lost callback fails the test instead of
// passing as a refusal.
std::optional<bool> removed(BookmarksController &controller, qint64 id)
{
    std::optional<bool> outcome;
    controller.removeFromBookmarks(id, [&outcome](bool ok) { outcome = ok; });
    waitUntil([&] { return outcome.has_value(); });
    return outcome;
}

// The ids keep the list's order, so comparing two of these lists checks the places of the ads as
// well as their presence.
QList<qint64> ids(const BookmarksController &controller)
{
    QList<qint64> out;
    for (const auto &ad : controller.items())
        out.append(ad.id);
    return out;
}

}  // namespace

// The slots that talk to the service build their own Env and controller, so no list, script or
// request log passes from one to the next. signIn() comes before the first fetch because without a
// token the controller sends nothing. Unless a slot scripts an answer or sets its own route, the
// service holds 18 saved ads, which come as a page of 15 and a page of 3. Scripts for a later
// request are set after the first load, so that the first load does not use them up.
class TestBookmarksController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesThroughTheSavedAds()
    {
        Env env;
        const QString token = env.signIn();
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        QVERIFY2(!controller.hasError(), qPrintable(controller.errorText()));
        QCOMPARE(controller.items().size(), 15);
        // The newest saved ad first.
        QCOMPARE(controller.items().first().id, 1044);
        QVERIFY(controller.hasMore());
        // page() is the page to ask for next, not the one just loaded: after page 1 it is 2.
        QCOMPARE(controller.page(), 2);
        const auto request = env.service->lastRequest();
        QCOMPARE(request.path, kIndex);
        // The raw bytes are compared, which fixes the order of the parameters and the
        // percent-encoding of the token as well as their values.
        QCOMPARE(request.rawQuery, QByteArray("api_token=") + QUrl::toPercentEncoding(token)
                                       + "&page=1&per_page=15&use_cache=false");

        controller.loadMore();
        // loadMore() takes no callback, so the test watches isLoading(). That works only if
        // loading is already marked when loadMore() returns; otherwise the wait would end at once
        // with 15 items.
        QVERIFY(waitUntil([&] { return !controller.isLoading(); }));
        QCOMPARE(controller.items().size(), 18);
        QVERIFY(!controller.hasMore());
        QVERIFY(env.service->lastRequest().rawQuery.contains("&page=2&"));
        // The count is taken before the call, so a request sent although hasMore() is false would
        // raise it.
        const int requests = env.service->requestsTo(kIndex).size();
        controller.loadMore();
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(kIndex).size(), requests);
    }

    // The rows fix one rule: there is more when the answer holds a full page of 15 or when
    // current_page is below last_page. The next page is current_page plus one, or 2 after a first
    // load without a block.
    void hasMoreFollowsThePagination_data()
    {
        QTest::addColumn<QByteArray>("pagination");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<int>("nextPage");
        QTest::newRow("no block, full page") << QByteArray() << 15 << true << 2;
        QTest::newRow("no block, short page") << QByteArray() << 14 << false << 2;
        // Three ads are a short page, but 2 is below 5, so the block wins and page 3 comes next.
        QTest::newRow("2 of 5") << QByteArray(R"({"current_page":2,"last_page":5})") << 3 << true << 3;
        // Once more after a full last page, even with every ad of the total loaded.
        QTest::newRow("last page, full") << QByteArray(R"({"current_page":3,"last_page":3,"total":45})") << 15 << true << 4;
        // Both conditions fail here: 4 ads are fewer than 15 and 3 is not below 3. The page number
        // still moves on to 4.
        QTest::newRow("last page, short") << QByteArray(R"({"current_page":3,"last_page":3})") << 4 << false << 4;
        QTest::newRow("no last page") << QByteArray(R"({"current_page":1})") << 2 << false << 2;
        // An explicit null reads like a missing block, while a block of another wrong type is an
        // error, as failuresBecomeTheErrorText shows.
        QTest::newRow("null block") << QByteArray("null") << 15 << true << 2;
    }

    void hasMoreFollowsThePagination()
    {
        QFETCH(QByteArray, pagination);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        QFETCH(int, nextPage);
        Env env;
        env.signIn();
        QByteArray body = R"({"data":)" + items(count);
        // Empty bytes leave the key out altogether, whereas the "null" row writes
        // "pagination":null. The closing brace is added when the answer is scripted.
        if (!pagination.isEmpty())
            body += R"(,"pagination":)" + pagination;
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, body + "}"));
        BookmarksController controller;
        // The request is for page 1 in every row, yet some answers claim page 2 or 3. The next
        // page therefore has to come from the answer's block and not from the page asked for.
        QVERIFY(fetched(controller, true));
        QVERIFY2(!controller.hasError(), qPrintable(controller.errorText()));
        QCOMPARE(controller.items().size(), count);
        QCOMPARE(controller.hasMore(), hasMore);
        QCOMPARE(controller.page(), nextPage);
    }

    // A service that answers a page past the last with the last page again: the page after a
    // full last page is still asked for once; its repeated rows are not listed twice and end
    // the paging instead of being asked for on every scroll at the list's end.
    void pagePastTheLastRepeatsTheLast_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("namesAskedPage");
        QTest::addColumn<bool>("timeTextsMove");
        QTest::addColumn<QStringList>("asked");
        // With 30 ads, pages 1 and 2 are both full, so page 3 is asked for and brings page 2's
        // rows again. Those are 15 rows, a full page by count, so only noticing that none of them
        // is new can end the paging.
        QTest::newRow("two full pages, block names the page sent") << 30 << false << false << QStringList{"1", "2", "3"};
        // The last page again, its time texts moved on meanwhile: the same rows all the same.
        QTest::newRow("two full pages, time texts moved on") << 30 << false << true << QStringList{"1", "2", "3"};
        QTest::newRow("two full pages, block names the page asked") << 30 << true << false << QStringList{"1", "2", "3"};
        // 20 ads give 15 and then 5. The short second page ends the paging by itself, and page 3
        // is not requested.
        QTest::newRow("short last page") << 20 << false << false << QStringList{"1", "2"};
    }

    void pagePastTheLastRepeatsTheLast()
    {
        QFETCH(int, total);
        QFETCH(bool, namesAskedPage);
        QFETCH(bool, timeTextsMove);
        QFETCH(QStringList, asked);
        Env env;
        env.signIn();
        velmora::testing::routeClampingPages(*env.service, kIndex, total, namesAskedPage, timeTextsMove);
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        // The longest row needs two more fetches, so six is only a bound that keeps the loop
        // finite. If paging never ended, the hasMore() check after it would fail.
        for (int scroll = 0; scroll < 6 && controller.hasMore(); ++scroll)
            QVERIFY(fetched(controller, false));
        QVERIFY(!controller.hasMore());
        QVERIFY(!controller.hasError());
        // Repeated rows that got listed would show here as 45 items instead of 30.
        QCOMPARE(controller.items().size(), total);
        QStringList pages;
        for (const auto &request : env.service->requestsTo(kIndex))
            pages.append(request.query().queryItemValue(QStringLiteral("page")));
        QCOMPARE(pages, asked);
    }

    // An empty error column means that only the "Exception: " prefix is checked. The last three
    // rows answer 200 with the wrong JSON shape, which has to end in the same error state as a
    // failing status.
    void failuresBecomeTheErrorText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("service error") << 500 << QByteArray(R"({"message":"خرابی"})")
                                       << QStringLiteral("Exception: API Error: 500 - {message: خرابی}");
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"data":{"id":1}})") << QString();
        QTest::newRow("item not an object") << 200 << QByteArray(R"({"data":[1]})") << QString();
        QTest::newRow("pagination not an object") << 200 << QByteArray(R"({"data":[],"pagination":[1]})") << QString();
    }

    void failuresBecomeTheErrorText()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        Env env;
        env.signIn();
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        QCOMPARE(controller.items().size(), 15);
        // Scripted only after page 1 has loaded, so the bad answer meets the request for page 2.
        env.service->script(QStringLiteral("GET"), kIndex, answer(status, body));
        // A failed next page keeps what is shown and the page to ask for.
        QVERIFY(fetched(controller, false));
        QVERIFY(controller.hasError());
        QVERIFY(controller.errorText().startsWith(QStringLiteral("Exception: ")));
        if (!error.isEmpty())
            QCOMPARE(controller.errorText(), error);
        QCOMPARE(controller.items().size(), 15);
        // The page number stays at 2, so another fetch asks for the failed page again and skips
        // nothing.
        QCOMPARE(controller.page(), 2);
        QVERIFY(controller.hasMore());
    }

    void withoutATokenNothingIsSent()
    {
        Env env;
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        QCOMPARE(controller.errorText(), QStringLiteral("Exception: Unauthorized: api_token is missing."));
        QCOMPARE(removed(controller, 1001), std::optional<bool>(false));
        // Neither the load nor the removal may reach the service, so the log is empty after both
        // calls.
        QVERIFY(env.service->requests().isEmpty());
    }

    void refreshEmptiesTheListBeforeAsking()
    {
        Env env;
        env.signIn();
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        // -1 stands for "no change signal seen while loading". A final 0 thus proves both that the
        // signal came during the load and that the 15 old ads were gone by then; only the first
        // such signal is recorded.
        int seenDuringLoad = -1;
        connect(&controller, &BookmarksController::changed, &controller, [&] {
            if (controller.isLoading() && seenDuringLoad < 0)
                seenDuringLoad = int(controller.items().size());
        });
        QVERIFY(fetched(controller, true));
        QCOMPARE(seenDuringLoad, 0);
        QCOMPARE(controller.items().size(), 15);
    }

    // The ad stays only when bookmarked is true, the number 1 or the text "true" in capitals.
    // Every other answer listed here, a missing key or missing data included, counts as no longer
    // saved, so the removal stands.
    void toggleAnswerDecidesTheRemoval_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("removed");
        QTest::newRow("true") << QByteArray(R"({"data":{"bookmarked":true}})") << false;
        QTest::newRow("1") << QByteArray(R"({"data":{"bookmarked":1}})") << false;
        QTest::newRow("text TRUE") << QByteArray(R"({"data":{"bookmarked":"TRUE"}})") << false;
        QTest::newRow("false") << QByteArray(R"({"data":{"bookmarked":false}})") << true;
        QTest::newRow("0") << QByteArray(R"({"data":{"bookmarked":0}})") << true;
        // The text "1" is not treated like the number 1: it reads as not saved.
        QTest::newRow("text 1") << QByteArray(R"({"data":{"bookmarked":"1"}})") << true;
        QTest::newRow("no data") << QByteArray(R"({"succeed":true})") << true;
        QTest::newRow("no key") << QByteArray(R"({"data":{}})") << true;
    }

    void toggleAnswerDecidesTheRemoval()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, removed);
        Env env;
        env.signIn();
        env.service->script(QStringLiteral("POST"), kToggle, answer(200, body));
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        const QList<qint64> before = ids(controller);
        // The fetched bool named removed hides the helper of the same name, so the call needs the
        // leading ::.
        QCOMPARE(::removed(controller, before.at(2)), std::optional<bool>(removed));
        QList<qint64> expected = before;
        if (removed)
            expected.removeAt(2);
        QCOMPARE(ids(controller), expected);
        QVERIFY(!controller.hasError());
        // The toggle carries the token in its JSON body, unlike the list request, which puts it in
        // the query.
        const auto sent = env.service->lastRequest().jsonBody();
        QVERIFY(sent.at("bookmarkable_type") == "ad");
        QVERIFY(sent.at("bookmarkable_id") == before.at(2));
        QVERIFY(sent.at("api_token").is_string());
        QVERIFY(!env.service->lastRequest().rawQuery.contains("api_token"));
    }

    void removalStandsAtTheService()
    {
        Env env;
        env.signIn();
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        const qint64 id = controller.items().first().id;
        QCOMPARE(removed(controller, id), std::optional<bool>(true));
        QVERIFY(fetched(controller, true));
        QVERIFY(!ids(controller).contains(id));
        // One of the 18 ads is gone, and the 17 left still fill a first page of 15.
        QCOMPARE(controller.items().size(), 15);
    }

    void failedRemovalPutsTheAdBack()
    {
        Env env;
        env.signIn();
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        const QList<qint64> before = ids(controller);
        env.service->script(QStringLiteral("POST"), kToggle, answer(500, R"({"message":"خطا"})", 200));
        std::optional<bool> outcome;
        // No event loop runs between this call and the size check, so the drop from 15 to 14 has
        // to happen inside removeFromBookmarks() itself.
        controller.removeFromBookmarks(before.at(3), [&outcome](bool ok) { outcome = ok; });
        // Gone at once, while the request is on its way.
        QCOMPARE(controller.items().size(), 14);
        QVERIFY(waitUntil([&] { return outcome.has_value(); }));
        QCOMPARE(*outcome, false);
        // The whole order is compared, so the ad has to return to index 3 and not merely to the
        // list.
        QCOMPARE(ids(controller), before);
        QCOMPARE(controller.errorText(), QStringLiteral("Exception: API Error: 500 - {message: خطا}"));
        // Not there (any more): false, and nothing is sent.
        const int toggles = env.service->requestsTo(kToggle).size();
        QCOMPARE(removed(controller, 424242), std::optional<bool>(false));
        QCOMPARE(env.service->requestsTo(kToggle).size(), toggles);
    }

    // The refusal arrives after a reload has already restored the ad. Putting it back blindly
    // would give 16 items with the same id twice, so the controller has to look for the id first.
    void failedRemovalDoesNotDuplicateAReloadedAd()
    {
        Env env;
        env.signIn();
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        const qint64 id = controller.items().at(1).id;
        fake::ScriptedAnswer refused = answer(500, R"({"message":"خطا"})");
        refused.held = true;  // until the reload below is done
        env.service->script(QStringLiteral("POST"), kToggle, refused);
        std::optional<bool> outcome;
        controller.removeFromBookmarks(id, [&outcome](bool ok) { outcome = ok; });
        // A reload meanwhile brings the ad back from the service.
        QVERIFY(fetched(controller, true));
        QCOMPARE(ids(controller).count(id), 1);
        QVERIFY(!outcome.has_value());
        // The toggle has to have reached the service before releaseHeld(), or there would be no
        // held answer to release.
        QVERIFY(waitUntil([&] { return env.service->requestsTo(kToggle).size() == 1; }));
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return outcome.has_value(); }));
        QCOMPARE(*outcome, false);
        QCOMPARE(ids(controller).count(id), 1);
        QCOMPARE(controller.items().size(), 15);
    }

    // The index remembered at removal can lie past the end by the time the refusal comes. Ad 5003
    // leaves from index 3 of four, then 5000 and 5001 go too, leaving only 5002. Index 3 no longer
    // exists in a list of one, so the ad is appended and the result is 5002, 5003.
    void putBackGoesToTheEndOfAShorterList()
    {
        Env env;
        env.signIn();
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, R"({"data":)" + items(4) + "}"));
        BookmarksController controller;
        QVERIFY(fetched(controller, true));
        // A bookmarked value of true means the ad is still saved, so this 200 answer counts as a
        // failed removal. It has to arrive after the two quick removals below.
        env.service->script(QStringLiteral("POST"), kToggle, answer(200, R"({"data":{"bookmarked":true}})", 400), 1);
        env.service->script(QStringLiteral("POST"), kToggle, answer(200, R"({"data":{"bookmarked":false}})"), 2);
        std::optional<bool> last;
        controller.removeFromBookmarks(5003, [&last](bool ok) { last = ok; });
        // The held answer goes to this first request.
        QVERIFY(waitUntil([&] { return env.service->requestsTo(kToggle).size() == 1; }));
        QCOMPARE(removed(controller, 5000), std::optional<bool>(true));
        QCOMPARE(removed(controller, 5001), std::optional<bool>(true));
        QVERIFY(waitUntil([&] { return last.has_value(); }));
        QCOMPARE(*last, false);
        QCOMPARE(ids(controller), (QList<qint64>{5002, 5003}));
    }

    // Reads the toggle answer without a service: a list under data throws, while null under data
    // counts as not saved.
    void toggleResponseReading()
    {
        using velmora::ApiException;
        QVERIFY_THROWS_EXCEPTION(ApiException, BookmarkToggleResponse::fromApiJson(nlohmann::ordered_json::parse(R"({"data":[true]})")));
        QVERIFY(!BookmarkToggleResponse::fromApiJson(nlohmann::ordered_json::parse(R"({"data":null})")).bookmarked);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the slots
// to be found and run.
QTEST_MAIN(TestBookmarksController)
#include "tst_bookmarks_controller.moc"
