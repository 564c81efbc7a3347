// The likes page in a QML engine over the fake service: the like card's texts and its
// actions sheet opening the liked ad or the profile of the user who liked it.
#include "modules/likes/likes_module.h"
#include "likes_test_env.h"

#include <QtQml/qqmlextensionplugin.h>

// Each test builds its own ViewEnv, scripts an answer for the likes request where it needs a
// particular list, and only then pushes the page, so the answer is in place before the page can
// ask for it. Checks find QML items by object name and read their properties. Loading, opening a
// sheet and navigating finish later than the call that starts them, so the tests poll with
// waitUntil before comparing. Navigation is judged by the page that ends up current and the id it
// was handed.
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_LikesPlugin)

using namespace likestest;
using velmora::testing::findItem;
using velmora::testing::findNamed;
using velmora::testing::waitUntil;

namespace {

const QString kIndex = QStringLiteral("frontend/likes/index");

// A missing item gives a marker text, so a comparison fails with a readable message instead of
// dereferencing null.
QString textOf(QObject *root, const QString &name)
{
    QObject *item = findNamed(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QQuickItem *openPage(ViewEnv &env)
{
    // Registration serves the whole process while every test opens its own page, so the flag
    // limits it to the first call, ahead of the first push.
    static bool registered = false;
    if (!registered) {
        registered = true;
        velmora::likes::registerModule();
    }
    return env.push(QStringLiteral("LikesPage"));
}

// Taps the first card and answers its open sheet.
QObject *openFirstSheet(ViewEnv &env, QQuickItem *page)
{
    QQuickItem *card = nullptr;
    // value(0) yields null while the list is still empty, where first() would need an element.
    waitUntil([&] { return (card = cardsIn(page, QStringLiteral("likeListCard")).value(0)) != nullptr; });
    if (!tap(card))
        return nullptr;
    QObject *sheet = nullptr;
    // Finding the sheet is not enough: it can be in the tree before it has finished opening.
    waitUntil([&] {
        sheet = findNamed(env.view->contentItem(), QStringLiteral("likeActionsSheet"));
        return sheet && sheet->property("opened").toBool();
    });
    return sheet;
}

}  // namespace

class TestLikesPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A card's picture shows the storefront placeholder while it loads, and the broken
    // picture only once it failed.
    void aPictureShowsThePlaceholderWhileItLoads()
    {
        ViewEnv env;
        env.service->script(QStringLiteral("GET"), kIndex, answer(200, itemsWithSlowAndMissingPictures(*env.service)));
        QQuickItem *page = openPage(env);
        QList<QQuickItem *> cards;
        QVERIFY(waitUntil([&] { return (cards = cardsIn(page, QStringLiteral("likeListCard"))).size() == 2; }));
        const auto icon = [](QQuickItem *card) { return findItem(card, QStringLiteral("likeListCardPlaceholder")); };
        QVERIFY(icon(cards.at(0)) && icon(cards.at(1)));
        // One held request means the first card's picture is asked for but unanswered, which keeps
        // that card in its loading state until releaseHeld().
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        QVERIFY(waitUntil([&] { return icon(cards.at(1))->property("name").toString() == QLatin1String("broken_image"); }));
        QVERIFY(icon(cards.at(1))->isVisible());
        // No wait is needed here, since the held picture can neither arrive nor fail yet.
        QCOMPARE(icon(cards.at(0))->property("name").toString(), QStringLiteral("storefront"));
        QVERIFY(icon(cards.at(0))->isVisible());
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return !icon(cards.at(0))->isVisible(); }));
    }

    void aLikeOpensTheLikersProfile()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QCOMPARE(textOf(page, QStringLiteral("appBarTitle")), QStringLiteral("آگهی‌های لایک‌شده"));
        QObject *sheet = openFirstSheet(env, page);
        QVERIFY(sheet);
        QQuickItem *card = cardsIn(page, QStringLiteral("likeListCard")).first();
        QCOMPARE(textOf(card, QStringLiteral("likeListCardLiker")), QStringLiteral("علی حسینی"));
        QCOMPARE(textOf(sheet, QStringLiteral("likeSheetLiker")), QStringLiteral("لایک شده توسط: علی حسینی"));
        QQuickItem *profileRow = findItem(sheet, QStringLiteral("likeSheetOpenLiker"));
        QVERIFY(profileRow->isEnabled());
        QVERIFY(tap(profileRow));
        QVERIFY(waitUntil([&] { return env.currentPage()->objectName() == QLatin1String("userProfileProbe"); }));
        // 203 is the owner id of the first listed like, not the like's own id, 1053.
        QCOMPARE(env.currentPage()->property("userId").toInt(), 203);
        // The sheet must also leave the tree, which may happen after the profile has become
        // current.
        QVERIFY(waitUntil([&] { return !findNamed(env.view->contentItem(), QStringLiteral("likeActionsSheet")); }));
    }

    void theAdRowOpensTheAd()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QObject *sheet = openFirstSheet(env, page);
        QVERIFY(sheet);
        QVERIFY(tap(findItem(sheet, QStringLiteral("likeSheetOpenAd"))));
        QVERIFY(waitUntil([&] { return env.currentPage()->objectName() == QLatin1String("adDetailProbe"); }));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), 1053);
    }

    void aLikeWithoutItsUser_data()
    {
        // Each value is spliced in behind the price, hence its leading comma: "zero" makes the
        // item end in "price":["2500"],"owner_id":0}. The empty value leaves the field out.
        QTest::addColumn<QByteArray>("owner");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("zero") << QByteArray(R"(,"owner_id":0)");
        QTest::newRow("not a number") << QByteArray(R"(,"owner_id":"abc")");
    }

    void aLikeWithoutItsUser()
    {
        QFETCH(QByteArray, owner);
        ViewEnv env;
        env.service->script(QStringLiteral("GET"), kIndex,
                            answer(200, R"({"data":[{"id":77,"name":"ماشین","owner_name":"","price":["2500"])" + owner + "}]}"));
        QQuickItem *page = openPage(env);
        QObject *sheet = openFirstSheet(env, page);
        QVERIFY(sheet);
        QQuickItem *card = cardsIn(page, QStringLiteral("likeListCard")).first();
        // The same empty owner_name has two fallbacks: the card shows a guest user, the sheet says
        // the name is unavailable.
        QCOMPARE(textOf(card, QStringLiteral("likeListCardLiker")), QStringLiteral("کاربر مهمان"));
        QCOMPARE(textOf(card, QStringLiteral("likeListCardPrice")), QStringLiteral("۲۵۰۰"));
        QCOMPARE(textOf(sheet, QStringLiteral("likeSheetLiker")), QStringLiteral("لایک شده توسط: نام موجود نیست"));
        QQuickItem *profileRow = findItem(sheet, QStringLiteral("likeSheetOpenLiker"));
        QVERIFY(!profileRow->isEnabled());
        QVERIFY(tap(profileRow));
        // The expected result is that nothing happens, so there is no condition to wait for; this
        // leaves time for an unwanted navigation to show up.
        velmora::testing::allowStrayEffects(300);
        // Depth 2 has the likes page on top; an opened profile would make it 3.
        QCOMPARE(env.depth(), 2);
        QVERIFY(sheet->property("opened").toBool());
    }

    void emptyAndErrorViews()
    {
        {
            // The block scope destroys this environment before the signed-out one below is built.
            ViewEnv env;
            env.service->script(QStringLiteral("GET"), kIndex, answer(200, R"({"data":[]})"));
            QQuickItem *page = openPage(env);
            // Visibility is checked as well as existence, because the item may be present but
            // hidden.
            QVERIFY(waitUntil([&] { QQuickItem *i = findItem(page, QStringLiteral("likesEmpty")); return i && i->isVisible(); }));
            QCOMPARE(textOf(page, QStringLiteral("likesEmpty")), QStringLiteral("هنوز آگهی لایک نکردی."));
        }
        {
            ViewEnv env(false);
            QQuickItem *page = openPage(env);
            QVERIFY(waitUntil([&] { QQuickItem *i = findItem(page, QStringLiteral("likesErrorView")); return i && i->isVisible(); }));
            QCOMPARE(textOf(page, QStringLiteral("likesError")), QStringLiteral("Exception: Unauthorized: api_token is missing."));
            QCOMPARE(textOf(page, QStringLiteral("likesRetry")), QStringLiteral("تلاش مجدد"));
            // The error comes from the missing token alone: no request reached the service.
            QVERIFY(env.service->requestsTo(kIndex).isEmpty());
        }
    }
};

QTEST_MAIN(TestLikesPage)
#include "tst_likes_page.moc"
