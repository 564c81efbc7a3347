// The network page in a QML engine over the fake service: the sign-in gate, the profile
// card and its counts, the two ads tabs, and the manage sheet of an own ad with its view,
// edit, upgrade and delete actions.
#include "follows_view_env.h"
#include "support/session_steps.h"
#include "support/tap.h"

#include <QAbstractItemModel>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace followstest;
using velmora::testing::tap;
using velmora::testing::waitUntil;

namespace {

const QString kPost = QStringLiteral("POST");
// The tests count loads by these two paths: the explorer request fills the followings' feed and
// the ads index fills the own ads.
const QString kExplorer = QStringLiteral("frontend/follows/explorer");
const QString kAdsIndex = QStringLiteral("frontend/ads/index");

// The root is a plain QObject because sheets and dialogs are popups, not items, and are searched
// as well.
QString textOf(QObject *root, const QString &name)
{
    QObject *item = velmora::testing::findNamed(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

int rows(QObject *controller, const char *model)
{
    // The property named must hold an item model. There is no null check, so a wrong name ends in
    // a crash and not in a count of 0.
    return qobject_cast<QAbstractItemModel *>(qvariant_cast<QObject *>(controller->property(model)))->rowCount();
}

bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    // The walk begins at the item itself, so an item counts as within itself. A null item gives
    // false.
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

bool shown(QObject *root, const QString &name)
{
    QQuickItem *item = findItem(root, name);
    return item && item->isVisible();
}

// Stand-ins for the pages the network page opens, keeping what they were pushed with.
struct ProbePages
{
    ProbePages()
    {
        // The properties match what the page passes on, so a test can read them back. initialStep
        // starts at -1 so that a pushed step 0 can be told from no step at all.
        write(QStringLiteral("AddPage"), QStringLiteral(
            "import QtQuick\nItem { objectName: \"addPageProbe\"; property var adId: 0;"
            " property int initialStep: -1; property bool isUpgrade: false }\n"));
        write(QStringLiteral("AdDetailPage"), QStringLiteral(
            "import QtQuick\nItem { objectName: \"adDetailProbe\"; property var adId: 0 }\n"));
    }
    void write(const QString &type, const QString &qml)
    {
        // The file is written and closed before the type is registered, so the engine finds
        // complete QML when the page is first opened. A failed QVERIFY leaves this function early
        // and the type unregistered.
        QFile file(dir.filePath(type + QStringLiteral(".qml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qml.toUtf8());
        file.close();
        velmora::navigation::PageRegistry::registerPage(type, QUrl::fromLocalFile(file.fileName()));
    }
    QTemporaryDir dir;
};

struct NetworkEnv : ViewEnv
{
    explicit NetworkEnv(bool signedIn = true) : ViewEnv(signedIn)
    {
        QQmlComponent c(view->engine());
        c.setData("import QtQuick\nimport Velmora.Widgets\nSnackBarHost {}", QUrl());
        snackHost = qobject_cast<QQuickItem *>(c.create());
        // create() hands the object to the caller. The QObject parent set next takes over its
        // ownership, and the parent item puts it into the scene; one does not imply the other.
        snackHost->setParent(root);
        snackHost->setParentItem(root);
        // Keeps the snack bar above siblings under the root that have a lower z.
        snackHost->setZ(100);
    }

    QQuickItem *open(int initialTab = 0)
    {
        // Returns without waiting for any load, so tests that need data call loaded() or wait for
        // their own condition next.
        QQuickItem *page = push(QStringLiteral("FollowsPage"), {{"initialTab", initialTab}});
        return page;
    }

    QObject *controller(QQuickItem *page) { return qvariant_cast<QObject *>(page->property("controller")); }

    // Before the loads start all three flags may still be false, so a follower count above 0 is
    // required as proof that an answer came in. This makes it unusable where the counts fail or
    // are empty; those tests wait on request numbers or flags instead.
    bool loaded(QQuickItem *page)
    {
        QObject *c = controller(page);
        return waitUntil([&] {
            return !c->property("loadingMyAds").toBool() && !c->property("loadingFollowingFeed").toBool()
                   && !c->property("loadingCounts").toBool() && c->property("followersCount").toInt() > 0;
        });
    }

    QQuickWindow *window() { return view.get(); }
    // The manage sheet and the deletion question are searched from the window's content item,
    // while the tests look for the follow list sheet from the page.
    QObject *overlay() { return view->contentItem(); }
    // Text left in the host after the bar has gone is not reported, so an empty string means that
    // nothing is showing now.
    QString snackText() { return snackHost->property("showing").toBool() ? snackHost->property("text").toString() : QString(); }

    QList<QQuickItem *> cards(QQuickItem *page, const QString &tab)
    {
        QList<QQuickItem *> found;
        for (QObject *o : findAll(findItem(page, tab), QStringLiteral("followsAdCard")))
            if (auto *item = qobject_cast<QQuickItem *>(o))
                found.append(item);
        // Sorted by vertical position so that an index into the result is a row: 0 is the topmost
        // card, whatever order the search returned.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }

    // Opens the manage sheet of the own ad at `row` by tapping its card.
    QObject *openSheet(QQuickItem *page, int row)
    {
        // Index 1 is the own ads tab. It has to be the current one, because the card is opened
        // with a real tap.
        QMetaObject::invokeMethod(page, "selectTab", Q_ARG(QVariant, 1));
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // pointer, so it sits in a void lambda. A failure is recorded but does not stop
        // openSheet(); value(row) below then gives null instead of reading past the end.
        [&] { QVERIFY(waitUntil([&] { return cards(page, QStringLiteral("myAdsTab")).size() > row; })); }();
        if (!tap(cards(page, QStringLiteral("myAdsTab")).value(row)))
            return nullptr;
        return opened(QStringLiteral("manageAdSheet"));
    }

    // The sheet or dialog of that objectName once it has opened; null when it does not open.
    QObject *opened(const QString &name)
    {
        QObject *popup = nullptr;
        // The popup is looked up again on each poll because it may be created only after the tap.
        // One that exists but has not finished opening does not count.
        const bool open = waitUntil([&] {
            popup = velmora::testing::findNamed(overlay(), name);
            return popup && popup->property("opened").toBool();
        });
        return open ? popup : nullptr;
    }

    QQuickItem *snackHost = nullptr;
    ProbePages probes;
};

}  // namespace

class TestNetworkPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutShowsTheGateAndSigningInLoads()
    {
        NetworkEnv env(false);
        QQuickItem *page = env.open();
        QVERIFY(page);
        QVERIFY(shown(page, QStringLiteral("followsLoginGate")));
        QVERIFY(!shown(page, QStringLiteral("followsNetworkView")));
        QVERIFY(!shown(page, QStringLiteral("followsRefreshButton")));
        QCOMPARE(textOf(page, QStringLiteral("followsGateTitle")), QStringLiteral("ورود به حساب کاربری"));
        // Leaves time for a request that should not happen; checked at once, the next line would
        // pass before the page had a chance to send one.
        velmora::testing::allowStrayEffects();
        QVERIFY(env.service->requestsTo(kExplorer).isEmpty());

        // A sign-in while the page exists switches to the network view and loads once.
        bool sent = false;
        bool verified = false;
        // Both flags store the result, not just the fact that the signal came, so a refused step
        // leaves its wait to time out.
        QObject::connect(env.auth.get(), &velmora::AuthController::sendOtpFinished, [&sent](bool ok) { sent = ok; });
        QObject::connect(env.auth.get(), &velmora::AuthController::verifyOtpFinished,
                         [&verified](bool ok) { verified = ok; });
        // Signing in takes two steps, and the code must have been sent before it is verified.
        env.auth->sendOtp(QStringLiteral("9121234567"));
        QVERIFY(waitUntil([&] { return sent; }));
        env.auth->verifyOtp(QStringLiteral("9121234567"), QStringLiteral("1234"));
        QVERIFY(waitUntil([&] { return verified && env.auth->property("isLoggedIn").toBool(); }));
        QVERIFY(env.loaded(page));
        QVERIFY(shown(page, QStringLiteral("followsNetworkView")));
        QVERIFY(!shown(page, QStringLiteral("followsLoginGate")));
        // A second load could follow a moment after the first, so the exact count is taken only
        // after this pause.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(kExplorer).size(), 1);
    }

    // The page lives across a change of account: nothing of the previous user stays on it,
    // not at once and not after the next account's loads have failed.
    void nothingOfThePreviousAccountStays_data()
    {
        QTest::addColumn<bool>("signOutFirst");
        // Signing out first empties the page before the next account comes; signing in directly
        // has to clear it within the change itself.
        QTest::newRow("signed out, then another signs in") << true;
        QTest::newRow("another signs in directly") << false;
    }

    void nothingOfThePreviousAccountStays()
    {
        QFETCH(bool, signOutFirst);
        NetworkEnv env(false);
        QVERIFY(velmora::testing::signInThrough(*env.auth, QStringLiteral("9121234567")));
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        QObject *c = env.controller(page);
        QCOMPARE(c->property("myDisplayName").toString(), QStringLiteral("سارا احمدی"));
        // There must be something to lose, otherwise the later checks for empty lists would prove
        // nothing.
        QVERIFY(!env.cards(page, QStringLiteral("myAdsTab")).isEmpty());

        // From here on all four loads fail, so no fresh answer can overwrite leftovers. Whatever
        // the page still shows afterwards must come from the first account.
        for (const char *path : {"frontend/follows/followers", "frontend/follows/followings",
                                 "frontend/follows/explorer", "frontend/ads/index"})
            env.service->script(QStringLiteral("GET"), QLatin1String(path), answer(500, R"({"message":"خرابی"})"));
        // Covers the display name, both follow counts, the follower list, the posts count and the
        // row counts of both models, so one forgotten value is enough to fail.
        const auto nothingOfSara = [&] {
            return c->property("myDisplayName").toString() != QStringLiteral("سارا احمدی")
                   && c->property("followersCount").toInt() == 0 && c->property("followingsCount").toInt() == 0
                   && c->property("followers").toList().isEmpty() && c->property("myPostsCount").toInt() == 0
                   && rows(c, "myAds") == 0 && rows(c, "followingFeed") == 0;
        };
        if (signOutFirst) {
            env.auth->clearSession();
            // There is no wait: ending the session must clear the controller before clearSession()
            // returns.
            QVERIFY(nothingOfSara());
            QCOMPARE(c->property("myDisplayName").toString(), QStringLiteral("کاربر"));
        }
        // loaded() cannot be used for the second account, since its failed loads leave the
        // follower count at 0. A growing request count shows instead that the new loads have
        // begun.
        const int before = env.service->requestsTo(kExplorer).size();
        QVERIFY(velmora::testing::signInThrough(*env.auth, QStringLiteral("9351112233")));
        // Checked before waiting for the second account's loads, so old data may not linger while
        // they run.
        QVERIFY(nothingOfSara());
        QVERIFY(waitUntil([&] {
            return env.service->requestsTo(kExplorer).size() > before && !c->property("loadingMyAds").toBool()
                   && !c->property("loadingFollowingFeed").toBool() && !c->property("loadingCounts").toBool();
        }));
        // The new name is there although the four loads failed, so it does not depend on them.
        QCOMPARE(c->property("myDisplayName").toString(), QStringLiteral("رضا کریمی"));
        QVERIFY(nothingOfSara());
        // The cards are checked besides the model: the view must have dropped its delegates too.
        QVERIFY(env.cards(page, QStringLiteral("myAdsTab")).isEmpty());
    }

    // A sheet or dialog that shows the account's people or ads goes when the account changes:
    // the follow lists leave the tab bar usable, so settings can sign out under them.
    void accountChangeClosesTheSheets_data()
    {
        // Holds either the name of a stat to tap or the name of a popup to open; the test tells
        // them apart by the ending "Stat".
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("anotherAccount");
        QTest::newRow("followers, signed out") << "followersStat" << false;
        QTest::newRow("followings, another account") << "followingsStat" << true;
        QTest::newRow("manage sheet, signed out") << "manageAdSheet" << false;
        QTest::newRow("deletion question, another account") << "deleteAdDialog" << true;
    }

    void accountChangeClosesTheSheets()
    {
        QFETCH(QString, opened);
        QFETCH(bool, anotherAccount);
        NetworkEnv env;
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        QPointer<QObject> shown;
        if (opened.endsWith(QLatin1String("Stat"))) {
            QVERIFY(tap(findItem(findItem(page, opened), QStringLiteral("statTap"))));
            // The assignment inside the condition keeps the sheet that was found in the QPointer,
            // which turns null if the sheet is destroyed later.
            QVERIFY(waitUntil([&] { return (shown = velmora::testing::findNamed(page, QStringLiteral("followUsersListSheet"))) != nullptr; }));
            // The sheet must really list people before the account changes, or its closing would
            // say little.
            QVERIFY(findAll(shown, QStringLiteral("followUserRow")).size() > 0);
        } else {
            shown = env.openSheet(page, 0);
            QVERIFY(shown);
            if (opened == QLatin1String("deleteAdDialog")) {
                QVERIFY(tap(findItem(shown.data(), QStringLiteral("manageAdDelete"))));
                // From here the pointer follows the question; the manage sheet beneath it gets its
                // own check after the account change.
                shown = env.opened(QStringLiteral("deleteAdDialog"));
                QVERIFY(shown);
            }
        }
        if (anotherAccount)
            QVERIFY(velmora::testing::signInThrough(*env.auth, QStringLiteral("9351112233")));
        else
            env.auth->clearSession();
        // The popup may have been destroyed or merely closed; either ends the wait.
        QVERIFY(waitUntil([&] { return !shown || !shown->property("opened").toBool(); }));
        // The manage sheet has to be gone from the tree altogether, not just closed. In the two
        // follow list rows this holds from the start.
        QVERIFY(waitUntil([&] { return !velmora::testing::findNamed(env.overlay(), QStringLiteral("manageAdSheet")); }));
        QPointer<QObject> followSheet = velmora::testing::findNamed(page, QStringLiteral("followUsersListSheet"));
        QVERIFY(waitUntil([&] { return !followSheet || !followSheet->property("visible").toBool(); }));
        // A deletion question closed this way deletes nothing.
        velmora::testing::allowStrayEffects();
        // Compared by prefix because the ad's id follows in the path, so a deletion of whichever
        // ad is caught.
        for (const auto &request : env.service->requests())
            QVERIFY(!request.path.startsWith(QStringLiteral("frontend/ads/softDestroy")));
    }

    void gateButtonOpensTheSignInRoute()
    {
        NetworkEnv env(false);
        QQuickItem *page = env.open();
        QVERIFY(tap(findItem(page, QStringLiteral("followsGateLogin"))));
        QVERIFY(waitUntil([&] { return env.depth() == 3; }));
        // The expected type is looked up by route, so the test holds whichever page is registered
        // for signing in.
        QCOMPARE(env.currentPage()->property("typeName").toString(),
                 velmora::navigation::PageRegistry::instance()->pageTypeForRoute(QStringLiteral("/login")));
    }

    void initialTabIsLimited_data()
    {
        QTest::addColumn<int>("initialTab");
        QTest::addColumn<int>("shownTab");
        QTest::newRow("followings") << 0 << 0;
        QTest::newRow("own ads") << 1 << 1;
        // Out of range values go to the nearest tab: 5 becomes 1 and -1 becomes 0.
        QTest::newRow("above") << 5 << 1;
        QTest::newRow("below") << -1 << 0;
    }

    void initialTabIsLimited()
    {
        QFETCH(int, initialTab);
        QFETCH(int, shownTab);
        NetworkEnv env;
        QQuickItem *page = env.open(initialTab);
        // Read right after the push, so the limit must apply when the page is created and not
        // after a load.
        QCOMPARE(page->property("currentTab").toInt(), shownTab);
        // Exactly one segment may be selected, and it must agree with currentTab; a limited index
        // that did not reach the segments would fail here.
        QCOMPARE(findItem(page, QStringLiteral("followsSegmentFollowing"))->property("selected").toBool(), shownTab == 0);
        QCOMPARE(findItem(page, QStringLiteral("followsSegmentMyAds"))->property("selected").toBool(), shownTab == 1);
    }

    void loadsOnceThenOnRefreshAndShowsBothTabs()
    {
        NetworkEnv env;
        QQuickItem *page = env.open();
        QVERIFY(env.loaded(page));
        // Gives a possible second load time to show up before the exact count is taken.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(kExplorer).size(), 1);
        // A pushed page shows the back arrow.
        QVERIFY(shown(page, QStringLiteral("appBarBackButton")));
        QCOMPARE(textOf(page, QStringLiteral("appBarTitle")), QStringLiteral("شبکه آگهی‌ها"));

        // The followings' feed shows owners and no manage row; the own ads the reverse.
        const auto feed = env.cards(page, QStringLiteral("followingFeedTab"));
        QVERIFY(!feed.isEmpty());
        QVERIFY(shown(feed.first(), QStringLiteral("followsAdCardOwnerRow")));
        QVERIFY(!shown(feed.first(), QStringLiteral("followsAdCardManageRow")));
        const auto mine = env.cards(page, QStringLiteral("myAdsTab"));
        QCOMPARE(mine.size(), 4);
        // This only confirms that the manage row exists. The own ads tab is not the current one at
        // this point, so its effective visibility is not asserted.
        QVERIFY(findItem(mine.first(), QStringLiteral("followsAdCardManageRow"))->property("visible").isValid());
        QVERIFY(!findItem(mine.first(), QStringLiteral("followsAdCardOwnerRow"))->isVisible());
        QCOMPARE(textOf(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statValue")), QStringLiteral("4"));

        // The posts count switches to the own ads.
        QVERIFY(tap(findItem(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statTap"))));
        QVERIFY(waitUntil([&] { return page->property("currentTab").toInt() == 1; }));
        QVERIFY(findItem(page, QStringLiteral("followsSegmentMyAds"))->property("selected").toBool());

        QMetaObject::invokeMethod(findItem(page, QStringLiteral("followsRefreshButton")), "clicked");
        // One request came from opening the page and one from the button.
        QVERIFY(waitUntil([&] { return env.service->requestsTo(kExplorer).size() == 2; }));
    }

    // Counts that failed show a box at the page's foot that takes its own room: neither tab's
    // list runs beneath it (its last card scrolls fully into view), and the tab shown stays in
    // place while the box comes and goes.
    void countsFailureCoversNoCard()
    {
        NetworkEnv env;
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        // inPlace() is true for an empty list, so without a card to measure the waits below would
        // pass at once.
        QVERIFY(waitUntil([&] { return !env.cards(page, QStringLiteral("myAdsTab")).isEmpty(); }));
        auto inPlace = [&] {
            for (QQuickItem *card : env.cards(page, QStringLiteral("myAdsTab"))) {
                // Scene coordinates show where the tab is while it slides: its cards lie partly
                // outside the window's left or right edge until it stops. Vertical positions are
                // left out, since cards further down the list may lie below the window.
                const QRectF place = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
                if (place.left() < 0 || place.right() > env.window()->width())
                    return false;
            }
            return true;
        };
        // Until the tab has slid into view.
        QVERIFY(waitUntil(inPlace));
        QQuickItem *box = findItem(page, QStringLiteral("followsCountsFailure"));
        QVERIFY(!box->isVisible());

        // Only the followers request fails; the own ads stay loaded, so there are cards to measure
        // while the box is shown.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/follows/followers"),
                            answer(500, R"({"message":"خرابی"})"));
        QObject *controller = env.controller(page);
        QMetaObject::invokeMethod(controller, "refreshCounts");
        // An item can turn visible before it has been laid out, so a height above 0 is awaited
        // too.
        QVERIFY(waitUntil([&] { return box->isVisible() && box->height() > 0; }));
        auto coveredBy = [&](const QString &tab) {
            QQuickItem *list = findItem(page, tab);
            const QRectF failure = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
            const QRectF shownPart = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            // A positive result is the height of the list beneath the box: a list ending at 700
            // with the box starting at 640 gives 60. When the list ends at 640 or higher up, the
            // result is 0 or less and nothing is covered.
            return shownPart.bottom() - failure.top();
        };
        // Once the page has laid itself out again.
        waitUntil([&] { return coveredBy(QStringLiteral("myAdsTabList")) <= 0; });
        for (const QString &tab : {QStringLiteral("myAdsTabList"), QStringLiteral("followingFeedTabList")})
            QVERIFY2(coveredBy(tab) <= 0, qPrintable(tab + QStringLiteral(" covered by %1").arg(coveredBy(tab))));
        QCOMPARE(page->property("currentTab").toInt(), 1);
        QVERIFY(inPlace());
    }

    void emptyTabsShowTheirTexts()
    {
        NetworkEnv env;
        // The feed gets a valid empty answer while the own ads fail, so the test covers both ways
        // in which a tab can end up without cards.
        env.service->script(QStringLiteral("GET"), kExplorer, answer(200, R"({"data":[],"pagination":{"total":0}})"));
        env.service->script(QStringLiteral("GET"), kAdsIndex, answer(500, R"({"message":"خرابی"})"));
        QQuickItem *page = env.open();
        // The loading flag is also false before the load begins, so the request has to be seen
        // first.
        QVERIFY(waitUntil([&] { return env.service->requestsTo(kAdsIndex).size() == 1
                                       && !env.controller(page)->property("loadingMyAds").toBool(); }));
        // The two tabs load separately: wait for the feed's answer too.
        QVERIFY(waitUntil([&] { return shown(page, QStringLiteral("followingFeedTabEmpty")); }));
        QCOMPARE(textOf(page, QStringLiteral("followingFeedTabEmpty")), QStringLiteral("فعلاً هیچ آگهی‌ای از دنبال‌شوندگان نداری."));
        // Only the text is compared, not its visibility, because the page is open on the other
        // tab.
        QCOMPARE(textOf(page, QStringLiteral("myAdsTabEmpty")), QStringLiteral("هنوز هیچ آگهی فعالی ثبت نکردی."));
        QVERIFY(!shown(page, QStringLiteral("followingFeedTabList")));
        QCOMPARE(textOf(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statValue")), QStringLiteral("0"));
    }

    // From the keyboard: Enter on the followers count opens the sheet on its first person;
    // Enter there opens that profile, which the sheet does not cover; back again the sheet is
    // where it was, and Escape closes it with the keyboard on the count, ring and all.
    void followSheetFromTheKeyboard()
    {
        NetworkEnv env;
        QQuickItem *page = env.open();
        QVERIFY(env.loaded(page));
        QObject *controller = env.controller(page);
        // The list itself must be filled: with nobody in it, a press on the count asks the service
        // first instead of opening the sheet directly.
        QVERIFY(waitUntil([&] { return !controller->property("loadingCounts").toBool()
                                       && !controller->property("followers").toList().isEmpty(); }));
        QQuickWindow *window = env.view.get();
        QQuickItem *count = findItem(findItem(page, QStringLiteral("followersStat")), QStringLiteral("statTap"));
        // Focus goes to the inner keyboard item where there is one, else to the tap area. The Tab
        // reason makes it count as keyboard focus, without which a focus ring may not be drawn.
        QQuickItem *countKey = findItem(count, QStringLiteral("keyboardTap"));
        (countKey ? countKey : count)->forceActiveFocus(Qt::TabFocusReason);
        const auto onPerson = [&] {
            // The focused item may be a child of the row's tap area, so its ancestors are searched
            // as well.
            QQuickItem *focus = window->activeFocusItem();
            for (QQuickItem *a = focus; a; a = a->parentItem()) {
                if (a->objectName() == QLatin1String("followUserRowTap"))
                    return true;
            }
            return false;
        };
        QTest::keyClick(window, Qt::Key_Return);
        QPointer<QObject> sheet;
        QVERIFY(waitUntil([&] { return (sheet = velmora::testing::findNamed(page, QStringLiteral("followUsersListSheet")))
                                       && sheet->property("opened").toBool(); }));
        // The focus is awaited separately from the opening, because the next Enter goes to
        // whatever item has it.
        QVERIFY(waitUntil(onPerson));

        QTest::keyClick(window, Qt::Key_Return);
        // The sheet is hidden but not destroyed while the profile is on top, which is what lets it
        // come back below.
        QVERIFY(waitUntil([&] { return env.depth() == 3 && !sheet->property("visible").toBool(); }));
        QVERIFY(env.helper()->metaObject()->invokeMethod(env.helper(), "pop", Q_ARG(QVariant, QVariant())));
        QVERIFY(waitUntil([&] { return env.depth() == 2 && sheet && sheet->property("opened").toBool(); }));
        QVERIFY(waitUntil(onPerson));

        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !sheet; }));
        // By now the sheet is gone, and focus may return a little later. Focus on a child of the
        // count is accepted, and a failure prints the name of the item that has it instead.
        QVERIFY2(waitUntil([&] { return window->activeFocusItem() && within(window->activeFocusItem(), count); }),
                 qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QStringLiteral("none")));
    }

    void followersTapWithEmptyListLoadsThenOpensTheSheet()
    {
        NetworkEnv env;
        QQuickItem *page = env.open();
        QVERIFY(env.loaded(page));
        // The counts answer had nobody: the tap asks again before the sheet opens.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/follows/followers"),
                            answer(200, R"({"succeed":true,"data":{"items":[],"pagination":{"total":0}}})"));
        QMetaObject::invokeMethod(env.controller(page), "refreshCounts");
        // loaded() made sure that the count was above 0, so reaching 0 shows that the scripted
        // answer has been applied.
        QVERIFY(waitUntil([&] { return env.controller(page)->property("followersCount").toInt() == 0
                                       && !env.controller(page)->property("loadingCounts").toBool(); }));
        // Taken after the refresh has finished, so the one extra request counted below belongs to
        // the tap.
        const int before = env.service->requestsTo(QStringLiteral("frontend/follows/followers")).size();
        QVERIFY(tap(findItem(findItem(page, QStringLiteral("followersStat")), QStringLiteral("statTap"))));
        // Right after the tap no sheet may exist yet: it has to wait for the new answer.
        QVERIFY(!velmora::testing::findNamed(page, QStringLiteral("followUsersListSheet")));
        QVERIFY(waitUntil([&] { return velmora::testing::findNamed(page, QStringLiteral("followUsersListSheet")) != nullptr; }));
        QCOMPARE(env.service->requestsTo(QStringLiteral("frontend/follows/followers")).size(), before + 1);
        QCOMPARE(textOf(page, QStringLiteral("followUsersSheetTitle")), QStringLiteral("دنبال‌کنندگان"));
    }

    void manageSheetOpensTheRightPage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("upgrade");
        // The step of -1 is only a filler here, since the step and upgrade columns are compared
        // for the add page alone.
        QTest::newRow("view") << "manageAdView" << "adDetailProbe" << -1 << false;
        QTest::newRow("edit") << "manageAdEdit" << "addPageProbe" << 0 << false;
        QTest::newRow("upgrade") << "manageAdUpgrade" << "addPageProbe" << 2 << true;
    }

    void manageSheetOpensTheRightPage()
    {
        QFETCH(QString, action);
        QFETCH(QString, probe);
        QFETCH(int, step);
        QFETCH(bool, upgrade);
        NetworkEnv env;
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        // The tab builds its cards on a later frame than its model fills.
        QVERIFY(waitUntil([&] { return !env.cards(page, QStringLiteral("myAdsTab")).isEmpty(); }));
        // The id is taken from the card before the sheet opens, so the later comparison follows it
        // from the card through the sheet to the opened page.
        const qint64 firstId = env.cards(page, QStringLiteral("myAdsTab")).first()->property("adId").toLongLong();
        QVERIFY(firstId > 0);
        QObject *sheet = env.openSheet(page, 0);
        QVERIFY(sheet);
        QCOMPARE(textOf(sheet, QStringLiteral("manageAdSheetTitle")), QStringLiteral("مدیریت آگهی"));
        QCOMPARE(textOf(sheet, QStringLiteral("manageAdSheetSummary")),
                 env.cards(page, QStringLiteral("myAdsTab")).first()->property("title").toString());
        QVERIFY(tap(findItem(sheet, action)));
        QVERIFY(waitUntil([&] { return env.currentPage()->objectName() == probe; }));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), firstId);
        if (probe == QLatin1String("addPageProbe")) {
            QCOMPARE(env.currentPage()->property("initialStep").toInt(), step);
            QCOMPARE(env.currentPage()->property("isUpgrade").toBool(), upgrade);
        }
        QVERIFY(waitUntil([&] { return !velmora::testing::findNamed(env.overlay(), QStringLiteral("manageAdSheet")); }));
        // The tab does not reload when the page closes.
        const int loads = env.service->requestsTo(kAdsIndex).size();
        env.helper()->setProperty("lastResult", QVariant());
        QMetaObject::invokeMethod(env.helper(), "pop", Q_ARG(QVariant, QVariant()));
        // The page can be current again while the stack is still animating; waiting for "busy" to
        // clear lets the return finish before the loads are counted.
        QVERIFY(waitUntil([&] { return env.currentPage() == page && !env.stack->property("busy").toBool(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(kAdsIndex).size(), loads);
    }

    void cancellingTheConfirmationDeletesNothing()
    {
        NetworkEnv env;
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        // Row 1 is the second own ad from the top.
        QObject *sheet = env.openSheet(page, 1);
        QVERIFY(sheet);
        QVERIFY(tap(findItem(sheet, QStringLiteral("manageAdDelete"))));
        QObject *dialog = env.opened(QStringLiteral("deleteAdDialog"));
        QVERIFY(dialog);
        // Only the opening question is compared, so the text after it may vary.
        QVERIFY(textOf(dialog, QStringLiteral("deleteAdDialogText")).startsWith(QStringLiteral("آیا از حذف این آگهی مطمئن هستید؟")));
        QMetaObject::invokeMethod(velmora::testing::findNamed(dialog, QStringLiteral("deleteAdCancel")), "clicked");
        QPointer<QObject> asked = dialog;  // it goes once closed
        QVERIFY(waitUntil([&] { return !asked; }));
        velmora::testing::allowStrayEffects();
        // The id is read from the sheet, which must therefore have outlived the question;
        // cancelling closes the question alone.
        QVERIFY(env.service->requestsTo(QStringLiteral("frontend/ads/softDestroy/") +
                                        QString::number(sheet->property("adId").toLongLong())).isEmpty());
        QVERIFY(sheet->property("opened").toBool());
        QCOMPARE(env.cards(page, QStringLiteral("myAdsTab")).size(), 4);
    }

    void deletionShowsSuccessOnlyOnceTheServiceAnswered()
    {
        NetworkEnv env;
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        // A successful deletion closes the sheet and may destroy it, so the pointer has to turn
        // null by itself.
        QPointer<QObject> sheet = env.openSheet(page, 0);
        QVERIFY(sheet);
        // Read while the sheet exists, because the path is still needed after it has closed.
        const qint64 id = sheet->property("adId").toLongLong();
        const QString path = QStringLiteral("frontend/ads/softDestroy/") + QString::number(id);
        fake::ScriptedAnswer deleted = answer(
            200, QStringLiteral(R"({"succeed":true,"status":200,"message":"ok","data":{"id":%1}})").arg(id).toUtf8());
        deleted.held = true;  // until the checks below are done
        env.service->script(kPost, path, deleted);
        QQuickItem *deleteRow = findItem(sheet, QStringLiteral("manageAdDelete"));
        QVERIFY(tap(deleteRow));
        QObject *dialog = env.opened(QStringLiteral("deleteAdDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(velmora::testing::findNamed(dialog, QStringLiteral("deleteAdConfirm")), "clicked");
        // The ad leaves the list at once; while the service has not answered the sheet
        // stays, no success shows and the delete row cannot be used again.
        QVERIFY(waitUntil([&] { return env.cards(page, QStringLiteral("myAdsTab")).size() == 3; }));
        QVERIFY(!deleteRow->isEnabled());
        QVERIFY(sheet && sheet->property("opened").toBool());
        QVERIFY(env.snackText().isEmpty());
        QVERIFY(tap(deleteRow));
        velmora::testing::allowStrayEffects();
        QObject *second = velmora::testing::findNamed(env.overlay(), QStringLiteral("deleteAdDialog"));
        // A closed question may still be in the tree, so finding one is no failure; only an open
        // one is.
        QVERIFY(!second || !second->property("opened").toBool());
        QVERIFY(env.snackText().isEmpty());

        // The request must have reached the service before releaseHeld(), otherwise there would be
        // no held answer to let go.
        QVERIFY(waitUntil([&] { return env.service->requestsTo(path).size() == 1; }));
        env.service->releaseHeld();

        QVERIFY(waitUntil([&] { return env.snackText() == QStringLiteral("آگهی با موفقیت حذف شد."); }));
        QVERIFY(waitUntil([&] { return !sheet || !sheet->property("opened").toBool(); }));
        // Counted at the end, so the second tap on the row must not have led to another request
        // either.
        QCOMPARE(env.service->requestsTo(path).size(), 1);
        // The posts count follows the deletion.
        QCOMPARE(textOf(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statValue")), QStringLiteral("3"));
    }

    void refusedDeletionPutsTheCardBack()
    {
        NetworkEnv env;
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        // Row 1 of four is neither first nor last, so a card put back at either end would be
        // noticed.
        QObject *sheet = env.openSheet(page, 1);
        QVERIFY(sheet);
        const qint64 id = sheet->property("adId").toLongLong();
        // The refusal sits in the body, under HTTP status 200: "succeed" is false and the inner
        // status is 422. The HTTP status alone must not be taken for success.
        env.service->script(kPost, QStringLiteral("frontend/ads/softDestroy/") + QString::number(id),
                            answer(200, R"({"succeed":false,"status":422,"message":"آگهی در حال بررسی است."})"));
        QVERIFY(tap(findItem(sheet, QStringLiteral("manageAdDelete"))));
        QObject *dialog = env.opened(QStringLiteral("deleteAdDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(velmora::testing::findNamed(dialog, QStringLiteral("deleteAdConfirm")), "clicked");
        QVERIFY(waitUntil([&] { return env.snackText() == QStringLiteral("Exception: آگهی در حال بررسی است."); }));
        QVERIFY(sheet->property("opened").toBool());
        // The card leaves the list when the deletion is confirmed, so its return is awaited.
        QVERIFY(waitUntil([&] { return env.cards(page, QStringLiteral("myAdsTab")).size() == 4; }));
        const auto cards = env.cards(page, QStringLiteral("myAdsTab"));
        QCOMPARE(cards.size(), 4);
        // The ad must be back in its old row, not just somewhere in the list.
        QCOMPARE(cards.at(1)->property("adId").toLongLong(), id);
    }

    void deletingTheOnlyAdShowsTheEmptyText()
    {
        NetworkEnv env;
        // The answer contradicts itself by design of the test: one ad but a total of 0, so the
        // posts count has to come from the list. The name holds only blanks, which must count as
        // no title.
        env.service->script(QStringLiteral("GET"), kAdsIndex, answer(200, R"({"data":[{"id":1090,"name":"  ","price":["12"],"status":1,"verified":1}],"pagination":{"current_page":1,"last_page":1,"per_page":15,"total":0}})"));
        env.service->script(kPost, QStringLiteral("frontend/ads/softDestroy/1090"),
                            answer(200, R"({"succeed":true,"status":200,"data":{"id":1090}})"));
        QQuickItem *page = env.open(1);
        QVERIFY(env.loaded(page));
        QObject *sheet = env.openSheet(page, 0);
        QVERIFY(sheet);
        QCOMPARE(textOf(sheet, QStringLiteral("manageAdSheetSummary")), QStringLiteral("بدون عنوان"));
        // One ad in the list wins over the total of 0 in the answer.
        QCOMPARE(textOf(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statValue")), QStringLiteral("1"));
        QVERIFY(tap(findItem(sheet, QStringLiteral("manageAdDelete"))));
        QObject *dialog = env.opened(QStringLiteral("deleteAdDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(velmora::testing::findNamed(dialog, QStringLiteral("deleteAdConfirm")), "clicked");
        QVERIFY(waitUntil([&] { return env.snackText() == QStringLiteral("آگهی با موفقیت حذف شد."); }));
        // The empty text must appear after the last card goes, without another load being asked
        // for here.
        QVERIFY(waitUntil([&] { return shown(page, QStringLiteral("myAdsTabEmpty")); }));
        // With a total of 0 the count follows the list.
        QCOMPARE(textOf(findItem(page, QStringLiteral("postsStat")), QStringLiteral("statValue")), QStringLiteral("0"));
    }
};

// The class is defined in this source file, so its generated meta-object code has to be included
// below for the slots to be found and run.
QTEST_MAIN(TestNetworkPage)
#include "tst_network_page.moc"
