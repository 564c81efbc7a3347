// The ad detail page in a QML engine against the fake service: a list row opens it for its
// id; loading, error and empty states; like and save show the service's answer and a failure
// shows its message; the chat start sends a user without a session to "/login"; the gallery
// counts, advances and clamps its index.
#include "ads_view_env.h"

#include <QSignalSpy>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

void tap(ViewEnv &env, QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(env.view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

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
        QVERIFY(waitUntil([&] { return !env.stack->property("busy").toBool(); }));
        QTest::qWait(200);
        const auto rows = visibleItems(list, QStringLiteral("adListItem"));
        QVERIFY(!rows.isEmpty());
        const qint64 id = rows.first()->property("ad").toMap().value(QStringLiteral("id")).toLongLong();
        tap(env, findItem(rows.first(), QStringLiteral("adListItemTap")));
        QVERIFY(waitUntil([&] { return env.currentPage() && env.currentPage()->objectName() == QLatin1String("adDetailPage"); }));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), id);
        QObject *controller = controllerOf(env.currentPage());
        QVERIFY(waitUntil([&] { return !controller->property("selectedAd").isNull()
                                       && controller->property("selectedAd").toMap().value(QStringLiteral("id")).toLongLong() == id; }));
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

    void likeShowsTheServicesAnswer()
    {
        ViewEnv env(QSize(480, 1400));  // the action icons in sight below the square gallery
        env.service->state(QStringLiteral("auth_tokens"))["tok-1"] = "9121234567";
        QQuickItem *page = openDetail(env, 1001);
        QQuickItem *like = findItem(page, QStringLiteral("adDetailLike"));
        QCOMPARE(like->property("active").toBool(), false);
        tap(env, like);
        QVERIFY(waitUntil([&] { return like->property("active").toBool(); }));
        QQuickItem *save = findItem(page, QStringLiteral("adDetailBookmark"));
        tap(env, save);
        QVERIFY(waitUntil([&] { return save->property("active").toBool(); }));
        tap(env, like);
        QVERIFY(waitUntil([&] { return !like->property("active").toBool(); }));
        QCOMPARE(env.service->requestsTo(QStringLiteral("frontend/ads/like/1001")).size(), 2);
    }

    void aFailedLikeKeepsTheIconAndShowsTheMessage()
    {
        ViewEnv env(QSize(480, 1400));  // the stored token is no session of the fake service
        QQuickItem *page = openDetail(env, 1001);
        QQuickItem *like = findItem(page, QStringLiteral("adDetailLike"));
        tap(env, like);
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
        tap(env, chat);
        QVERIFY(waitUntil([&] { return env.depth() > depth; }));
        QCOMPARE(snackText(env), QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید."));
        QVERIFY(env.currentPage() != page);
        QVERIFY(waitUntil([&] { return chat->isEnabled(); }));  // enabled again underneath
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
        tap(env, findItem(page, QStringLiteral("adDetailFollowButton")));
        QVERIFY(waitUntil([&] { return env.depth() == depth + 1; }));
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
        // A new ad with fewer pictures keeps the index within them.
        QVariantMap ad = gallery->property("ad").toMap();
        QVariantList pictures = ad.value(QStringLiteral("gallery")).toList();
        ad.insert(QStringLiteral("gallery"), pictures.mid(0, 2));
        gallery->setProperty("ad", ad);
        QCOMPARE(gallery->property("index").toInt(), 1);
        QCOMPARE(counter->property("text").toString(), QStringLiteral("2 / 2"));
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
