// The ad detail page in a QML engine against the fake service: a list row opens it for its
// id; loading, error and empty states; like and save show the service's answer and a failure
// shows its message; the chat start sends a user without a session to "/login"; the gallery
// counts, advances and clamps its index, and advances only while the page is shown.
#include "ads_view_env.h"
#include "support/page_stack_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>

using namespace adstest;
using velmora::testing::tap;
using velmora::testing::waitUntilSteady;
using velmora::testing::runningAnimations;
using velmora::testing::waitUntil;

namespace {

QQuickItem *openDetail(ViewEnv &env, qint64 id)
{
    QQuickItem *page = env.push(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), id}});
    QObject *controller = controllerOf(page);
    waitUntil([&] { return !controller->property("isLoadingDetails").toBool(); });
    waitUntil([&] { return !env.stack->property("busy").toBool(); });
    return page;
}

void popPage(ViewEnv &env)
{
    QQmlComponent component(env.view->engine());
    component.setData("import QtQml\nimport Velmora.Navigation\nQtObject { function pop() { Navigator.pop() } }", QUrl());
    std::unique_ptr<QObject> popper(component.create());
    QVERIFY2(popper, qPrintable(component.errorString()));
    QMetaObject::invokeMethod(popper.get(), "pop");
}

QString snackText(ViewEnv &env)
{
    QVariant text;
    QMetaObject::invokeMethod(env.helper(), "snackText", Q_RETURN_ARG(QVariant, text));
    return text.toString();
}

// A finger drawn across the window from `from` by `delta`, in small steps, once the window
// is still: a press on a list that still moves stops it where it is instead of pulling it.
void drag(ViewEnv &env, QPointF from, QPointF delta)
{
    QQuickWindow *window = env.view.get();
    QVERIFY(waitUntilSteady(window));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    const int steps = 15;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, (from + delta * (double(i) / steps)).toPoint(), 16);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (from + delta).toPoint(), 16);
}

// Whether an item was ever shown since the probe was made.
class ShownProbe : public QObject
{
    Q_OBJECT
public:
    explicit ShownProbe(QQuickItem *item) : m_item(item)
    {
        connect(item, &QQuickItem::visibleChanged, this, &ShownProbe::check);
    }
    bool seen = false;
public slots:
    void check()
    {
        if (m_item->isVisible())
            seen = true;
    }
private:
    QQuickItem *m_item;
};

}  // namespace

class TestAdDetailViews : public QObject
{
    Q_OBJECT

private slots:
    void aListRowOpensTheDetailPageForItsId()
    {
        ViewEnv env;
        QQuickItem *list = env.push(QStringLiteral("AdsPage"));
        QObject *listController = controllerOf(list);
        QVERIFY(waitUntil([&] { return listController->property("count").toInt() > 0; }));
        QVERIFY(waitUntil([&] { return !visibleItems(list, QStringLiteral("adListItem")).isEmpty(); }));
        const auto rows = visibleItems(list, QStringLiteral("adListItem"));
        QVERIFY(!rows.isEmpty());
        const qint64 id = rows.first()->property("ad").toMap().value(QStringLiteral("id")).toLongLong();
        QVERIFY(tap(findItem(rows.first(), QStringLiteral("adListItemKey"))));
        QVERIFY(waitUntil([&] { return env.currentPage() && env.currentPage()->objectName() == QLatin1String("adDetailPage"); }));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), id);
        QObject *controller = controllerOf(env.currentPage());
        QVERIFY(waitUntil([&] { return !controller->property("selectedAd").isNull()
                                       && controller->property("selectedAd").toMap().value(QStringLiteral("id")).toLongLong() == id; }));
    }

    // The service's ids run past 32 bits: the page asks for the ad it was opened for, not a
    // number cut to fit.
    void anAdIdPastThirtyTwoBits()
    {
        ViewEnv env;
        const qint64 id = 5000000001LL;
        const QString show = QStringLiteral("frontend/ads/show/%1").arg(id);
        env.service->script(QStringLiteral("GET"), show,
                            answer(200, QStringLiteral(R"({"succeed":true,"data":{"id":%1,"name":"دور"}})").arg(id).toUtf8()));
        QQuickItem *page = openDetail(env, id);
        QCOMPARE(page->property("adId").toLongLong(), id);
        QCOMPARE(env.service->requestsTo(show).size(), 1);
        QObject *controller = controllerOf(page);
        QCOMPARE(controller->property("selectedAd").toMap().value(QStringLiteral("id")).toLongLong(), id);
    }

    void loadingErrorAndEmptyStates()
    {
        ViewEnv env;
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/77"),
                            answer(200, R"({"succeed":false,"message":"آگهی مورد نظر یافت نشد."})", 150));
        QQuickItem *page = env.push(QStringLiteral("AdDetailPage"), {{QStringLiteral("adId"), 77}});
        QVERIFY(findItem(page, QStringLiteral("adDetailLoading"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adDetailCallButton"))->isEnabled());
        QVERIFY(waitUntil([&] { return findItem(page, QStringLiteral("adDetailError"))->isVisible(); }));
        QCOMPARE(findItem(page, QStringLiteral("adDetailError"))->property("text").toString(),
                 QStringLiteral("خطا در بارگذاری: آگهی مورد نظر یافت نشد."));
        QVERIFY(!findItem(page, QStringLiteral("adDetailList"))->isVisible());

        // An answer without "data" is an empty ad: no title, a price row with nothing beside
        // its icon, the call button reading "ثبت نشده".
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/78"), answer(200, R"({"succeed":true})"));
        QQuickItem *empty = openDetail(env, 78);
        QVERIFY(findItem(empty, QStringLiteral("adDetailList"))->isVisible());
        QCOMPARE(findItem(empty, QStringLiteral("adDetailCallButton"))->property("label").toString(),
                 QStringLiteral("ثبت نشده"));
        QVERIFY(findItem(empty, QStringLiteral("adDetailCallButton"))->isEnabled());
        QVERIFY(!findItem(empty, QStringLiteral("adDetailAttributesSection"))->isVisible());
        QVERIFY(findItem(empty, QStringLiteral("adDetailGalleryEmpty"))->isVisible());
    }

    // A failed load offers the retry its message asks for: the button, reached by Tab (its
    // focus shown) and pressed by Enter or by a tap, loads the ad again.
    void aFailedLoadOffersItsRetry_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("tap") << false;
        QTest::newRow("keyboard") << true;
    }

    void aFailedLoadOffersItsRetry()
    {
        QFETCH(bool, byKeyboard);
        ViewEnv env;
        const QString show = QStringLiteral("frontend/ads/show/1065");
        env.service->script(QStringLiteral("GET"), show, answer(500, R"({"message":"خطای سرور؛ دوباره تلاش کنید."})"), 1);
        QQuickItem *page = openDetail(env, 1065);
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return findItem(page, QStringLiteral("adDetailError"))->isVisible(); }));
        QQuickItem *retry = findItem(page, QStringLiteral("adDetailRetry"));
        QVERIFY(retry);
        QVERIFY(retry->isVisible() && retry->isEnabled());
        QCOMPARE(env.service->requestsTo(show).size(), 1);

        if (byKeyboard) {
            env.view->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(env.view.get()));
            for (int i = 0; i < 20 && !retry->hasActiveFocus(); ++i)
                QTest::keyClick(env.view.get(), Qt::Key_Tab);
            QVERIFY(retry->hasActiveFocus());
            QVERIFY(retry->property("visualFocus").toBool());
            QTest::keyClick(env.view.get(), Qt::Key_Return);
        } else {
            QVERIFY(tap(retry));
        }
        QVERIFY(waitUntil([&] { return findItem(page, QStringLiteral("adDetailList"))->isVisible(); }));
        QCOMPARE(env.service->requestsTo(show).size(), 2);
        QCOMPARE(controller->property("selectedAd").toMap().value(QStringLiteral("id")).toLongLong(), 1065);
        QVERIFY(!findItem(page, QStringLiteral("adDetailErrorView"))->isVisible());
    }

    void likeShowsTheServicesAnswer()
    {
        ViewEnv env(QSize(480, 1400));  // the action icons in sight below the square gallery
        env.service->state(QStringLiteral("auth_tokens"))["tok-1"] = "9121234567";
        QQuickItem *page = openDetail(env, 1001);
        QQuickItem *like = findItem(page, QStringLiteral("adDetailLike"));
        QCOMPARE(like->property("active").toBool(), false);
        QVERIFY(tap(like));
        QVERIFY(waitUntil([&] { return like->property("active").toBool(); }));
        QQuickItem *save = findItem(page, QStringLiteral("adDetailBookmark"));
        QVERIFY(tap(save));
        QVERIFY(waitUntil([&] { return save->property("active").toBool(); }));
        QVERIFY(tap(like));
        QVERIFY(waitUntil([&] { return !like->property("active").toBool(); }));
        QCOMPARE(env.service->requestsTo(QStringLiteral("frontend/ads/like/1001")).size(), 2);
    }

    void aFailedLikeKeepsTheIconAndShowsTheMessage()
    {
        ViewEnv env(QSize(480, 1400));  // the stored token is no session of the fake service
        QQuickItem *page = openDetail(env, 1001);
        QQuickItem *like = findItem(page, QStringLiteral("adDetailLike"));
        QVERIFY(tap(like));
        QVERIFY(waitUntil([&] { return snackText(env) != QString(); }));
        QCOMPARE(snackText(env), QStringLiteral("برای این کار ابتدا وارد حساب کاربری خود شوید."));
        QCOMPARE(like->property("active").toBool(), false);
        QCOMPARE(like->property("busy").toBool(), false);
    }

    void aChatWithoutSessionOpensSignIn()
    {
        ViewEnv env;
        velmora::testing::FakePreferences prefs(env.messenger.get());
        QQuickItem *page = openDetail(env, 1001);
        env.secure->values.clear();
        const int depth = env.depth();
        QQuickItem *chat = findItem(page, QStringLiteral("adDetailChatButton"));
        QVERIFY(chat->isEnabled());
        QVERIFY(tap(chat));
        QVERIFY(waitUntil([&] { return env.depth() > depth; }));
        QCOMPARE(snackText(env), QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید."));
        QVERIFY(env.currentPage() != page);
        QVERIFY(waitUntil([&] { return chat->isEnabled(); }));  // enabled again underneath
    }

    // The chat search answers while the page is on its way out: no thread, first-message
    // sheet, sign-in page or snack bar opens over the page beneath.
    void aChatAnsweredDuringThePopOpensNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("threads");
        QTest::newRow("a chat found") << 200
            << QByteArray(R"({"succeed":true,"data":{"items":[{"id":77,"format":"message","supportable":{"type":"ad","id":1065}}],)"
                          R"("pagination":{"current_page":1,"last_page":1}}})");
        QTest::newRow("none found: the first message") << 200
            << QByteArray(R"({"succeed":true,"data":{"items":[],"pagination":{"current_page":1,"last_page":1}}})");
        QTest::newRow("the session refused: sign-in") << 401 << QByteArray(R"({"message":"Unauthenticated."})");
    }

    void aChatAnsweredDuringThePopOpensNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, threads);
        ViewEnv env;
        velmora::testing::FakePreferences prefs(env.messenger.get());
        fake::ScriptedAnswer held = answer(status, threads);
        held.held = true;
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/supports/index"), held, 1);
        QQuickItem *page = openDetail(env, 1065);
        velmora::testing::holdExitTransitions(env.view->engine());
        QMetaObject::invokeMethod(page, "handleChatTap");
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));

        popPage(env);
        QPointer<QQuickItem> leaving(page);
        QVERIFY(leaving);  // still on its way out
        QObject *starter = qvariant_cast<QObject *>(page->property("chatStarter"));
        QVERIFY(starter->property("isChatBusy").toBool());
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return !starter->property("isChatBusy").toBool(); }));
        QVERIFY(leaving);
        QCOMPARE(env.depth(), 1);
        QCOMPARE(env.currentPage()->objectName(), QStringLiteral("bottomPage"));
        QVERIFY(visibleItems(env.view->contentItem(), QStringLiteral("firstMessageSheet")).isEmpty());
        QCOMPARE(snackText(env), QString());
    }

    // Without a session the report sheet steps aside for the sign-in page and comes back,
    // reason still chosen; with one, it closes and the confirmation shows over the page.
    void reportSheetSignInAndSuccess()
    {
        ViewEnv env;
        velmora::testing::FakePreferences prefs(env.messenger.get());
        QQuickItem *page = openDetail(env, 1065);
        env.secure->values.clear();
        QVariant opened;
        QMetaObject::invokeMethod(page, "openReportSheet", Q_RETURN_ARG(QVariant, opened));
        QObject *sheet = qvariant_cast<QObject *>(opened);
        QVERIFY(waitUntil([&] { return sheet->property("opened").toBool(); }));
        QObject *report = qvariant_cast<QObject *>(sheet->property("controller"));
        report->setProperty("selectedReason", QStringLiteral("سایر"));
        const int depth = env.depth();
        QMetaObject::invokeMethod(report, "submitReport", Q_ARG(qint64, 1065), Q_ARG(QString, QStringLiteral("t")));
        QVERIFY(waitUntil([&] { return env.depth() == depth + 1; }));
        QCOMPARE(snackText(env), QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید."));
        QVERIFY(waitUntil([&] { return !sheet->property("visible").toBool(); }));

        env.secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-1"));
        popPage(env);
        QVERIFY(waitUntil([&] { return sheet->property("opened").toBool(); }));
        QCOMPARE(report->property("selectedReason").toString(), QStringLiteral("سایر"));
        QMetaObject::invokeMethod(report, "submitReport", Q_ARG(qint64, 1065), Q_ARG(QString, QStringLiteral("t")));
        const bool confirmed = waitUntil([&] { return snackText(env).startsWith(QStringLiteral("گزارش شما با موفقیت ثبت شد")); });
        QVERIFY2(confirmed, qPrintable(snackText(env) + QStringLiteral(" / stores: ")
                                       + QString::number(env.service->requestsTo(QStringLiteral("frontend/supports/store")).size())));
        QCOMPARE(env.service->requestsTo(QStringLiteral("frontend/supports/store")).size(), 1);
    }

    void theFollowButtonOpensTheOwnersProfile()
    {
        ViewEnv env;
        QQuickItem *page = openDetail(env, 1001);
        const int depth = env.depth();
        QVERIFY(tap(findItem(page, QStringLiteral("adDetailFollowButton"))));
        QVERIFY(waitUntil([&] { return env.depth() == depth + 1; }));
    }

    // A page pushed on top hides the detail page; coming back shows the page as the user
    // left it, at the same scroll place (nothing in the list collapses while hidden).
    void returningFromAPageOnTopKeepsThePlace_data()
    {
        QTest::addColumn<int>("scrolled");
        QTest::newRow("at the top") << 0;
        QTest::newRow("scrolled down") << 400;
    }

    void returningFromAPageOnTopKeepsThePlace()
    {
        QFETCH(int, scrolled);
        ViewEnv env;
        QQuickItem *page = openDetail(env, 1065);
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));
        QQuickItem *list = findItem(page, QStringLiteral("adDetailList"));
        list->setProperty("contentY", list->property("originY").toReal() + scrolled);
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QQuickItem *card = findItem(page, QStringLiteral("adDetailHeaderInfoCard"));
        const QPointF before = card->mapToScene(QPointF(0, 0));
        const qreal contentHeight = list->property("contentHeight").toReal();

        const int depth = env.depth();
        QVERIFY(tap(findItem(page, QStringLiteral("adDetailFollowButton"))));
        QVERIFY(waitUntil([&] { return env.depth() == depth + 1 && !env.stack->property("busy").toBool(); }));
        popPage(env);
        QVERIFY(waitUntil([&] { return env.depth() == depth && !env.stack->property("busy").toBool(); }));
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QCOMPARE(list->property("contentHeight").toReal(), contentHeight);
        QCOMPARE(card->mapToScene(QPointF(0, 0)), before);
    }

    // At rest the page runs nothing but the gallery's advance, and that only while the page
    // is shown and has more than one picture: a page on top stops it, coming back resumes it.
    void timeRunsOnlyWhileShown()
    {
        ViewEnv env;
        QQuickItem *single = openDetail(env, 1013);  // one picture
        QVERIFY(waitUntil([&] { return !controllerOf(single)->property("isLoading").toBool(); }));
        QVERIFY2(waitUntil([&] { return runningAnimations(single).isEmpty(); }),
                 qPrintable(runningAnimations(single).join(u'\n')));
        popPage(env);
        QVERIFY(waitUntil([&] { return !env.stack->property("busy").toBool(); }));

        QQuickItem *page = openDetail(env, 1065);  // three pictures
        QVERIFY(waitUntil([&] { return !controllerOf(page)->property("isLoading").toBool(); }));
        const QStringList advancing{QStringLiteral("QQmlTimer 'adDetailGalleryTimer' in 'adDetailGallery'")};
        QVERIFY2(waitUntil([&] { return runningAnimations(page) == advancing; }),
                 qPrintable(runningAnimations(page).join(u'\n')));

        const int depth = env.depth();
        QVERIFY(tap(findItem(page, QStringLiteral("adDetailFollowButton"))));
        QVERIFY(waitUntil([&] { return env.depth() == depth + 1 && !env.stack->property("busy").toBool(); }));
        QVERIFY2(waitUntil([&] { return runningAnimations(page).isEmpty(); }),
                 qPrintable(runningAnimations(page).join(u'\n')));
        popPage(env);
        QVERIFY(waitUntil([&] { return env.depth() == depth && !env.stack->property("busy").toBool(); }));
        QVERIFY2(waitUntil([&] { return runningAnimations(page) == advancing; }),
                 qPrintable(runningAnimations(page).join(u'\n')));
    }

    void galleryCountsAdvancesAndClamps()
    {
        ViewEnv env;
        QQuickItem *page = openDetail(env, 1065);  // three pictures
        QQuickItem *gallery = findItem(page, QStringLiteral("adDetailGallery"));
        QQuickItem *counter = findItem(gallery, QStringLiteral("adDetailGalleryCounterText"));
        QCOMPARE(counter->property("text").toString(), QStringLiteral("1 / 3"));
        gallery->setProperty("autoAdvanceInterval", 100);
        QVERIFY(waitUntil([&] { return gallery->property("index").toInt() == 2; }));
        QVERIFY(waitUntil([&] { return gallery->property("index").toInt() == 0; }));  // after the last, the first

        gallery->setProperty("autoAdvanceInterval", 100000);
        QMetaObject::invokeMethod(gallery, "showPage", Q_ARG(QVariant, 2), Q_ARG(QVariant, 0));
        QCOMPARE(gallery->property("index").toInt(), 2);
        // A new ad whose pictures no longer hold the one shown starts again at the first;
        // one that still holds it keeps it.
        QQuickItem *pager = findItem(gallery, QStringLiteral("adDetailGalleryPager"));
        QVariantMap ad = gallery->property("ad").toMap();
        QVariantList pictures = ad.value(QStringLiteral("gallery")).toList();
        ad.insert(QStringLiteral("gallery"), pictures.mid(0, 2));
        gallery->setProperty("ad", ad);
        QCOMPARE(gallery->property("index").toInt(), 0);
        QCOMPARE(counter->property("text").toString(), QStringLiteral("1 / 2"));
        QVERIFY(waitUntil([&] { return pager->property("currentIndex").toInt() == 0; }));

        QMetaObject::invokeMethod(gallery, "showPage", Q_ARG(QVariant, 1), Q_ARG(QVariant, 0));
        QVERIFY(waitUntil([&] { return pager->property("currentIndex").toInt() == 1; }));
        gallery->setProperty("ad", QVariantMap(ad));
        QCOMPARE(gallery->property("index").toInt(), 1);
        QCOMPARE(counter->property("text").toString(), QStringLiteral("2 / 2"));
    }

    // The gallery keeps its pages while the page lives: once every picture has been shown,
    // stepping on through the pictures fetches none of them again.
    void galleryFetchesEachPictureOnce()
    {
        ViewEnv env;
        QQuickItem *page = openDetail(env, 1001);  // four pictures
        QQuickItem *gallery = findItem(page, QStringLiteral("adDetailGallery"));
        QCOMPARE(gallery->property("count").toInt(), 4);
        const auto pictureRequests = [&] {
            int count = 0;
            for (const fake::RecordedRequest &request : env.service->requests())
                count += request.path.startsWith(QLatin1String("/img/ad-1001")) ? 1 : 0;
            return count;
        };
        // Round the gallery once, each picture in view until it is in.
        for (int index : {1, 2, 3, 0}) {
            QMetaObject::invokeMethod(gallery, "showPage", Q_ARG(QVariant, index), Q_ARG(QVariant, 0));
            QVERIFY(velmora::testing::waitForPolish(env.view.get()));
            QVERIFY(velmora::testing::waitForPictures(env.view.get()));
        }
        const int fetched = pictureRequests();
        // Each step (300 ms) ends before the next begins.
        gallery->setProperty("autoAdvanceInterval", 400);
        for (int round = 0; round < 2; ++round) {
            for (int index : {1, 2, 3, 0})
                QVERIFY(waitUntil([&] { return gallery->property("index").toInt() == index; }));
        }
        gallery->setProperty("autoAdvanceInterval", 100000);
        QVERIFY(waitUntil([&] { return !gallery->property("sliding").toBool(); }));
        QVERIFY(velmora::testing::waitForPictures(env.view.get()));
        QCOMPARE(pictureRequests(), fetched);
    }

    // The bottom bar blurs the list beneath it. A step of the gallery changes nothing there
    // while the gallery lies clear of the bar, so the blur keeps what it shows; where the
    // gallery reaches under the bar (a short window) it follows the gallery. At rest it
    // follows the list.
    void bottomBarBlurFollowsOnlyWhatLiesBeneath_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("frozenWhileSliding");
        QTest::newRow("gallery clear of the bar") << 860 << true;
        QTest::newRow("gallery under the bar") << 560 << false;
    }

    void bottomBarBlurFollowsOnlyWhatLiesBeneath()
    {
        QFETCH(int, windowHeight);
        QFETCH(bool, frozenWhileSliding);
        ViewEnv env(QSize(480, windowHeight));
        QQuickItem *page = openDetail(env, 1001);  // four pictures
        QQuickItem *gallery = findItem(page, QStringLiteral("adDetailGallery"));
        QQuickItem *bar = findItem(page, QStringLiteral("adDetailBottomBar"));
        gallery->setProperty("autoAdvanceInterval", 100000);
        QVERIFY(waitUntilSteady(env.view.get()));
        QVERIFY(!gallery->property("sliding").toBool());
        QVERIFY(!bar->property("blurFrozen").toBool());

        QMetaObject::invokeMethod(gallery, "showPage", Q_ARG(QVariant, 1), Q_ARG(QVariant, 300));
        QVERIFY(gallery->property("sliding").toBool());
        QCOMPARE(bar->property("blurFrozen").toBool(), frozenWhileSliding);
        QVERIFY(waitUntil([&] { return !gallery->property("sliding").toBool(); }));
        QVERIFY(!bar->property("blurFrozen").toBool());
    }

    // Pulling the list down past the threshold loads the ad again: the whole content gives
    // way to the spinner until it is back, and the owner's other ads start from page 1. A
    // short pull springs back and loads nothing.
    void pullToRefreshReloadsTheAd_data()
    {
        QTest::addColumn<int>("pull");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("a long pull reloads") << 320 << true;
        QTest::newRow("a short pull does not") << 40 << false;
    }

    void pullToRefreshReloadsTheAd()
    {
        QFETCH(int, pull);
        QFETCH(bool, reloads);
        ViewEnv env;
        QQuickItem *page = openDetail(env, 1065);
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));
        const QString show = QStringLiteral("frontend/ads/show/1065");
        const auto shows = env.service->requestsTo(show).size();
        const auto lists = env.indexRequests().size();
        QQuickItem *list = findItem(page, QStringLiteral("adDetailList"));
        ShownProbe spinner(findItem(page, QStringLiteral("adDetailLoading")));
        // The pull starts from the top of a list at rest.
        QVERIFY(waitUntil([&] {
            return !list->property("moving").toBool()
                && list->property("contentY").toReal() == list->property("originY").toReal();
        }));

        drag(env, list->mapToScene(QPointF(list->width() / 2, 120)), QPointF(0, pull));

        if (reloads) {
            QVERIFY(waitUntil([&] { return env.service->requestsTo(show).size() == shows + 1; }));
            QVERIFY(waitUntil([&] { return list->isVisible() && !controller->property("isLoadingDetails").toBool(); }));
            QVERIFY(spinner.seen);
            QCOMPARE(controller->property("selectedAd").toMap().value(QStringLiteral("id")).toLongLong(), 1065);
            QVERIFY(waitUntil([&] { return env.indexRequests().size() > lists; }));
            QCOMPARE(env.lastIndexParam(QStringLiteral("page")), QStringLiteral("1"));
            QCOMPARE(env.lastIndexParam(QStringLiteral("user_id")), QStringLiteral("205"));
        } else {
            QVERIFY(waitUntil([&] { return list->property("contentY").toReal() == list->property("originY").toReal(); }));
            velmora::testing::allowStrayEffects();
            QCOMPARE(env.service->requestsTo(show).size(), shows);
            QVERIFY(!spinner.seen);
        }
        QVERIFY(waitUntil([&] { return list->property("contentY").toReal() == list->property("originY").toReal(); }));
    }

    // The ad shows from its top even when the part above the owner's other ads grows after
    // the rows were laid out (a picture or a section that is laid out late on a busy
    // machine): the rows below do not keep their place at the cost of the ad's top. Once the
    // user has scrolled, the rows they look at keep theirs.
    void growingAdKeepsItsTopInView()
    {
        ViewEnv env;
        QQuickItem *page = openDetail(env, 1065);
        QObject *controller = controllerOf(page);
        QQuickItem *list = findItem(page, QStringLiteral("adDetailList"));
        QVERIFY(waitUntil([&] {
            return !controller->property("isLoading").toBool() && list->property("count").toInt() > 0;
        }));
        const auto fromTop = [&] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
        QVERIFY(waitUntil([&] { return !list->property("moving").toBool() && fromTop() == 0; }));
        QQuickItem *gallery = findItem(page, QStringLiteral("adDetailGallery"));
        const qreal origin = list->property("originY").toReal();

        gallery->setHeight(gallery->height() + 500);
        QVERIFY(waitUntil([&] { return list->property("originY").toReal() != origin; }));
        QCOMPARE(fromTop(), 0.0);

        list->setProperty("contentY", list->property("contentY").toReal() + 300);
        const qreal scrolled = fromTop();
        gallery->setHeight(gallery->height() + 200);
        QVERIFY(waitUntil([&] { return fromTop() != scrolled; }));
        QCOMPARE(fromTop(), scrolled + 200);
    }

    // The contact sheet's buttons: call and SMS go to the link opener as tel: and sms:
    // addresses of the stored number (the SMS with the greeting naming the ad), copy puts the
    // number on the clipboard; a refusing opener shows its message and the sheet stays.
    void contactSheetButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("launched");  // decoded; "" when nothing opens
        QTest::addColumn<QString>("snack");
        const QString sms = QStringLiteral("sms:09171112233?body=سلام. بابت آگهی «لیفتراک ۳ تن دیزلی» پیام می\u200cدم.");
        QTest::newRow("call") << QStringLiteral("contactSheetCall") << false << QStringLiteral("tel:09171112233") << QString();
        QTest::newRow("sms") << QStringLiteral("contactSheetSms") << false << sms << QString();
        QTest::newRow("copy") << QStringLiteral("contactSheetCopy") << false << QString() << QStringLiteral("شماره کپی شد");
        QTest::newRow("call refused") << QStringLiteral("contactSheetCall") << true << QString()
                                      << QStringLiteral("امکان برقراری تماس وجود ندارد.");
        QTest::newRow("sms refused") << QStringLiteral("contactSheetSms") << true << QString()
                                     << QStringLiteral("امکان ارسال پیامک وجود ندارد.");
    }

    void contactSheetButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, refuse);
        QFETCH(QString, launched);
        QFETCH(QString, snack);
        ViewEnv env(QSize(480, 1000));
        velmora::testing::FakeLinkOpener opener(env.messenger.get());
        opener.refuse = refuse;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QQuickItem *page = openDetail(env, 1065);  // owner 205, "09171112233"

        QVERIFY(tap(findItem(page, QStringLiteral("adDetailCallButton"))));
        QObject *sheet = nullptr;
        QVERIFY(waitUntil([&] {
            sheet = velmora::testing::findNamed(env.root->window()->contentItem(), QStringLiteral("contactSheet"));
            return sheet && sheet->property("opened").toBool();
        }));
        QQuickItem *target = findItem(sheet, button);
        QVERIFY(target && target->isVisible());
        QVERIFY(tap(target));

        if (!launched.isEmpty()) {
            QVERIFY(waitUntil([&] { return !opener.launched.isEmpty(); }));
            QCOMPARE(opener.launched.size(), 1);
            // Sent encoded (plain ASCII), it reads back as the stored number and the greeting.
            const QString sent = opener.launched.first();
            QVERIFY2(QString::fromLatin1(sent.toLatin1()) == sent && !sent.contains(u' '), qPrintable(sent));
            QCOMPARE(QUrl::fromPercentEncoding(sent.toUtf8()), launched);
            velmora::testing::allowStrayEffects();
            QCOMPARE(snackText(env), QString());
        }
        if (!snack.isEmpty()) {
            QVERIFY(waitUntil([&] { return snackText(env) == snack; }));
            QVERIFY(opener.launched.isEmpty());
        }
        const bool copies = button == QLatin1String("contactSheetCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), copies ? QStringLiteral("09171112233") : QStringLiteral("before"));
        QVERIFY(sheet->property("opened").toBool());  // the sheet stays open
    }

    void attributeLinksOpenOnlyWebAddresses()
    {
        ViewEnv env;
        velmora::testing::FakeLinkOpener opener(env.messenger.get());
        QQuickItem *page = openDetail(env, 1051);  // "www.barbari-setareh.com"
        QObject *actions = qvariant_cast<QObject *>(page->property("actions"));
        QMetaObject::invokeMethod(actions, "openAttributeLink", Q_ARG(QString, QStringLiteral("www.barbari-setareh.com")));
        QVERIFY(waitUntil([&] { return !opener.launched.isEmpty(); }));
        QCOMPARE(opener.launched.last(), QStringLiteral("https://www.barbari-setareh.com"));

        QMetaObject::invokeMethod(actions, "openAttributeLink", Q_ARG(QString, QStringLiteral("javascript:x.com")));
        QVERIFY(waitUntil([&] { return snackText(env) == QStringLiteral("امکان باز کردن لینک وجود ندارد."); }));
        QCOMPARE(opener.launched.size(), 1);
    }
};

QTEST_MAIN(TestAdDetailViews)
#include "tst_ad_detail_views.moc"
