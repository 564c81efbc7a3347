// The profile page and the follow list sheet in a QML engine over the fake service: the
// card and its follow toggle, the ads list, and the sheet's rows opening profiles.
#include "follows_view_env.h"
#include "support/pointer_input.h"
#include "support/tap.h"

#include <QSignalSpy>
#include <QTest>

using namespace followstest;
using velmora::testing::waitUntil;

namespace {

// The item a popup draws in (its own item, the parent of its content).
QQuickItem *surfaceOf(QObject *popup)
{
    // A null popup, or one without a content item, gives null here. Going one level up lets a
    // search also reach items that sit beside the content item.
    auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

const QString kGet = QStringLiteral("GET");

// A missing item yields "<missing>", while an item without a text property yields an empty string,
// so a failed comparison shows which of the two happened.
QString textOf(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findItem(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QObject *controllerOf(QQuickItem *page)
{
    // Gives null when the property is absent or holds no QObject. The page itself must not be
    // null.
    return qvariant_cast<QObject *>(page->property("controller"));
}

// isVisible() is the effective state, so a hidden ancestor makes it false too. An absent item also
// gives false, so a negated check does not tell hidden from absent.
bool visibleItem(QQuickItem *root, const QString &name)
{
    QQuickItem *item = findItem(root, name);
    return item && item->isVisible();
}

void click(QQuickItem *item)
{
    // QVERIFY returns from this helper only: the test is marked as failed, but the caller goes on
    // with its next line.
    QVERIFY(item);
    // Calling it by name bypasses pointer delivery, so neither the item's position nor its enabled
    // state matters. A test that cares about the enabled state has to check it itself.
    QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace

// Each test builds its own ViewEnv, so scripted answers and request counts do not carry over from
// one test to the next.
class TestFollowsViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void profileLoadsAndFollows()
    {
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 203}});
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // The ads and the profile come from separate requests that may be answered in either
        // order, so each has its own wait.
        QVERIFY(waitUntil([&] { return findAll(page, QStringLiteral("followsAdCard")).size() > 0; }));
        QVERIFY(waitUntil([&] { return controller->property("hasTargetProfile").toBool(); }));
        QCOMPARE(textOf(page, QStringLiteral("profileName")), QStringLiteral("علی حسینی"));
        QCOMPARE(textOf(page, QStringLiteral("appBarTitle")), QStringLiteral("پروفایل کاربر"));
        // The stat is found first and its value inside it, because the stats share the object name
        // "statValue" and a search from the page could hit another one.
        QCOMPARE(textOf(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statValue")), QStringLiteral("8"));
        // The profile's own cards show neither the owner row nor the manage row.
        QQuickItem *card = findItem(page, QStringLiteral("followsAdCard"));
        QVERIFY(!visibleItem(card, QStringLiteral("followsAdCardOwnerRow")));
        QVERIFY(!visibleItem(card, QStringLiteral("followsAdCardManageRow")));

        QQuickItem *follow = findItem(page, QStringLiteral("followButton"));
        QVERIFY(follow->isEnabled());
        QCOMPARE(textOf(follow, QStringLiteral("followButtonLabel")), QStringLiteral("دنبال کردن"));
        // The count is read as text and parsed, so it has to be in ASCII digits: "12" must become
        // "13". Text that toInt() cannot parse would count as 0 and make the test expect "1".
        const QString before = textOf(findItem(page, QStringLiteral("followersStat")), QStringLiteral("statValue"));
        click(follow);
        QVERIFY(waitUntil([&] { return textOf(follow, QStringLiteral("followButtonLabel")) == QStringLiteral("دنبال می‌کنی"); }));
        // There is no wait here, so the follower count must already have changed by the time the
        // label does.
        QCOMPARE(textOf(findItem(page, QStringLiteral("followersStat")), QStringLiteral("statValue")),
                 QString::number(before.toInt() + 1));
        QVERIFY(env.service->requestsTo(QStringLiteral("frontend/follows/toggle")).size() == 1);
    }

    void followWaitsForTheProfile()
    {
        ViewEnv env;
        // The delay leaves a stretch in which the page exists without a profile. The checks right
        // after the push need it, as they look at the placeholder and the disabled button before
        // the failure arrives.
        env.service->script(kGet, QStringLiteral("frontend/follows/profile"),
                            answer(500, R"({"message":"خرابی سرور"})", 400), 1);
        QQuickItem *page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 204}});
        QQuickItem *follow = findItem(page, QStringLiteral("followButton"));
        QVERIFY(follow->isVisible());
        QVERIFY(!follow->isEnabled());
        QVERIFY(visibleItem(page, QStringLiteral("profileNamePlaceholder")));
        QVERIFY(waitUntil([&] { return visibleItem(page, QStringLiteral("userProfileError")); }));
        // A failed profile: "کاربر", zero counts and still no blind toggle.
        QCOMPARE(textOf(page, QStringLiteral("profileName")), QStringLiteral("کاربر"));
        QVERIFY(!follow->isEnabled());
        // Only the start is compared, so what follows the status code may vary.
        QVERIFY(controllerOf(page)->property("error").toString().startsWith(QStringLiteral("Exception: API Error: 500")));
    }

    void ownProfileHasNoFollowButton()
    {
        ViewEnv env;
        // 101 has to be the account that ViewEnv signs in; for other ids, such as 203 and 204
        // above, the button is shown.
        QQuickItem *page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 101}});
        // Waiting for the profile makes sure the button is missing in the loaded state and not
        // merely during the load.
        QVERIFY(waitUntil([&] { return controllerOf(page)->property("hasTargetProfile").toBool(); }));
        QVERIFY(!visibleItem(page, QStringLiteral("followButton")));
    }

    void userWithoutAdsShowsTheEmptyText()
    {
        ViewEnv env(false);
        // Without a session another user's ads still list; this one has none.
        env.service->script(kGet, QStringLiteral("frontend/ads/index"),
                            answer(200, R"({"data":[],"pagination":{"total":0}})"));
        QQuickItem *page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 999}});
        QVERIFY(waitUntil([&] { return visibleItem(page, QStringLiteral("userProfileAdsEmpty")); }));
        QCOMPARE(textOf(page, QStringLiteral("userProfileAdsEmpty")), QStringLiteral("فعلاً آگهی‌ای برای نمایش وجود ندارد."));
        QVERIFY(!visibleItem(page, QStringLiteral("userProfileAdsList")));
        // With no session the request must go out without a token parameter, and the raw query is
        // searched so that its position does not matter.
        QVERIFY(!env.service->lastRequest().rawQuery.contains("api_token"));
    }

    // A pull while the ads load is not refused: each pull asks for the first page again, and
    // the list shows the answer that arrives last, here the first pull's.
    void pullWhileTheAdsLoadAsksAgain()
    {
        ViewEnv env;
        QQuickItem *page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 203}});
        QObject *controller = controllerOf(page);
        // Starting from more than two cards means that the later counts of 2 and then 1 can only
        // come from the scripted answers.
        QVERIFY(waitUntil([&] { return findAll(page, QStringLiteral("followsAdCard")).size() > 2
                                       && !controller->property("loadingTargetAds").toBool(); }));
        QQuickItem *list = findItem(page, QStringLiteral("userProfileAdsList"));
        const QString ads = QStringLiteral("frontend/ads/index");
        const qsizetype before = env.service->requestsTo(ads).size();
        fake::ScriptedAnswer late = answer(200, R"({"data":[{"id":71,"title":"پاسخ دیرتر"}],"pagination":{"current_page":1,"last_page":1,"per_page":15,"total":1}})");
        // Held back until releaseHeld(), so the second pull's answer can overtake it.
        late.held = true;
        // The order of these two calls matters: the first pull takes the held answer and the
        // second pull the one with two ads.
        env.service->script(kGet, ads, late, 1);
        env.service->script(kGet, ads, answer(200, R"({"data":[{"id":72,"title":"الف"},{"id":73,"title":"ب"}],"pagination":{"current_page":1,"last_page":1,"per_page":15,"total":2}})"), 1);

        // From the list at rest at its top (after a pull it springs back first).
        const auto pull = [&] {
            QVERIFY(velmora::testing::waitUntilSteady(env.view.get()));
            // The top is where contentY equals originY, not where it is 0, because a list view may
            // move its origin as it lays out its delegates.
            QVERIFY(waitUntil([&] { return !list->property("moving").toBool()
                                           && list->property("contentY").toReal() == list->property("originY").toReal(); }));
            velmora::testing::pullPastMark(env.view.get(), list, 40);
        };
        pull();
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        // With the answer held, both flags must stay set; this is the state in which the second
        // pull has to be accepted.
        QVERIFY(controller->property("loadingTargetAds").toBool());
        QVERIFY(page->property("refreshing").toBool());
        pull();
        // One request for each pull on top of the earlier ones, so the second pull was neither
        // dropped nor merged with the first.
        QVERIFY(waitUntil([&] { return env.service->requestsTo(ads).size() == before + 2; }));
        QCOMPARE(env.service->requestsTo(ads).last().query().queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        // Two cards are ads 72 and 73 from the second pull, shown while the first answer is still
        // held.
        QVERIFY(waitUntil([&] { return findAll(page, QStringLiteral("followsAdCard")).size() == 2; }));

        // Exactly one answer was waiting. Once it is out, ad 71 replaces the two cards instead of
        // joining them, and both busy flags clear.
        QCOMPARE(env.service->releaseHeld(), 1);
        QVERIFY(waitUntil([&] { return !controller->property("loadingTargetAds").toBool()
                                       && !page->property("refreshing").toBool()
                                       && findAll(page, QStringLiteral("followsAdCard")).size() == 1; }));
    }

    void closedPageDropsLateAnswers()
    {
        ViewEnv env;
        env.service->script(kGet, QStringLiteral("frontend/follows/profile"), answer(200, R"({"data":{}})", 400), 1);
        env.service->script(kGet, QStringLiteral("frontend/ads/index"), answer(200, R"({"data":[{"id":1}]})", 400), 1);
        // QPointer turns null when its object is destroyed, which is how the test sees the page
        // and its controller go.
        QPointer<QQuickItem> page = env.push(QStringLiteral("UserProfilePage"), {{"userId", 205}});
        QPointer<QObject> controller = controllerOf(page);
        // Popping earlier could leave no request under way, and then no answer would arrive late.
        QVERIFY(waitUntil([&] { return env.service->requests().size() >= 3; }));  // sign-in + 2
        QVERIFY(env.helper()->metaObject()->invokeMethod(env.helper(), "pop", Q_ARG(QVariant, QVariant())));
        QVERIFY(waitUntil([&] { return page.isNull(); }));
        // Checked without a wait: the controller must not outlive its page.
        QVERIFY(controller.isNull());
        velmora::testing::allowStrayEffects(700);  // past the answers' delay
        QCOMPARE(env.depth(), 1);
    }

    void sheetShowsRowsAndOpensProfiles()
    {
        ViewEnv env;
        QQuickItem *host = env.push(QStringLiteral("UserProfilePage"), {{"userId", 206}});
        const QVariantList users{
            QVariantMap{{"id", 202}, {"name", QStringLiteral("نگار موسوی")}, {"handle", QStringLiteral("@negar")}, {"avatar", QString()}},
            QVariantMap{{"id", 42}, {"name", QStringLiteral("کاربر 42")}, {"handle", QStringLiteral("@user42")}, {"avatar", QString()}}};
        QVariant sheetValue;
        QMetaObject::invokeMethod(env.helper(), "openSheet", Q_RETURN_ARG(QVariant, sheetValue),
                                  Q_ARG(QVariant, QVariant::fromValue(host)), Q_ARG(QVariant, QStringLiteral("دنبال‌کنندگان")),
                                  Q_ARG(QVariant, users), Q_ARG(QVariant, false));
        // The sheet is destroyed once it is closed, so a plain pointer would dangle in the checks
        // at the end.
        QPointer<QObject> sheet = qvariant_cast<QObject *>(sheetValue);
        QVERIFY(sheet && sheet->property("visible").toBool());
        QVERIFY(waitUntil([&] { return findAll(sheet, QStringLiteral("followUserRow")).size() == 2; }));
        QCOMPARE(textOf(surfaceOf(sheet), QStringLiteral("followUsersSheetTitle")), QStringLiteral("دنبال‌کنندگان"));
        const auto handles = findAll(sheet, QStringLiteral("followUserHandle"));
        QStringList shown;
        for (QObject *h : handles)
            shown << h->property("text").toString();
        // Sorted so that the comparison does not depend on the order in which findAll() returns
        // the rows.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("@negar"), QStringLiteral("@user42")}));

        // The refresh button only runs the action.
        click(findItem(sheet, QStringLiteral("followUsersSheetRefresh")));
        QCOMPARE(env.helper()->property("refreshes").toInt(), 1);

        // A row opens that profile above the sheet; back again, the sheet is still open.
        QQuickItem *row = nullptr;
        for (QObject *r : findAll(sheet, QStringLiteral("followUserRow"))) {
            // The row is picked by its model id, not by its place in the search result, so the
            // profile opened must be 202.
            if (r->property("modelData").toMap().value("id").toInt() == 202)
                row = qobject_cast<QQuickItem *>(r);
        }
        QVERIFY(velmora::testing::tap(findItem(row, QStringLiteral("followUserRowTap"))));
        // Three levels: the root, the host page and the profile just opened.
        QVERIFY(waitUntil([&] { return env.depth() == 3; }));
        QCOMPARE(env.currentPage()->property("userId").toInt(), 202);
        // The profile page is not covered by the sheet while it is shown.
        QVERIFY(waitUntil([&] { return sheet && !sheet->property("visible").toBool(); }));
        // Still 0, which tells a sheet that is hidden for the moment from one that was closed.
        QCOMPARE(env.helper()->property("sheetsClosed").toInt(), 0);
        QVERIFY(env.helper()->metaObject()->invokeMethod(env.helper(), "pop", Q_ARG(QVariant, QVariant())));
        QVERIFY(waitUntil([&] { return env.depth() == 2 && host->isVisible(); }));
        // The sheet must be the same object as before, and "opened" becomes true only after its
        // enter transition has finished.
        QVERIFY(sheet && waitUntil([&] { return sheet->property("opened").toBool(); }));

        click(findItem(sheet, QStringLiteral("followUsersSheetClose")));
        QVERIFY(waitUntil([&] { return sheet.isNull(); }));
        QCOMPARE(env.helper()->property("sheetsClosed").toInt(), 1);
    }

    void sheetStates_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("empty");
        // Both rows pass an empty user list, so the loading flag alone decides between the spinner
        // and the empty text.
        QTest::newRow("empty list") << false << false << true;
        QTest::newRow("loading") << true << true << false;
    }

    void sheetStates()
    {
        QFETCH(bool, loading);
        ViewEnv env(false);
        QQuickItem *host = env.push(QStringLiteral("UserProfilePage"), {{"userId", 206}});
        QVariant sheetValue;
        QMetaObject::invokeMethod(env.helper(), "openSheet", Q_RETURN_ARG(QVariant, sheetValue),
                                  Q_ARG(QVariant, QVariant::fromValue(host)), Q_ARG(QVariant, QStringLiteral("دنبال می‌کنی")),
                                  Q_ARG(QVariant, QVariantList()), Q_ARG(QVariant, loading));
        QObject *sheet = qvariant_cast<QObject *>(sheetValue);
        QVERIFY(sheet);
        QTEST(visibleItem(surfaceOf(sheet), QStringLiteral("followUsersSheetProgress")), "spinner");
        QTEST(visibleItem(surfaceOf(sheet), QStringLiteral("followUsersSheetEmpty")), "empty");
        // Read in the loading row as well, where the text is hidden: the item must exist there
        // too, or this would give "<missing>".
        QCOMPARE(textOf(surfaceOf(sheet), QStringLiteral("followUsersSheetEmpty")), QStringLiteral("چیزی برای نمایش نیست."));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(TestFollowsViews)
#include "tst_follows_views.moc"
