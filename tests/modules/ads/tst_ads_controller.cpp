// The ads list state against the fake service: paging to the last page, the more-pages rule
// for present, missing and bad paging keys, reloads that replace a running load, the city
// kept in the secure store, and the user messages of failures.
#include "ads_test_env.h"
#include "core/auth/secure_call.h"
#include "support/clamping_pages.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace adstest;
using velmora::ads::AdsController;
using velmora::testing::waitUntil;

namespace {

const QString kWholeCountry = QStringLiteral("همه ایران");
const QString kInvalidToken = QStringLiteral("توکن نامعتبر است، لطفاً دوباره وارد شوید.");
const QString kAbsent = QStringLiteral("<absent>");

// Runs one load and waits for its end.
bool load(AdsController &controller, const std::function<void()> &start)
{
    QSignalSpy finished(&controller, &AdsController::loadFinished);
    start();
    return waitUntil([&] { return finished.size() > 0 && !controller.isLoading(); });
}

QStringList names(const AdsController &controller)
{
    QStringList result;
    for (const auto &ad : controller.adList().items())
        result.append(ad.name);
    return result;
}

}  // namespace

class TestAdsController : public QObject
{
    Q_OBJECT

private slots:
    // ---- Paging ----------------------------------------------------------------------------

    void pagesUntilTheLast()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        while (controller->hasMore()) {
            const int before = controller->count();
            QVERIFY(load(*controller, [&] { controller->loadMore(); }));
            QVERIFY2(controller->count() > before, "a further page added no ads");
        }
        QCOMPARE(controller->count(), 69);
        QCOMPARE(controller->page(), 6);
        QVERIFY(!controller->hasError());
        QStringList pages;
        for (const auto &request : env.indexRequests())
            pages.append(request.query().queryItemValue(QStringLiteral("page")));
        QCOMPARE(pages, QStringList({"1", "2", "3", "4", "5"}));
        // The ids of the whole list are unique: no page was taken twice.
        QSet<qint64> ids;
        for (const auto &ad : controller->adList().items())
            ids.insert(ad.id);
        QCOMPARE(ids.size(), 69);

        controller->loadMore();
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), 5);
    }

    void moreRule_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("failed");

        QTest::newRow("full page, one page in all")
            << listAnswer(15, R"({"current_page":1,"last_page":1})") << 15 << true << 2 << false;
        QTest::newRow("short last page")
            << listAnswer(4, R"({"current_page":1,"last_page":1})") << 4 << false << 2 << false;
        QTest::newRow("short page, more to come")
            << listAnswer(4, R"({"current_page":1,"last_page":3})") << 4 << true << 2 << false;
        QTest::newRow("no pagination, 14 ads") << listAnswer(14, "") << 14 << true << 2 << false;
        QTest::newRow("no pagination, no ads ends the paging")
            << listAnswer(0, "") << 0 << false << 2 << false;
        QTest::newRow("null keys count as missing")
            << listAnswer(3, R"({"current_page":null,"last_page":null})") << 3 << true << 2 << false;
        QTest::newRow("service names a later page")
            << listAnswer(4, R"({"current_page":5,"last_page":9})") << 4 << true << 6 << false;
        QTest::newRow("current page as text")
            << listAnswer(4, R"({"current_page":"1","last_page":3})") << 0 << true << 1 << true;
        QTest::newRow("last page as fraction")
            << listAnswer(4, R"({"current_page":1,"last_page":2.5})") << 0 << true << 1 << true;
        QTest::newRow("pagination not an object") << listAnswer(4, "[1]") << 0 << true << 1 << true;
        QTest::newRow("full last page holding the whole total")
            << listAnswer(15, R"({"current_page":1,"last_page":1,"total":15})") << 15 << true << 2 << false;
        QTest::newRow("full last page short of the total")
            << listAnswer(15, R"({"current_page":1,"last_page":1,"total":16})") << 15 << true << 2 << false;
        QTest::newRow("full page before the last, total reached")
            << listAnswer(15, R"({"current_page":1,"last_page":2,"total":15})") << 15 << true << 2 << false;
        QTest::newRow("total as text is not read")
            << listAnswer(15, R"({"current_page":1,"last_page":1,"total":"15"})") << 15 << true << 2 << false;
    }

    void moreRule()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        Env env;
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, body));
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QCOMPARE(controller->count(), count);
        QTEST(controller->hasMore(), "hasMore");
        QTEST(controller->page(), "page");
        QTEST(controller->hasError(), "failed");
    }

    // A full last page is followed by one more request, whose short answer ends the paging,
    // also when the block's total counts every ad as loaded (ads may have been added since).
    void fullLastPage_data()
    {
        QTest::addColumn<QString>("total");  // the block's "total" key, "" for none
        QTest::newRow("without a total") << QString();
        QTest::newRow("total all loaded") << QStringLiteral(R"(,"total":45)");
    }

    void fullLastPage()
    {
        QFETCH(QString, total);
        Env env;
        const QString path = kIndex;
        for (int page = 1; page <= 3; ++page) {
            const QString block = QStringLiteral(R"({"current_page":%1,"last_page":3)").arg(page) + total + u'}';
            env.service->script("GET", path, answer(200, listAnswer(15, block, QStringLiteral("آگهی"), 15 * page - 14)), 1);
        }
        env.service->script("GET", path, answer(200, listAnswer(0, QStringLiteral(R"({"current_page":4,"last_page":3)") + total + u'}')), 1);
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        while (controller->hasMore() && env.indexRequests().size() < 6)
            QVERIFY(load(*controller, [&] { controller->loadMore(); }));
        QCOMPARE(controller->count(), 45);
        QVERIFY(!controller->hasMore());
        QVERIFY(!controller->hasError());
        QStringList asked;
        for (const auto &request : env.indexRequests())
            asked.append(request.query().queryItemValue(QStringLiteral("page")));
        QCOMPARE(asked, QStringList({"1", "2", "3", "4"}));
    }

    // A service that answers a page past the last with the last page again: the page after a
    // full last page is still asked for once, and its repeated ads end the paging instead of
    // being asked for on every scroll at the list's end.
    void pagePastTheLastRepeatsTheLast_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("namesAskedPage");
        QTest::addColumn<bool>("timeTextsMove");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("two full pages, block names the page sent") << 30 << false << false << QStringList{"1", "2", "3"};
        // The last page again, its time texts moved on meanwhile: the same rows all the same.
        QTest::newRow("two full pages, time texts moved on") << 30 << false << true << QStringList{"1", "2", "3"};
        QTest::newRow("two full pages, block names the page asked") << 30 << true << false << QStringList{"1", "2", "3"};
        QTest::newRow("one full page") << 15 << false << false << QStringList{"1", "2"};
        QTest::newRow("short last page") << 20 << false << false << QStringList{"1", "2"};
    }

    void pagePastTheLastRepeatsTheLast()
    {
        QFETCH(int, total);
        QFETCH(bool, namesAskedPage);
        QFETCH(bool, timeTextsMove);
        QFETCH(QStringList, asked);
        Env env;
        velmora::testing::routeClampingPages(*env.service, kIndex, total, namesAskedPage, timeTextsMove);
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        // Scrolls at the list's end, more of them than there are pages.
        for (int scroll = 0; scroll < 6 && controller->hasMore(); ++scroll)
            QVERIFY(load(*controller, [&] { controller->scrolledNearEnd(); }));
        QVERIFY(!controller->hasMore());
        QVERIFY(!controller->hasError());
        QCOMPARE(controller->count(), total);
        QStringList pages;
        for (const auto &request : env.indexRequests())
            pages.append(request.query().queryItemValue(QStringLiteral("page")));
        QCOMPARE(pages, asked);
    }

    // Pages shift when ads are added on the service meanwhile, and an answer may list an ad
    // twice: an ad already shown is not shown again (the page after a full last page is still
    // asked for).
    void adsListedTwiceAreShownOnce()
    {
        Env env;
        const auto ads = [](int first, int last, const char *pagination) {
            QStringList items;
            for (int id = first; id <= last; ++id)
                items.append(QStringLiteral(R"({"id":%1,"name":"آگهی %1"})").arg(id));
            return (QStringLiteral(R"({"succeed":true,"data":[)") + items.join(u',')
                    + QStringLiteral(R"(],"pagination":)") + QLatin1String(pagination) + u'}')
                .toUtf8();
        };
        // Page 1 names ad 15 twice; page 2 begins with five ads of page 1.
        QByteArray first = ads(1, 14, R"({"current_page":1,"last_page":2,"total":30})");
        first.replace(R"("data":[)", R"("data":[{"id":15,"name":"آگهی 15"},{"id":15,"name":"آگهی 15"},)");
        env.service->script("GET", kIndex, answer(200, first), 1);
        env.service->script("GET", kIndex, answer(200, ads(11, 25, R"({"current_page":2,"last_page":2,"total":30})")), 1);
        env.service->script("GET", kIndex, answer(200, ads(26, 30, R"({"current_page":3,"last_page":3,"total":30})")), 1);
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QCOMPARE(controller->count(), 15);
        QVERIFY(load(*controller, [&] { controller->loadMore(); }));
        QCOMPARE(controller->count(), 25);
        QVERIFY(controller->hasMore());
        QVERIFY(load(*controller, [&] { controller->loadMore(); }));
        QCOMPARE(controller->count(), 30);
        QVERIFY(!controller->hasMore());
        QSet<qint64> ids;
        for (const auto &ad : controller->adList().items())
            ids.insert(ad.id);
        QCOMPARE(ids.size(), 30);
        QCOMPARE(controller->adList().items().first().id, qint64(15));
    }

    // A failed or unreadable further page keeps the loaded ads and is asked for again.
    void failedFurtherPageIsAskedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("service error") << 500 << QByteArray(R"({"message":"خطای سرور"})")
                                       << QStringLiteral("خطای سرور");
        QTest::newRow("bad paging key")
            << 200 << listAnswer(15, R"({"current_page":"x","last_page":5})")
            << velmora::ApiException::technicalText(velmora::ApiException::Kind::Type);
        // An answer that ended the session is the same refusal, whichever status carries it:
        // the rows stay, with the failure and its retry, never an empty page.
        const QByteArray ended = R"({"succeed":false,"status":401,"message":"Unauthenticated."})";
        QTest::newRow("session refused") << 401 << ended << QStringLiteral("Unauthenticated.");
        QTest::newRow("session refused inside a success") << 200 << ended << QStringLiteral("Unauthenticated.");
    }

    void failedFurtherPageIsAskedAgain()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Env env;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        const QStringList firstPage = names(*controller);

        env.service->script("GET", kIndex, answer(status, body), 1);
        QVERIFY(load(*controller, [&] { controller->loadMore(); }));
        QTEST(controller->errorText(), "error");
        QCOMPARE(names(*controller), firstPage);
        QCOMPARE(controller->page(), 2);
        QVERIFY(controller->hasMore());

        QVERIFY(load(*controller, [&] { controller->loadMore(); }));
        QCOMPARE(env.lastIndexParam("page"), QStringLiteral("2"));
        QCOMPARE(controller->count(), 30);
        QVERIFY(!controller->hasError());
    }

    // Scrolling near the end after a failure: one retry per gesture (scrolls with no pause
    // longer than kGesturePauseMs between them), never sooner than kRetryBackoffMs after the
    // failure; a gesture during the back-off has its retry when the back-off ends. Without a
    // failure every scroll near the end asks for the next page.
    void retriesByScrollingArePaced()
    {
        using C = AdsController;
        Env env;
        auto controller = env.controller();
        qint64 now = 50000;
        controller->setClock([&now] { return now; });
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QVERIFY(load(*controller, [&] { controller->scrolledNearEnd(); }));
        QCOMPARE(controller->count(), 30);

        env.service->script("GET", kIndex, answer(500, R"({"message":"خطای سرور"})"));
        QVERIFY(load(*controller, [&] { controller->scrolledNearEnd(); }));
        QVERIFY(controller->furtherPageFailed());
        const qsizetype asked = env.indexRequests().size();
        const auto scroll = [&](qint64 ms) {
            now += ms;
            controller->scrolledNearEnd();
        };
        // The same gesture goes on: no retry.
        for (int i = 0; i < 10; ++i)
            scroll(C::kGesturePauseMs - 1);
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), asked);

        // A new gesture long after the failure: its retry at once (it fails again).
        now = 200000;
        QVERIFY(load(*controller, [&] { controller->scrolledNearEnd(); }));
        QCOMPARE(env.indexRequests().size(), asked + 1);
        // A new gesture during the back-off: its one retry when the back-off ends.
        scroll(C::kGesturePauseMs + 1);
        scroll(10);
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == asked + 2; }));
        QVERIFY(waitUntil([&] { return !controller->isLoading(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), asked + 2);
        QCOMPARE(env.lastIndexParam("page"), QStringLiteral("3"));

        // The service is back: the next gesture loads the page, and paging goes on freely.
        env.service->clearScripts();
        now += C::kRetryBackoffMs + 1;
        QVERIFY(load(*controller, [&] { controller->scrolledNearEnd(); }));
        QVERIFY(!controller->hasError());
        QCOMPARE(controller->count(), 45);
        QVERIFY(load(*controller, [&] { controller->scrolledNearEnd(); }));
        QCOMPARE(controller->count(), 60);
    }

    // A reload that fails keeps the rows on screen, but they are never extended under
    // criteria the app bar no longer shows: the next page asks for that reload again, from
    // page 1 with the current search, filter or city. While it keeps failing the old rows
    // stay as they were (no page of the old criteria is appended); once it answers, its rows
    // replace them.
    void failedReloadIsRetriedByTheNextPage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("param");   // the request parameter the change sets
        QTest::addColumn<QString>("value");
        QTest::newRow("search") << "search" << "q" << QStringLiteral("آیفون");
        QTest::newRow("filter") << "filter" << "filter%5Bbrand%5D" << QStringLiteral("apple");
        QTest::newRow("city") << "city" << "location_id" << QStringLiteral("2");
    }

    void failedReloadIsRetriedByTheNextPage()
    {
        QFETCH(QString, change);
        QFETCH(QString, param);
        QFETCH(QString, value);
        Env env;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        const QStringList firstPage = names(*controller);
        QVERIFY(controller->hasMore());

        // The reload fails, and so does its first retry.
        env.service->script("GET", kIndex, answer(500, R"({"message":"خطای سرور"})", 200), 2);
        QSignalSpy reloadFailed(controller.get(), &AdsController::reloadFailed);
        QVERIFY(load(*controller, [&] {
            if (change == QLatin1String("search"))
                controller->searchAds(value);
            else if (change == QLatin1String("filter"))
                controller->applyCategoryFilter(QStringLiteral("برند"), QStringLiteral("brand"), 7, value, std::function<void()>());
            else
                controller->setLocation(2, QStringLiteral("تهران"));
            // The rows stay while the reload runs.
            QCOMPARE(names(*controller), firstPage);
        }));
        QCOMPARE(controller->errorText(), QStringLiteral("خطای سرور"));
        QCOMPARE(names(*controller), firstPage);
        QVERIFY(controller->hasFailedLoads());
        // The user's reload failed: its message goes above the rows, which views show from
        // their top.
        QCOMPARE(reloadFailed.size(), 1);
        QVERIFY(!controller->furtherPageFailed());

        for (int retry = 1; retry <= 2; ++retry) {
            QSignalSpy replaced(controller.get(), &AdsController::rowsReplaced);
            QVERIFY(load(*controller, [&] {
                controller->loadMore();
                // It loads as a further page does: no reload indicator over the rows.
                QVERIFY(controller->isLoading() && !controller->isRefreshing());
            }));
            QCOMPARE(env.indexRequests().size(), 2 + retry);
            QCOMPARE(env.lastIndexParam("page"), QStringLiteral("1"));
            QCOMPARE(env.lastIndexParam(param), value);
            if (retry == 1) {
                // Still failing: the failure stays shown over the rows it left, at the list's
                // end where the next page was asked for, as a failed further page is; views
                // leave the list where it is.
                QVERIFY(controller->hasError());
                QCOMPARE(names(*controller), firstPage);
                QCOMPARE(replaced.size(), 0);
                QVERIFY(controller->furtherPageFailed());
                QCOMPARE(reloadFailed.size(), 1);
            } else {
                QVERIFY(!controller->hasError());
                QVERIFY(!controller->hasFailedLoads());
                QCOMPARE(replaced.size(), 1);
                QVERIFY(names(*controller) != firstPage || change == QLatin1String("filter"));
            }
        }
        if (change == QLatin1String("search")) {
            QVERIFY(controller->count() > 0);
            for (const QString &name : names(*controller))
                QVERIFY2(name.contains(value), qPrintable(name));
        }
        // Paging goes on under the new criteria.
        if (controller->hasMore()) {
            QVERIFY(load(*controller, [&] { controller->loadMore(); }));
            QCOMPARE(env.lastIndexParam("page"), QStringLiteral("2"));
            QCOMPARE(env.lastIndexParam(param), value);
        }
    }

    // ---- Reloads during a running load ----------------------------------------------------

    void newerReloadWins_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("search") << QStringLiteral("search");
        QTest::newRow("city") << QStringLiteral("city");
        QTest::newRow("category") << QStringLiteral("category");
    }

    void newerReloadWins()
    {
        QFETCH(QString, change);
        Env env;
        // The first answer is slow and would fill the list with "old" ads.
        env.service->script("GET", kIndex,
                            answer(200, listAnswer(15, R"({"current_page":1,"last_page":9})", "old"), 400), 1);
        auto controller = env.controller();
        QSignalSpy finished(controller.get(), &AdsController::loadFinished);
        controller->fetchAds(true);
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == 1; }));
        QVERIFY(controller->isLoading());

        // A further page waits for the running load.
        controller->loadMore();
        if (change == QLatin1String("search"))
            controller->searchAds(QStringLiteral("آیفون"));
        else if (change == QLatin1String("city"))
            controller->setLocation(2, QStringLiteral("تهران"));
        else
            controller->selectCategory(QVariant(qint64(2)));

        QVERIFY(waitUntil([&] { return finished.size() == 1 && !controller->isLoading(); }));
        // The slow answer has gone out, and is dropped.
        QVERIFY(waitUntil([&] { return env.service->answersSent() == env.service->requests().size(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(env.indexRequests().size(), 2);
        QVERIFY(controller->count() > 0);
        QVERIFY(!names(*controller).join(u' ').contains(QStringLiteral("old")));
        QVERIFY(!controller->hasError());
        if (change == QLatin1String("search")) {
            QCOMPARE(env.lastIndexParam("q"), QStringLiteral("آیفون"));
            for (const QString &name : names(*controller))
                QVERIFY2(name.contains(QStringLiteral("آیفون")), qPrintable(name));
        } else if (change == QLatin1String("city")) {
            QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
        } else {
            QCOMPARE(env.lastIndexParam("category_id"), QStringLiteral("2"));
        }
        // The paging follows the newer answer: its own page 2 comes next.
        QCOMPARE(controller->page(), 2);
    }

    // Further pages keep the criteria of the list on screen.
    void furtherPagesKeepTheListCriteria()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        controller->selectCategory(QVariant(qint64(2)), false);
        QCOMPARE(controller->categoryId(), std::optional<qint64>(2));
        QVERIFY(load(*controller, [&] { controller->loadMore(); }));
        QVERIFY(!env.indexRequests().last().query().hasQueryItem(QStringLiteral("category_id")));
        QCOMPARE(controller->count(), 30);
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QCOMPARE(env.lastIndexParam("category_id"), QStringLiteral("2"));
    }

    // Only the empty text is no search: blanks are sent, each as "+".
    void blankSearchIsSent()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->searchAds(QStringLiteral("  ")); }));
        QVERIFY(env.indexRequests().last().rawQuery.contains("&q=++&"));
        QVERIFY(load(*controller, [&] { controller->searchAds(QString()); }));
        QVERIFY(!env.indexRequests().last().query().hasQueryItem(QStringLiteral("q")));
    }

    // ---- The city --------------------------------------------------------------------------

    void cityRestore_data()
    {
        QTest::addColumn<QString>("entry");       // the one entry, as stored
        QTest::addColumn<QString>("storedId");    // the two entries of earlier versions
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("failReads");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entryAfter");  // the one entry after the start

        const QString tehran = QStringLiteral(R"({"id":3,"name":"تهران"})");
        QTest::newRow("nothing stored") << kAbsent << kAbsent << kAbsent << false << qint64(1) << kWholeCountry
                                        << kAbsent;
        QTest::newRow("stored city") << QStringLiteral(R"({"id":3,"name":"  تهران "})") << kAbsent << kAbsent << false
                                     << qint64(3) << "تهران" << QStringLiteral(R"({"id":3,"name":"  تهران "})");
        QTest::newRow("entry not a city") << QStringLiteral("3") << kAbsent << kAbsent << false << qint64(1)
                                          << kWholeCountry << QStringLiteral("3");
        // An existing user's city, in the form of earlier versions: read once, kept in one entry.
        QTest::newRow("older city") << kAbsent << "3" << "  تهران " << false << qint64(3) << "تهران" << tehran;
        QTest::newRow("older id not a number") << kAbsent << "tehran" << "تهران" << false << qint64(1) << "تهران"
                                               << kAbsent;
        QTest::newRow("older blank name") << kAbsent << "3" << "   " << false << qint64(3) << kWholeCountry << kAbsent;
        QTest::newRow("older entries beside the entry") << tehran << "2" << "کرج" << false << qint64(3) << "تهران"
                                                        << tehran;
        // What a failed read gives holds for this run only: the stored city is not replaced.
        QTest::newRow("reads fail") << tehran << kAbsent << kAbsent << true << qint64(1) << kWholeCountry << tehran;
        QTest::newRow("reads fail, older city") << kAbsent << "3" << "تهران" << true << qint64(1) << kWholeCountry
                                                << kAbsent;
    }

    void cityRestore()
    {
        QFETCH(QString, entry);
        QFETCH(QString, storedId);
        QFETCH(QString, storedName);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(QString, entryAfter);
        Env env;
        const auto store = [&](const QString &key, const QString &value) {
            if (value != kAbsent)
                env.secure->values.insert(key, value);
        };
        store(AdsController::kLocationKey, entry);
        store(AdsController::kLocationIdKey, storedId);
        store(AdsController::kLocationNameKey, storedName);
        QFETCH(bool, failReads);
        env.secure->failReads = failReads;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->initLocationAndFetchAds(); }));
        QCOMPARE(controller->locationId(), id);
        QCOMPARE(controller->locationName(), name);
        QVERIFY(controller->locationRestored());
        QCOMPARE(env.lastIndexParam("location_id"), QString::number(id));
        // Only a city read whole is kept, in the one entry; nothing a failed read gave is.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.secure->values.value(AdsController::kLocationKey, kAbsent), entryAfter);
        if (entryAfter != kAbsent && entry == kAbsent) {
            QVERIFY(!env.secure->values.contains(AdsController::kLocationIdKey));
            QVERIFY(!env.secure->values.contains(AdsController::kLocationNameKey));
        } else {
            QCOMPARE(env.secure->values.value(AdsController::kLocationIdKey, kAbsent), storedId);
            QCOMPARE(env.secure->values.value(AdsController::kLocationNameKey, kAbsent), storedName);
        }

        controller->initLocationAndFetchAds();
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), 1);
    }

    // A keyring that hands the city over late (its unlock prompt answered after the start's
    // bound): the whole country stands in meanwhile, and the stored city is taken when it
    // comes, unless the user has chosen one by then. The stored city is never replaced by the
    // stand-in.
    void aLateCityIsTakenUnlessChosen_data()
    {
        QTest::addColumn<bool>("chooses");
        QTest::newRow("not chosen meanwhile") << false;
        QTest::newRow("chosen meanwhile") << true;
    }
    void aLateCityIsTakenUnlessChosen()
    {
        QFETCH(bool, chooses);
        using namespace std::chrono_literals;
        Env env;
        const QString tehran = QStringLiteral(R"({"id":3,"name":"تهران"})");
        env.secure->values.insert(AdsController::kLocationKey, tehran);
        env.secure->holdReads = true;
        const auto limit = velmora::secure_call::limit();
        velmora::secure_call::limit() = 300ms;
        auto restoreLimit = qScopeGuard([limit] { velmora::secure_call::limit() = limit; });
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->initLocationAndFetchAds(); }));
        QCOMPARE(controller->locationId(), AdsController::kWholeCountryId);
        QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("1"));
        QCOMPARE(env.secure->values.value(AdsController::kLocationKey), tehran);
        if (chooses)
            QVERIFY(load(*controller, [&] { controller->setLocation(2, QStringLiteral("کرج")); }));

        env.secure->holdReads = false;
        env.secure->releaseHeld();
        if (chooses) {
            velmora::testing::allowStrayEffects();
            QCOMPARE(controller->locationId(), qint64(2));
            QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
            QCOMPARE(env.secure->values.value(AdsController::kLocationKey),
                     QStringLiteral(R"({"id":2,"name":"کرج"})"));
        } else {
            QVERIFY(waitUntil([&] { return controller->locationId() == 3 && !controller->isLoading(); }));
            QCOMPARE(controller->locationName(), QStringLiteral("تهران"));
            QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("3"));
            QCOMPARE(env.secure->values.value(AdsController::kLocationKey), tehran);
        }
    }

    // A keyring that keeps the city's read or write waiting (its password prompt left open, a
    // service that never answers) holds the list no longer than the session's own bound: the
    // whole country is shown after a read past it, the stored city after a write past it.
    void citySilentKeyring_data()
    {
        QTest::addColumn<bool>("silentReads");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("reads never answered") << true << AdsController::kWholeCountryId << kWholeCountry;
        QTest::newRow("writes never answered") << false << qint64(3) << QStringLiteral("تهران");
    }
    void citySilentKeyring()
    {
        QFETCH(bool, silentReads);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        using namespace std::chrono_literals;
        Env env;
        env.secure->values.insert(AdsController::kLocationKey, QStringLiteral(R"({"id":3,"name":"تهران"})"));
        env.secure->holdReads = silentReads;
        env.secure->holdWriteAnswers = !silentReads;
        const auto limit = velmora::secure_call::limit();
        velmora::secure_call::limit() = 300ms;
        auto controller = env.controller();
        const bool loaded = load(*controller, [&] { controller->initLocationAndFetchAds(); });
        velmora::secure_call::limit() = limit;
        QVERIFY(loaded);
        QCOMPARE(controller->locationId(), id);
        QCOMPARE(controller->locationName(), name);
        QCOMPARE(env.lastIndexParam("location_id"), QString::number(id));

        // A choice made while the keyring stays silent still reloads the list.
        velmora::secure_call::limit() = 300ms;
        const bool chosen = load(*controller, [&] { controller->setLocation(2, QStringLiteral("کرج")); });
        velmora::secure_call::limit() = limit;
        QVERIFY(chosen);
        QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
    }

    // A chosen city is the one restored at the next start.
    void chosenCityIsRestoredAtNextStart()
    {
        Env env;
        {
            auto first = env.controller();
            QVERIFY(load(*first, [&] { first->initLocationAndFetchAds(); }));
            QVERIFY(load(*first, [&] { first->setLocation(2, QStringLiteral("تهران")); }));
            QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
        }
        auto next = env.controller();
        QCOMPARE(next->locationId(), AdsController::kWholeCountryId);
        QVERIFY(load(*next, [&] { next->initLocationAndFetchAds(); }));
        QCOMPARE(next->locationId(), qint64(2));
        QCOMPARE(next->locationName(), QStringLiteral("تهران"));
        QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
    }

    // A keychain that refuses writes costs the stored choice, not the list.
    void failedWritesStillLoad()
    {
        Env env;
        env.secure->failWrites = true;
        auto controller = env.controller();
        QVERIFY(load(*controller, [&] { controller->setLocation(2, QStringLiteral("تهران")); }));
        QCOMPARE(controller->locationName(), QStringLiteral("تهران"));
        QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
        QVERIFY(!env.secure->values.contains(AdsController::kLocationKey));
    }

    // ---- User messages ---------------------------------------------------------------------

    void messageFromErrorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString long250 = QString(250, u'خ');

        QTest::newRow("map form of a refused answer")
            << "Exception: API Error: 422 - {message: عنوان الزامی است, succeed: false}"
            << "عنوان الزامی است";
        QTest::newRow("json message")
            << R"(Exception: API Error: 400 - {"succeed":false,"message":"شهر معتبر نیست"})"
            << "شهر معتبر نیست";
        QTest::newRow("empty message, inner data message")
            << R"(Exception: API Error: 400 - {"message":"","data":{"message":"پیام داخلی"}})"
            << "پیام داخلی";
        QTest::newRow("number message in its text form")
            << R"(Exception: {"message":42})" << "42";
        QTest::newRow("service message beats the token words")
            << R"(Exception: API Error: 401 - {"message":"توکن نامعتبر"})" << "توکن نامعتبر";
        QTest::newRow("token words without a message")
            << "Exception: API Error: 401 - توکن شما نامعتبر است" << kInvalidToken;
        QTest::newRow("token words beside an empty object")
            << R"(Exception: API Error: 401 - {"error":"توکن نامعتبر"})" << kInvalidToken;
        QTest::newRow("list in the text") << "Exception: API Error: 500 - [1, 2]"
                                          << "API Error: 500 - [1, 2]";
        QTest::newRow("null message") << R"(Exception: {"message":null})" << R"({"message":null})";
        QTest::newRow("plain text") << "Exception: اتصال به سرور برقرار نشد. اینترنت را بررسی کنید."
                                    << "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید.";
        QTest::newRow("no prefix") << "  boom  " << "  boom  ";
        QTest::newRow("200 characters") << "Exception: " + long250.left(200) << long250.left(200);
        QTest::newRow("250 characters") << "Exception: " + long250 << long250.left(200) + " ...";
    }

    void messageFromErrorText()
    {
        QFETCH(QString, text);
        QTEST(AdsController::extractMessageFromErrorText(text), "message");
    }

    void messageOfFailedLoad_data()
    {
        QTest::addColumn<int>("status");  // 0: no service at all
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("error");

        QTest::newRow("invalid token") << 401 << QByteArray("توکن نامعتبر است") << QByteArray("text/plain; charset=utf-8")
                                       << kInvalidToken;
        QTest::newRow("service message")
            << 422 << QByteArray(R"({"succeed":false,"message":"شهر انتخاب‌شده معتبر نیست"})")
            << QByteArray("application/json") << QStringLiteral("شهر انتخاب‌شده معتبر نیست");
        QTest::newRow("no connection") << 0 << QByteArray() << QByteArray()
                                       << QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید.");
        QTest::newRow("session refused inside a success")
            << 200 << QByteArray(R"({"succeed":false,"status":"401","message":"توکن نامعتبر"})")
            << QByteArray("application/json") << QStringLiteral("توکن نامعتبر");

        // Hostile answers end in one Persian text per kind, and nothing recursive ever sees
        // a deeply nested answer.
        const QString unreadable = QStringLiteral("پاسخ سرور قابل خواندن نبود. لطفاً دوباره تلاش کنید.");
        const QString wrongKind = QStringLiteral("اطلاعات دریافت‌شده از سرور معتبر نبود. لطفاً دوباره تلاش کنید.");
        const QString serverError = QStringLiteral("سرور با خطا روبه‌رو شد. لطفاً کمی بعد دوباره تلاش کنید.");
        const QByteArray deep = QByteArray(10000, '[') + QByteArray(10000, ']');
        QTest::newRow("10,000 levels deep") << 200 << "{\"data\":" + deep + "}"
                                            << QByteArray("application/json") << unreadable;
        QTest::newRow("error answer 10,000 levels deep") << 500 << "{\"message\":" + deep + "}"
                                                         << QByteArray("application/json") << unreadable;
        QTest::newRow("empty 204") << 204 << QByteArray() << QByteArray("application/json") << unreadable;
        QTest::newRow("truncated") << 200 << QByteArray("{\"data\":[{\"id\":1,\"na")
                                   << QByteArray("application/json") << unreadable;
        QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"data\":[{\"name\":\"\xc3\x28\"}]}")
                                       << QByteArray("application/json") << unreadable;
        QTest::newRow("data of the wrong kind") << 200 << QByteArray(R"({"data":{"id":1}})")
                                                << QByteArray("application/json") << wrongKind;
        QTest::newRow("HTML 500 page") << 500
            << QByteArray("<html><head><script>var message = {a: 1};</script></head><body>Error</body></html>")
            << QByteArray("text/html") << serverError;
    }

    void messageOfFailedLoad()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        Env env;
        QString base;
        if (status == 0) {
            // A port nobody listens on: the service just closed.
            fake::FakeService gone;
            QVERIFY(gone.listen());
            base = gone.apiBase();
        } else {
            env.service->script("GET", kIndex, answer(status, body, 0, contentType));
        }
        auto controller = env.controller(base);
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QVERIFY(controller->hasError());
        QTEST(controller->errorText(), "error");
        QCOMPARE(controller->count(), 0);
        QVERIFY(controller->hasMore());
    }

    // An answer dripping one byte a second would keep the list loading for minutes, as each
    // byte restarts the idle limit: the overall deadline ends it with a failure.
    void tricklingAnswerFailsAtTheDeadline()
    {
        using namespace std::chrono_literals;
        const velmora::ApiTimeouts standard = velmora::ApiTimeouts::current();
        velmora::ApiTimeouts::current().deadline = 1500ms;
        const auto restore = qScopeGuard([standard] { velmora::ApiTimeouts::current() = standard; });

        Env env;
        fake::ScriptedAnswer drip = answer(200, listAnswer(15, QString()));
        drip.trickleMs = 1000;
        env.service->script("GET", kIndex, drip);
        auto controller = env.controller();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QVERIFY2(clock.elapsed() < 15000, "the deadline, not the last byte, ends the load");
        QVERIFY(controller->hasError());
        QVERIFY(!controller->errorText().isEmpty());
        QCOMPARE(controller->count(), 0);

        // The service answering normally again is shown normally.
        env.service->clearScripts();
        QVERIFY(load(*controller, [&] { controller->fetchAds(true); }));
        QVERIFY(!controller->hasError());
        QVERIFY(controller->count() > 0);
    }
};

QTEST_GUILESS_MAIN(TestAdsController)
#include "tst_ads_controller.moc"
