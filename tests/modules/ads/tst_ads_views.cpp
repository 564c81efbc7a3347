// The ads page in a QML engine on the root stack, against the fake service: rows and endless
// paging, the loading, empty and error states, the scroll-to-top button, the app bar's
// search field and city chip, the search dialog's answers, and a row opening its ad.
#include "ads_view_env.h"

#include <QSignalSpy>
#include <QTest>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

const QString kPlaceholder = QStringLiteral("جستجو در آگهی‌ها.");
const QString kUnchanged = QStringLiteral("<unchanged>");

void tap(QQuickView *view, QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
}

QQuickItem *openAdsPage(ViewEnv &env)
{
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    if (!page)
        return nullptr;
    QObject *controller = controllerOf(page);
    if (!waitUntil([&] { return controller->property("count").toInt() == 15
                                && !controller->property("isLoading").toBool(); }))
        return nullptr;
    // The list builds its rows on a later frame than the model fills.
    if (!waitUntil([&] { return !visibleItems(page, QStringLiteral("adListItem")).isEmpty(); }))
        return nullptr;
    // The page has slid in: taps land where the items are.
    QQuickItem *stack = env.stack;
    if (!waitUntil([&] { return !stack->property("busy").toBool(); }))
        return nullptr;
    return page;
}

bool waitQuery(QObject *controller, const QString &query)
{
    return waitUntil([&] { return controller->property("query").toString() == query
                                  && !controller->property("isLoading").toBool(); });
}

}  // namespace

class TestAdsViews : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndEndlessPaging()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QVERIFY(list->isVisible());
        QVERIFY(!visibleItems(page, QStringLiteral("adListItem")).isEmpty());
        QVERIFY(findItem(page, QStringLiteral("adsLoadMoreRow"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsLoading"))->isVisible());

        // The first row shows the first ad of the answer.
        QStringList titles;
        for (QQuickItem *title : visibleItems(page, QStringLiteral("adTitle")))
            titles.append(title->property("text").toString());
        QCOMPARE(env.service->requestsTo(kIndex).size(), 1);
        QVERIFY(titles.contains(QStringLiteral("آپارتمان ۹۵ متری نوساز در سعادت‌آباد")));

        QCOMPARE(findItem(page, QStringLiteral("adsSearchText"))->property("text").toString(), kPlaceholder);
        QVERIFY(!findItem(page, QStringLiteral("adsClearSearchButton"))->isVisible());
        QCOMPARE(findItem(page, QStringLiteral("adsCityName"))->property("text").toString(),
                 QStringLiteral("همه ایران"));

        // Scrolling to the end asks for page after page, until the last.
        for (int expected : {30, 45, 60, 69}) {
            const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                              - list->height();
            list->setProperty("contentY", end);
            QVERIFY2(waitUntil([&] { return controller->property("count").toInt() == expected
                                            && !controller->property("isLoading").toBool(); }),
                     qPrintable(QString::number(controller->property("count").toInt())));
            QTest::qWait(30);
        }
        QVERIFY(!controller->property("hasMore").toBool());
        QVERIFY(!findItem(page, QStringLiteral("adsLoadMoreRow"))->isVisible());
        QCOMPARE(env.service->requestsTo(kIndex).size(), 5);
    }

    void scrollTopButtonAbove400()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QQuickItem *button = findItem(page, QStringLiteral("adsScrollTopButton"));
        const qreal origin = list->property("originY").toReal();
        QVERIFY(!button->isVisible());
        list->setProperty("contentY", origin + 400);
        QVERIFY(!button->isVisible());
        list->setProperty("contentY", origin + 401);
        QVERIFY(button->isVisible());
        // Scrolling down folds the breadcrumbs' place; scrolling back up opens it.
        QCOMPARE(page->property("showBreadcrumbs").toBool(), false);
        list->setProperty("contentY", origin + 300);
        QCOMPARE(page->property("showBreadcrumbs").toBool(), true);
        list->setProperty("contentY", origin + 900);

        tap(env.view.get(), button);
        QVERIFY(waitUntil([&] { return qAbs(list->property("contentY").toReal() - origin) < 0.5; }));
        QVERIFY(!button->isVisible());
    }

    void states_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");  // "" when none is shown
        QTest::addColumn<bool>("listShown");

        QTest::newRow("service error") << 500 << QByteArray(R"({"succeed":false,"message":"سرویس در دسترس نیست"})")
                                       << QStringLiteral("سرویس در دسترس نیست") << false;
        QTest::newRow("no ads") << 200 << listAnswer(0, R"({"current_page":1,"last_page":1})")
                                << QString() << true;
    }

    void states()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(bool, listShown);
        ViewEnv env;
        env.service->script("GET", kIndex, answer(status, body, 300));
        QQuickItem *page = env.push(QStringLiteral("AdsPage"));
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return controller->property("isLoading").toBool(); }));
        QVERIFY(findItem(page, QStringLiteral("adsLoading"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsList"))->isVisible());
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));

        QQuickItem *errorText = findItem(page, QStringLiteral("adsError"));
        QCOMPARE(errorText->isVisible(), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(errorText->property("text").toString(), error);
        QCOMPARE(findItem(page, QStringLiteral("adsList"))->isVisible(), listShown);
        QVERIFY(!findItem(page, QStringLiteral("adsLoading"))->isVisible());
        QVERIFY(visibleItems(page, QStringLiteral("adListItem")).isEmpty());
        QVERIFY(!findItem(page, QStringLiteral("adsLoadMoreRow"))->isVisible());
    }

    void searchDialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");  // kUnchanged: no reload

        QTest::newRow("cancel after editing") << "cancel" << "دوچرخه" << kUnchanged;
        QTest::newRow("barrier") << "barrier" << "دوچرخه" << kUnchanged;
        QTest::newRow("remove search") << "remove" << "دوچرخه" << "";
        QTest::newRow("search, trimmed") << "submit" << "  دوچرخه  " << "دوچرخه";
        QTest::newRow("search of nothing clears") << "submit" << "   " << "";
        QTest::newRow("keyboard search") << "enter" << " آیفون" << "آیفون";
    }

    void searchDialog()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, query);
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        const QString initial = QStringLiteral("  گوشی  ");
        QMetaObject::invokeMethod(controller, "searchAds", Q_ARG(QString, initial));
        QVERIFY(waitQuery(controller, initial));
        // The bar shows the search trimmed, in bold, with its clear button.
        QQuickItem *barText = findItem(page, QStringLiteral("adsSearchText"));
        QCOMPARE(barText->property("text").toString(), QStringLiteral("گوشی"));
        QVERIFY(barText->property("font").value<QFont>().bold());
        QVERIFY(findItem(page, QStringLiteral("adsClearSearchButton"))->isVisible());
        const auto requestsBefore = env.service->requestsTo(kIndex).size();

        tap(env.view.get(), findItem(page, QStringLiteral("adsSearchInput")));
        QObject *dialog = nullptr;
        QVERIFY(waitUntil([&] {
            dialog = findAll(env.root->window()->contentItem(), QStringLiteral("adsSearchDialog")).value(0);
            return dialog && dialog->property("opened").toBool();
        }));
        QQuickItem *field = findItem(dialog, QStringLiteral("adsSearchField"));
        QCOMPARE(field->property("text").toString(), initial);
        QVERIFY(field->hasActiveFocus());
        field->setProperty("text", typed);

        if (action == QLatin1String("cancel"))
            QMetaObject::invokeMethod(findItem(dialog, QStringLiteral("adsSearchCancel")), "tapped");
        else if (action == QLatin1String("barrier"))
            QTest::mouseClick(env.view.get(), Qt::LeftButton, {}, QPoint(5, 5));
        else if (action == QLatin1String("remove"))
            QMetaObject::invokeMethod(findItem(dialog, QStringLiteral("adsSearchRemove")), "tapped");
        else if (action == QLatin1String("submit"))
            QMetaObject::invokeMethod(findItem(dialog, QStringLiteral("adsSearchSubmit")), "tapped");
        else
            QMetaObject::invokeMethod(field, "accepted");

        QVERIFY(waitUntil([&] { return !page->property("dialogOpen").toBool(); }));
        if (query == kUnchanged) {
            QTest::qWait(100);
            QCOMPARE(controller->property("query").toString(), initial);
            QCOMPARE(env.service->requestsTo(kIndex).size(), requestsBefore);
        } else {
            QVERIFY(waitQuery(controller, query));
            QCOMPARE(env.service->requestsTo(kIndex).size(), requestsBefore + 1);
            QCOMPARE(env.lastIndexParam("q"), query);
            QCOMPARE(barText->property("text").toString(), query.isEmpty() ? kPlaceholder : query);
        }
    }

    // The dialog's clear button empties the input and leaves the dialog open.
    void dialogClearButtonOnlyEmpties()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *dialog = nullptr;
        QMetaObject::invokeMethod(page, "openSearchDialog", Q_RETURN_ARG(QVariant, *new QVariant));
        QVERIFY(waitUntil([&] {
            dialog = findAll(env.root->window()->contentItem(), QStringLiteral("adsSearchDialog")).value(0);
            return dialog && dialog->property("opened").toBool();
        }));
        QQuickItem *field = findItem(dialog, QStringLiteral("adsSearchField"));
        QQuickItem *clear = findItem(dialog, QStringLiteral("adsSearchClearInput"));
        QVERIFY(!clear->isVisible());
        field->setProperty("text", QStringLiteral("دوچرخه"));
        QVERIFY(clear->isVisible());
        QMetaObject::invokeMethod(clear, "clicked");
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!clear->isVisible());
        QTest::qWait(50);
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(page->property("dialogOpen").toBool());
    }

    // The bar's clear button clears the search at once, without the dialog.
    void clearButtonInBar()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QMetaObject::invokeMethod(controller, "searchAds", Q_ARG(QString, QStringLiteral("آپارتمان")));
        QVERIFY(waitQuery(controller, QStringLiteral("آپارتمان")));
        QTest::qWait(50);
        tap(env.view.get(), findItem(page, QStringLiteral("adsClearSearchButton")));
        QVERIFY(waitQuery(controller, QString()));
        QVERIFY(!page->property("dialogOpen").toBool());
        QVERIFY(findAll(env.root->window()->contentItem(), QStringLiteral("adsSearchDialog")).isEmpty());
        QCOMPARE(findItem(page, QStringLiteral("adsSearchText"))->property("text").toString(), kPlaceholder);
    }

    // While the city list is prepared the chip spins and takes no tap.
    void cityChipBusy()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QVERIFY(findItem(page, QStringLiteral("adsCityPin"))->isVisible());
        QVERIFY(findItem(page, QStringLiteral("adsCityChipTap"))->property("enabled").toBool());
        page->setProperty("openingLocation", true);
        QVERIFY(findItem(page, QStringLiteral("adsCityBusy"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsCityPin"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsCityChipTap"))->property("enabled").toBool());
    }

    // A stored city is shown and asked for from the first request on.
    void storedCityOnTheChip()
    {
        ViewEnv env;
        env.secure->values.insert(QStringLiteral("ads_location_id"), QStringLiteral("2"));
        env.secure->values.insert(QStringLiteral("ads_location_name"), QStringLiteral("تهران"));
        QQuickItem *page = env.push(QStringLiteral("AdsPage"));
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() > 0; }));
        QCOMPARE(findItem(page, QStringLiteral("adsCityName"))->property("text").toString(),
                 QStringLiteral("تهران"));
        QCOMPARE(env.service->requestsTo(kIndex).size(), 1);
        QCOMPARE(env.lastIndexParam("location_id"), QStringLiteral("2"));
    }

    // A row opens its ad's detail page; back at the top level the page may be left.
    void rowOpensDetailPage()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QCOMPARE(env.depth(), 2);
        QList<QQuickItem *> rows = visibleItems(page, QStringLiteral("adListItem"));
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QQuickItem *first = rows.first();
        QCOMPARE(first->property("ad").toMap().value("id").toLongLong(), 1001);
        tap(env.view.get(), first);
        QVERIFY(waitUntil([&] { return env.depth() == 3; }));
        QCOMPARE(env.currentPage()->objectName(), QStringLiteral("adDetailPage"));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), 1001);

        QVariant mayLeave;
        QMetaObject::invokeMethod(page, "onWillPopWithCtrl", Q_RETURN_ARG(QVariant, mayLeave));
        QCOMPARE(mayLeave.toBool(), true);
    }

    // Menu and city chips tell the user when there is nothing to choose from yet.
    void chipsWithoutLists_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("message");
        QTest::newRow("menu") << "adsMenuChipTap" << "دسته‌بندی‌ای برای نمایش یافت نشد.";
        QTest::newRow("city") << "adsCityChipTap" << "لیست شهرها آماده نیست. دوباره تلاش کنید.";
    }

    void chipsWithoutLists()
    {
        QFETCH(QString, chip);
        QFETCH(QString, message);
        ViewEnv env;
        // The service has no category tree and no city list to give.
        env.service->script("GET", "frontend/ads/categories/flat",
                            answer(200, R"({"succeed":true,"data":[]})"));
        env.service->script("GET", "frontend/locations/flat",
                            answer(200, R"({"succeed":true,"data":[]})"));
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        tap(env.view.get(), findItem(page, chip));
        QVariant text;
        QVERIFY(waitUntil([&] {
            QMetaObject::invokeMethod(env.helper(), "snackText", Q_RETURN_ARG(QVariant, text));
            return text.toString() == message;
        }));
        QVERIFY(!page->property("openingLocation").toBool());
    }
};

QTEST_MAIN(TestAdsViews)
#include "tst_ads_views.moc"
