// The saved-ads page in a QML engine over the fake service: loading, the card's texts, the
// detail page, removal with its snack bars, loading more near the end, and the error view.
#include "modules/bookmarks/bookmarks_module.h"
#include "modules/bookmarks/controllers/saved_ad_list_model.h"
#include "saved_list_test_env.h"

#include <QtQml/qqmlextensionplugin.h>

// Each test opens the page through openPage(), lets it fetch from the fake service, and then looks
// up items by object name. Answers, card creation and page changes all arrive through the event
// loop, so most checks sit inside waitUntil(). The list's count follows the data, while a card may
// be created a little later, so tests that need a certain row wait for both. Held answers freeze a
// request on its way, which lets a test look at the state in between before releaseHeld().
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_BookmarksPlugin)

using namespace savedtest;
using velmora::bookmarks::SavedAdListModel;
using velmora::testing::findItem;
using velmora::testing::waitUntil;

namespace {

const QString kIndex = QStringLiteral("frontend/bookmarks/index");
const QString kToggle = QStringLiteral("frontend/bookmarks/bookmark");

// A missing item gives "<missing>" instead of an empty text, so a renamed item cannot pass for one
// that is merely blank.
QString textOf(QObject *root, const QString &name)
{
    QObject *item = velmora::testing::findNamed(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// False covers both a hidden item and one that does not exist. A negated check therefore says
// nothing about whether the item was created.
bool shown(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findItem(root, name);
    return item && item->isVisible();
}

QQuickItem *openPage(ViewEnv &env)
{
    // All tests of this program share one process, so the flag keeps the module from being
    // registered again for each page opened.
    static bool registered = false;
    if (!registered) {
        registered = true;
        velmora::bookmarks::registerModule();
    }
    return env.push(QStringLiteral("BookmarksPage"));
}

// The card the list shows for this row, or null while it has none.
QQuickItem *cardAt(QQuickItem *list, int row)
{
    QQuickItem *card = nullptr;
    // The call goes through the meta-object because the list's C++ type is not part of Qt's public
    // API. card stays null if the row has no item or the call fails.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, row));
    return card;
}

}  // namespace

class TestBookmarksPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A card's picture shows the storefront placeholder while it loads, and the broken
    // picture only once it failed.
    void aPictureShowsThePlaceholderWhileItLoads()
    {
        ViewEnv env;
        // One picture is held by the service and the other is missing, so the loading and the
        // failed state can be seen side by side.
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, itemsWithSlowAndMissingPictures(*env.service)));
        QQuickItem *page = openPage(env);
        QList<QQuickItem *> cards;
        QVERIFY(waitUntil([&] { return (cards = cardsIn(page, QStringLiteral("savedAdCard"))).size() == 2; }));
        const auto icon = [](QQuickItem *card) { return findItem(card, QStringLiteral("savedAdCardPlaceholder")); };
        QVERIFY(icon(cards.at(0)) && icon(cards.at(1)));
        // One held request shows that the slow picture has been asked for and is still unanswered.
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        // The second card fails while the first is still waiting. The storefront check that
        // follows therefore tests a picture that is really loading, not one that has yet to start.
        QVERIFY(waitUntil([&] { return icon(cards.at(1))->property("name").toString() == QLatin1String("image_not_supported"); }));
        QVERIFY(icon(cards.at(1))->isVisible());
        QCOMPARE(icon(cards.at(0))->property("name").toString(), QStringLiteral("storefront"));
        QVERIFY(icon(cards.at(0))->isVisible());
        env.service->releaseHeld();
        // Once the picture arrives, the placeholder icon goes away.
        QVERIFY(waitUntil([&] { return !icon(cards.at(0))->isVisible(); }));
    }

    void cardTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("price");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("priceText");
        QTest::newRow("plain") << "خانه" << QStringList{"1,200 تومان"} << "خانه" << "1,200 تومان";
        // A name of spaces only counts as no name, and an empty price list gets the
        // negotiable-price text instead of a blank line.
        QTest::newRow("blank name") << "   " << QStringList{} << "بدون عنوان" << "قیمت توافقی";
        // Brackets are stripped from each part and the parts are joined with " - ": "[12]" and
        // "(34)" become "12 - 34". In the next row the spaces around " {5} " go as well.
        QTest::newRow("brackets") << "x" << QStringList{"[12]", "(34)"} << "x" << "12 - 34";
        QTest::newRow("braces") << "x" << QStringList{" {5} "} << "x" << "5";
    }

    void cardTexts()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, price);
        QFETCH(QString, title);
        QFETCH(QString, priceText);
        QCOMPARE(SavedAdListModel::displayTitle(name), title);
        QCOMPARE(SavedAdListModel::cleanPrice(price), priceText);
    }

    // The address is trimmed before it is used. A file address or no address at all gives an empty
    // string, so a listed ad cannot make the page open a local file.
    void picturesLoadOnlyOverHttp()
    {
        QCOMPARE(SavedAdListModel::loadableImage(QStringLiteral(" https://x.test/a.png ")), QStringLiteral("https://x.test/a.png"));
        QCOMPARE(SavedAdListModel::loadableImage(QStringLiteral("file:///etc/passwd")), QString());
        QCOMPARE(SavedAdListModel::loadableImage(std::nullopt), QString());
    }

    void loadsShowsAndOpensAnAd()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QCOMPARE(textOf(page, QStringLiteral("appBarTitle")), QStringLiteral("آگهی‌های ذخیره‌شده"));
        QVERIFY(waitUntil([&] { return !cardsIn(page, QStringLiteral("savedAdCard")).isEmpty(); }));
        // Opening the page sends one list request; the next page is not fetched ahead of any
        // scrolling.
        QCOMPARE(env.service->requestsTo(kIndex).size(), 1);
        QQuickItem *first = cardsIn(page, QStringLiteral("savedAdCard")).first();
        QCOMPARE(first->property("adId").toLongLong(), 1044);
        QVERIFY(!textOf(first, QStringLiteral("savedAdCardTitle")).isEmpty());
        // More pages remain, but none is loading: the footer's spinner stands still.
        QVERIFY(!shown(page, QStringLiteral("bookmarksMoreProgress")));
        // A tap on the title is enough to open the ad, and the id of the page that opens has to
        // match the card's.
        QVERIFY(tap(findItem(first, QStringLiteral("savedAdCardTitle"))));
        QVERIFY(waitUntil([&] { return env.currentPage()->objectName() == QLatin1String("adDetailProbe"); }));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), 1044);
    }

    void scrollingNearTheEndLoadsTheNextPage()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QQuickItem *list = findItem(page, QStringLiteral("bookmarksList"));
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 15; }));
        QCOMPARE(env.service->requestsTo(kIndex).size(), 1);
        // Moving the view to the end is what triggers the load: the count goes from 15 to 18
        // without any button.
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 18; }));
        QVERIFY(env.service->requestsTo(kIndex).last().rawQuery.contains("&page=2&"));
        QVERIFY(waitUntil([&] { return !shown(page, QStringLiteral("bookmarksMoreProgress")); }));
    }

    // The next page starts loading a little before the list's end: its spinner, built beyond
    // the last row, shows from then on but turns only once the user scrolls it into view, and
    // stops when the answer comes.
    void moreSpinnerTurnsOnlyInView()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QQuickItem *list = findItem(page, QStringLiteral("bookmarksList"));
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 15; }));
        // Holding the answer keeps the page loading for as long as the checks need. As it is a
        // failure, no rows are added, so the spinner has to stop because loading ended, not
        // because the list grew.
        fake::ScriptedAnswer later = answer(500, R"({"message":"خطا"})");
        later.held = true;
        env.service->script(QStringLiteral("GET"), kIndex, later);
        QQuickItem *spinner = findItem(page, QStringLiteral("bookmarksMoreProgress"));
        QVERIFY(spinner);
        // This is the contentY at which the view reaches the very end. originY is added because a
        // list view may move its origin. With a content height of 3000, an origin of 0 and a view
        // height of 800 it is 2200, and the test scrolls to 2000.
        const qreal end = list->property("contentHeight").toReal() + list->property("originY").toReal()
                          - list->height();
        list->setProperty("contentY", end - 200);
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        // 200 pixels before the end the load has begun, so the spinner is visible as an item
        // although it lies below the view. It must not be running yet.
        QVERIFY(spinner->isVisible());
        QVERIFY(!spinner->property("running").toBool());

        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QVERIFY(waitUntil([&] { return spinner->property("running").toBool(); }));
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return !spinner->property("running").toBool() && !spinner->isVisible(); }));
    }

    void removingShowsTheOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("cardsAfter");
        // An empty body means nothing is scripted, so the service's own toggle answers and the ad
        // really goes.
        QTest::newRow("removed") << 200 << QByteArray() << QStringLiteral("از ذخیره‌ها حذف شد.") << 14;
        // The status is 200, yet the ad is still saved. The user gets the same failure message as
        // for the 500 below, and the card returns.
        QTest::newRow("saved again") << 200 << QByteArray(R"({"data":{"bookmarked":true}})")
                                     << QStringLiteral("حذف ناموفق بود.") << 15;
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"خطا"})") << QStringLiteral("حذف ناموفق بود.") << 15;
    }

    void removingShowsTheOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(int, cardsAfter);
        ViewEnv env;
        if (!body.isEmpty())
            env.service->script(QStringLiteral("POST"), kToggle, answer(status, body));
        QQuickItem *page = openPage(env);
        QQuickItem *list = findItem(page, QStringLiteral("bookmarksList"));
        // The count can reach 15 before row 1 has a card, so both are awaited before the card is
        // used.
        QVERIFY(waitUntil([&] { return list->property("count").toInt() == 15 && cardAt(list, 1); }));
        // The row's own card, whatever the places of the cards while they are laid out.
        QQuickItem *second = cardAt(list, 1);
        // The id is read before the click, since the card may not outlive the removal.
        const qint64 id = second->property("adId").toLongLong();
        // Emitting clicked directly keeps the test independent of where the button lies on the
        // screen.
        QMetaObject::invokeMethod(findItem(second, QStringLiteral("savedAdCardRemove")), "clicked");
        QVERIFY(waitUntil([&] { return env.snackText() == snack; }));
        QCOMPARE(list->property("count").toInt(), cardsAfter);
        if (cardsAfter == 15) {
            // The card is looked up again instead of reusing second, because the returned row may
            // have a new one. Finding the old id at row 1 shows that the ad came back to its
            // place.
            QVERIFY(waitUntil([&] { return cardAt(list, 1) && cardAt(list, 1)->property("adId").toLongLong() == id; }));
            // The failure text shows only when the list is empty.
            QVERIFY(!shown(page, QStringLiteral("bookmarksErrorView")));
        }
    }

    void removingTheLastAdShowsTheEmptyText()
    {
        ViewEnv env;
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, R"({"data":)" + items(1) + "}"));
        env.service->script(QStringLiteral("POST"), kToggle, answer(200, R"({"data":{"bookmarked":false}})"));
        QQuickItem *page = openPage(env);
        QVERIFY(waitUntil([&] { return cardsIn(page, QStringLiteral("savedAdCard")).size() == 1; }));
        // Checked while the one ad is still listed, so the empty text seen later has to come from
        // the removal.
        QVERIFY(!shown(page, QStringLiteral("bookmarksEmpty")));
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("savedAdCardRemove")), "clicked");
        QVERIFY(waitUntil([&] { return env.snackText() == QStringLiteral("از ذخیره‌ها حذف شد."); }));
        QVERIFY(waitUntil([&] { return shown(page, QStringLiteral("bookmarksEmpty")); }));
        QCOMPARE(textOf(page, QStringLiteral("bookmarksEmpty")), QStringLiteral("هنوز آگهی ذخیره نکردی."));
    }

    // An answer that lands while the page is on its way out (popped, still sliding away) shows
    // no message over the page beneath.
    void removalAnsweredAfterThePopSaysNothing()
    {
        ViewEnv env;
        // A refusal: the card comes back in the same turn as the message would show.
        fake::ScriptedAnswer refused = answer(500, R"({"message":"خطا"})");
        // Holding the refusal lets the test pop the page first and then decide when the answer
        // lands.
        refused.held = true;
        env.service->script(QStringLiteral("POST"), kToggle, refused);
        QQuickItem *page = openPage(env);
        QVERIFY(waitUntil([&] { return cardsIn(page, QStringLiteral("savedAdCard")).size() > 0; }));
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("savedAdCardRemove")), "clicked");
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        QCOMPARE(page->property("count").toInt(), 14);
        // With the exit transition held, the popped page stays alive, so its count can still be
        // read after the pop.
        velmora::testing::holdExitTransitions(env.view->engine());
        QMetaObject::invokeMethod(env.helper(), "pop", Q_ARG(QVariant, QVariant()));
        QVERIFY(waitUntil([&] { return env.depth() == 1; }));
        env.service->releaseHeld();
        // The count going from 14 back to 15 proves that the refusal was handled. Without this
        // wait, an empty snack text might only mean that the answer had not arrived yet.
        QVERIFY(waitUntil([&] { return page->property("count").toInt() == 15; }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.snackText(), QString());
    }

    void withoutASessionTheErrorViewRetries()
    {
        // false opens the page without a session, so the load fails before any request is sent.
        ViewEnv env(false);
        QQuickItem *page = openPage(env);
        QVERIFY(waitUntil([&] { return shown(page, QStringLiteral("bookmarksErrorView")); }));
        QCOMPARE(textOf(page, QStringLiteral("bookmarksError")),
                 QStringLiteral("Exception: Unauthorized: api_token is missing."));
        QVERIFY(env.service->requestsTo(kIndex).isEmpty());
        // Signing in alone does not reload the page. The retry button has to fetch again, now with
        // a token, and replace the error view with cards.
        env.signIn();
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("bookmarksRetry")), "clicked");
        QVERIFY(waitUntil([&] { return cardsIn(page, QStringLiteral("savedAdCard")).size() > 0; }));
        QVERIFY(!shown(page, QStringLiteral("bookmarksErrorView")));
    }
};

QTEST_MAIN(TestBookmarksPage)
#include "tst_bookmarks_page.moc"
