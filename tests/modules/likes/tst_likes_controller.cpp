// The likes repository and controller against the fake service: the list request, what an
// item names, paging by the answer's pagination and the failures.
#include "modules/likes/controllers/likes_controller.h"
#include "support/clamping_pages.h"
#include "likes_test_env.h"

using namespace likestest;
using velmora::likes::LikedAdListModel;
using velmora::likes::LikesController;
using velmora::testing::waitUntil;

namespace {

const QString kIndex = QStringLiteral("frontend/likes/index");

bool fetched(LikesController &controller, bool refresh)
{
    bool done = false;
    controller.fetch(refresh, [&done] { done = true; });
    return waitUntil([&] { return done; });
}

}  // namespace

class TestLikesController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheLikesOnTheOwnAds()
    {
        Env env;
        const QString token = env.signIn();
        LikesController controller;
        QVERIFY(fetched(controller, true));
        QVERIFY2(!controller.hasError(), qPrintable(controller.errorText()));
        QCOMPARE(env.service->lastRequest().path, kIndex);
        QCOMPARE(env.service->lastRequest().rawQuery,
                 QByteArray("api_token=") + QUrl::toPercentEncoding(token) + "&page=1&per_page=15&use_cache=false");
        const auto likes = controller.items();
        QCOMPARE(likes.size(), 8);
        // The newest like first; the owner fields name who liked the ad.
        QCOMPARE(likes.first().id, 1053);
        QCOMPARE(likes.first().ownerId, 203);
        QCOMPARE(likes.first().ownerName, QStringLiteral("علی حسینی"));
        QVERIFY(!controller.hasMore());
    }

    void pagingAndFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QString>("error");
        QTest::newRow("no block, full page") << 200 << QByteArray(R"({"data":)" + items(15) + "}") << 15 << true << QString();
        QTest::newRow("no block, short page") << 200 << QByteArray(R"({"data":)" + items(3) + "}") << 3 << false << QString();
        QTest::newRow("1 of 2") << 200 << QByteArray(R"({"data":)" + items(2) + R"(,"pagination":{"current_page":1,"last_page":2}})")
                                << 2 << true << QString();
        // Once more after a full last page, even with every like of the total loaded.
        QTest::newRow("last page, full") << 200 << QByteArray(R"({"data":)" + items(15) + R"(,"pagination":{"current_page":1,"last_page":1,"total":15}})")
                                         << 15 << true << QString();
        QTest::newRow("null data") << 200 << QByteArray(R"({"data":null})") << 0 << false << QString();
        QTest::newRow("refused") << 401 << QByteArray(R"({"message":"Unauthenticated."})") << 0 << true
                                 << QStringLiteral("Exception: API Error: 401 - {message: Unauthenticated.}");
        QTest::newRow("data an object") << 200 << QByteArray(R"({"data":{}})") << 0 << true
                                        << QStringLiteral("Exception: ")
                                               + velmora::ApiException::technicalText(velmora::ApiException::Kind::Type);
    }

    void pagingAndFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        QFETCH(QString, error);
        Env env;
        env.signIn();
        env.service->script(QStringLiteral("GET"), kIndex, answer(status, body));
        LikesController controller;
        QVERIFY(fetched(controller, true));
        QCOMPARE(controller.errorText(), error);
        QCOMPARE(controller.items().size(), count);
        QCOMPARE(controller.hasMore(), hasMore);
        QCOMPARE(controller.page(), error.isEmpty() ? 2 : 1);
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
        QTest::newRow("two full pages, block names the page sent") << 30 << false << false << QStringList{"1", "2", "3"};
        // The last page again, its time texts moved on meanwhile: the same rows all the same.
        QTest::newRow("two full pages, time texts moved on") << 30 << false << true << QStringList{"1", "2", "3"};
        QTest::newRow("two full pages, block names the page asked") << 30 << true << false << QStringList{"1", "2", "3"};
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
        LikesController controller;
        QVERIFY(fetched(controller, true));
        for (int scroll = 0; scroll < 6 && controller.hasMore(); ++scroll)
            QVERIFY(fetched(controller, false));
        QVERIFY(!controller.hasMore());
        QVERIFY(!controller.hasError());
        QCOMPARE(controller.items().size(), total);
        QStringList pages;
        for (const auto &request : env.service->requestsTo(kIndex))
            pages.append(request.query().queryItemValue(QStringLiteral("page")));
        QCOMPARE(pages, asked);
    }

    // The page's end turns its spinner on what the controller says: a further page that loads
    // must say so as a reload does, and say when it is done.
    void aFurtherPageSaysItLoads()
    {
        Env env;
        env.signIn();
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, QByteArray(R"({"data":)" + items(15) + "}")));
        LikesController controller;
        QVERIFY(fetched(controller, true));
        QVERIFY(controller.hasMore());
        QList<bool> said;
        connect(&controller, &LikesController::changed, &controller, [&] { said << controller.isLoading(); });
        controller.loadMore();
        QCOMPARE(said, QList<bool>{true});
        QVERIFY(waitUntil([&] { return !controller.isLoading(); }));
        QCOMPARE(said.last(), false);
    }

    void withoutATokenNothingIsSent()
    {
        Env env;
        LikesController controller;
        QVERIFY(fetched(controller, true));
        QCOMPARE(controller.errorText(), QStringLiteral("Exception: Unauthorized: api_token is missing."));
        QVERIFY(env.service->requests().isEmpty());
    }

    void priceText_data()
    {
        QTest::addColumn<QStringList>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii digits") << QStringList{"1,500 تومان"} << QStringLiteral("۱,۵۰۰ تومان");
        QTest::newRow("none") << QStringList{} << QStringLiteral("قیمت توافقی");
        QTest::newRow("brackets") << QStringList{"[12]", "(3)"} << QStringLiteral("۱۲ - ۳");
    }

    void priceText()
    {
        QFETCH(QStringList, price);
        QFETCH(QString, text);
        QCOMPARE(LikedAdListModel::priceText(price), text);
    }
};

QTEST_MAIN(TestLikesController)
#include "tst_likes_controller.moc"
