// The ads page in a QML engine on the root stack, against the fake service: rows and endless
// paging, the loading, empty and error states, the scroll-to-top button, the app bar's
// search field and city chip, the search dialog's answers, and a row opening its ad.
#include "ads_view_env.h"
#include "support/pointer_input.h"

#include <QAccessible>
#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using namespace adstest;
using velmora::testing::tap;
using velmora::testing::runningAnimations;
using velmora::testing::waitUntil;

namespace {

const QString kPlaceholder = QStringLiteral("جستجو در آگهی‌ها.");
const QString kUnchanged = QStringLiteral("<unchanged>");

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
    return page;
}

// A notch of the mouse wheel over the middle of `item`, towards the end of the list.
void wheelNotch(QQuickView *view, QQuickItem *item)
{
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(view, &wheel);
}

// Every object a row is made of: its items and the objects they own, each once.
int objectsIn(QObject *root)
{
    QSet<QObject *> seen;
    QList<QObject *> todo{root};
    while (!todo.isEmpty()) {
        QObject *object = todo.takeLast();
        if (seen.contains(object))
            continue;
        seen.insert(object);
        todo.append(object->children());
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                todo.append(child);
        }
    }
    return int(seen.size());
}

qreal listEnd(QQuickItem *list)
{
    return list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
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
            QVERIFY(velmora::testing::waitForPolish(env.view.get()));  // the new rows are laid out
        }
        QVERIFY(!controller->property("hasMore").toBool());
        QVERIFY(!findItem(page, QStringLiteral("adsLoadMoreRow"))->isVisible());
        QCOMPARE(env.service->requestsTo(kIndex).size(), 5);
    }

    // A failed later page leaves the list resting at its end, with the failure's message where
    // the page was to come (not at the list's top). A new gesture of the user's there asks for
    // the same page again once a short pause has passed: a wheel turn against the end (where
    // the list cannot move) or a drag back up that stays near the end; so does the message's
    // retry, at once.
    void failedPageIsAskedAgainAtTheEnd_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("wheel against the end") << QStringLiteral("wheel");
        QTest::newRow("a drag a little way back up") << QStringLiteral("up");
        QTest::newRow("the message's retry") << QStringLiteral("retry");
    }

    void failedPageIsAskedAgainAtTheEnd()
    {
        QFETCH(QString, gesture);
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        auto *controller = qobject_cast<velmora::ads::AdsController *>(controllerOf(page));
        QVERIFY(controller);
        qint64 now = 100000;
        controller->setClock([&now] { return now; });
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        env.service->script("GET", kIndex, answer(500, R"({"message":"خطای سرور"})"), 1);
        list->setProperty("contentY", listEnd(list));
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == 2 && !controller->isLoading(); }));
        QVERIFY(controller->hasError());
        QVERIFY(controller->hasMore());
        QCOMPARE(controller->count(), 15);
        QVERIFY(list->isVisible());
        // The message stands at the end of the list, in view, and the top stays quiet.
        QQuickItem *message = findItem(page, QStringLiteral("adsPageError"));
        QVERIFY2(message, "no message at the end of the list");
        QVERIFY(waitUntil([&] { return message->isVisible(); }));
        QCOMPARE(message->property("text").toString(), QStringLiteral("خطای سرور"));
        QVERIFY(!findItem(page, QStringLiteral("adsError"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsLoadMoreRow"))->isVisible());
        // The list, resting at its end, shows the whole message with its retry.
        QQuickItem *retry = findItem(page, QStringLiteral("adsPageRetryButton"));
        const auto inView = [&](QQuickItem *item) {
            const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRectF window(QPointF(0, 0), env.view->size());
            return window.contains(shown);
        };
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QVERIFY2(waitUntil([&] { return inView(message) && inView(retry); }), "the message is in view");
        // The page may still bring the list to its end once the message has its height: a
        // gesture sent before that lands in a list that the page itself moves (and stops).
        QVERIFY2(waitUntil([&] {
                     const qreal before = list->property("contentY").toReal();
                     return velmora::testing::waitUntilSteady(env.view.get())
                            && velmora::testing::waitForFrame(env.view.get())
                            && list->property("contentY").toReal() == before
                            && !list->property("moving").toBool();
                 }),
                 "the list comes to rest");
        QCOMPARE(env.indexRequests().size(), 2);  // bringing it into view asks for nothing

        // A later gesture, after the pause.
        now += velmora::ads::AdsController::kRetryBackoffMs + 1;
        const QPoint at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        if (gesture == QLatin1String("wheel")) {
            wheelNotch(env.view.get(), list);
        } else if (gesture == QLatin1String("up")) {
            QTest::mousePress(env.view.get(), Qt::LeftButton, {}, at);
            for (int dy = 10; dy <= 60; dy += 10)
                QTest::mouseMove(env.view.get(), at + QPoint(0, dy));
            QTest::mouseRelease(env.view.get(), Qt::LeftButton, {}, at + QPoint(0, 60));
        } else {
            QVERIFY(tap(findItem(page, QStringLiteral("adsPageRetryButton"))));
        }
        QVERIFY(waitUntil([&] { return controller->count() == 30 && !controller->isLoading(); }));
        QCOMPARE(env.indexRequests().size(), 3);
        QCOMPARE(env.lastIndexParam("page"), QStringLiteral("2"));
        QVERIFY(!controller->hasError());
        QVERIFY(!message->isVisible());
        // The rows came after the ones shown: the list did not jump to its top.
        QVERIFY(list->property("contentY").toReal() - list->property("originY").toReal() > 400);
    }

    // After a failed later page a long turn of the mouse wheel at the end of the list asks for
    // it once, not once per notch: one retry per gesture.
    void wheelTurnAsksOncePerGesture()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // The turn takes no time on the controller's clock: however busy the machine, it is
        // one gesture.
        qobject_cast<velmora::ads::AdsController *>(controller)->setClock([] { return qint64(100000); });
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        env.service->script("GET", kIndex, answer(500, R"({"message":"خطای سرور"})"));
        list->setProperty("contentY", listEnd(list));
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == 2
                                       && !controller->property("isLoading").toBool(); }));
        QVERIFY(controller->property("hasError").toBool());
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));

        // Forty notches in one turn of the wheel; each answer is in before the next notch.
        for (int notch = 0; notch < 40; ++notch) {
            wheelNotch(env.view.get(), list);
            QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));
        }
        QCOMPARE(env.indexRequests().size(), 2);
        QVERIFY(controller->property("hasError").toBool());
        QCOMPARE(controller->property("count").toInt(), 15);
    }

    // Offline after a failed search, the rows of the list before stay to be read: scrolling
    // to their end asks for the search again, and when that fails too the list stays where
    // the user is, with the message at its end (as for a failed later page) and its retry
    // there. Only a reload the user asks for shows the list from its top.
    void failedReloadRetriedAtTheEndStaysThere()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        auto *controller = qobject_cast<velmora::ads::AdsController *>(controllerOf(page));
        QVERIFY(controller);
        qint64 now = 100000;
        controller->setClock([&now] { return now; });
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        const auto offset = [&] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
        const auto inView = [&](QQuickItem *item) {
            const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return item->isVisible() && QRectF(QPointF(0, 0), env.view->size()).contains(shown);
        };
        const QString search = QStringLiteral("آیفون");
        env.service->script("GET", kIndex, answer(500, R"({"message":"خطای سرور"})"));

        controller->searchAds(search);
        QVERIFY(waitUntil([&] { return controller->hasError() && !controller->isLoading(); }));
        QVERIFY(waitUntil([&] { return inView(findItem(page, QStringLiteral("adsError"))); }));
        QCOMPARE(controller->count(), 15);
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));

        const auto retryFromTheEnd = [&](const std::function<void()> &gesture) {
            const qsizetype asked = env.indexRequests().size();
            now += velmora::ads::AdsController::kRetryBackoffMs + 1;
            gesture();
            QVERIFY(waitUntil([&] { return env.indexRequests().size() == asked + 1 && !controller->isLoading(); }));
            QCOMPARE(env.lastIndexParam("page"), QStringLiteral("1"));
            QCOMPARE(env.lastIndexParam("q"), search);
            QVERIFY(controller->hasError());
            QCOMPARE(controller->count(), 15);
            // The message stands at the end of the list, in view, with its retry; the top is
            // quiet and the list has not moved to it.
            QQuickItem *message = findItem(page, QStringLiteral("adsPageError"));
            QVERIFY(waitUntil([&] { return inView(message) && inView(findItem(page, QStringLiteral("adsPageRetryButton"))); }));
            QCOMPARE(message->property("text").toString(), QStringLiteral("خطای سرور"));
            QVERIFY(!findItem(page, QStringLiteral("adsError"))->isVisible());
            QVERIFY(velmora::testing::waitUntilSteady(env.view.get()));
            QVERIFY2(offset() > 400, qPrintable(QString::number(offset())));
        };
        // Scrolled to the end of the rows, and again by the message's retry.
        retryFromTheEnd([&] { list->setProperty("contentY", listEnd(list)); });
        retryFromTheEnd([&] { QVERIFY(tap(findItem(page, QStringLiteral("adsPageRetryButton")))); });

        // A search the user asks for that fails is told above the rows, shown from their top.
        controller->searchAds(search);
        QVERIFY(waitUntil([&] { return controller->hasError() && !controller->isLoading(); }));
        QVERIFY(waitUntil([&] { return inView(findItem(page, QStringLiteral("adsError"))); }));
        QCOMPARE(offset(), 0.0);
        QVERIFY(!findItem(page, QStringLiteral("adsPageError"))->isVisible());
    }

    // A pull after a failed load asks for the first page once: the pull itself, on a list
    // short enough for its top to be near its end, is no scroll towards the end.
    void pullAfterFailedLoadAsksOnce_data()
    {
        QTest::addColumn<bool>("rowsKept");
        QTest::newRow("failed first page") << false;
        QTest::newRow("two rows kept after a failed search") << true;
    }

    void pullAfterFailedLoadAsksOnce()
    {
        QFETCH(bool, rowsKept);
        ViewEnv env;
        const fake::ScriptedAnswer failure = answer(500, R"({"message":"خطای سرور"})");
        if (rowsKept)
            env.service->script("GET", kIndex, answer(200, listAnswer(2, R"({"current_page":1,"last_page":1})")), 1);
        else
            env.service->script("GET", kIndex, failure);
        QQuickItem *page = env.push(QStringLiteral("AdsPage"));
        QVERIFY(page);
        auto *controller = qobject_cast<velmora::ads::AdsController *>(controllerOf(page));
        QVERIFY(controller);
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == 1 && !controller->isLoading()
                                       && controller->property("categories").toList().size() > 0; }));
        if (rowsKept) {
            QCOMPARE(controller->count(), 2);
            env.service->script("GET", kIndex, failure);
            controller->searchAds(QStringLiteral("آیفون"));
            QVERIFY(waitUntil([&] { return !controller->isLoading(); }));
        }
        QVERIFY(controller->hasError());
        // Every scroll near the end is a new gesture long after the failure: one that counts
        // would retry at once.
        qint64 now = 100000;
        controller->setClock([&now] { return now += 10000; });
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QVERIFY(list->isVisible());
        QVERIFY(velmora::testing::waitUntilSteady(env.view.get()));
        const qsizetype asked = env.indexRequests().size();

        velmora::testing::pullPastMark(env.view.get(), list, 200);
        QVERIFY(waitUntil([&] { return env.indexRequests().size() > asked && !controller->isLoading()
                                       && !page->property("refreshing").toBool()
                                       && !list->property("moving").toBool(); }));
        QVERIFY(velmora::testing::waitUntilSteady(env.view.get()));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), asked + 1);
        QVERIFY(controller->hasError());
    }

    // A refresh step that fails ends the refresh: with the service silent, the list's failure
    // shows and the indicator stops at once (no waiting for the category level and tree to
    // time out too), and the next pull or retry starts a new refresh.
    void failedRefreshStepEndsTheRefresh()
    {
        // A silent service fails a request after its idle limit, shortened here (the page's
        // client takes the limits in force when it is made).
        auto &timeouts = velmora::ApiTimeouts::current();
        const velmora::ApiTimeouts saved = timeouts;
        const auto restore = qScopeGuard([&] { timeouts = saved; });
        timeouts.transfer = std::chrono::milliseconds(3000);
        timeouts.deadline = std::chrono::milliseconds(6000);
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        const QString levelPath = QStringLiteral("frontend/ads/categories");
        const QString flatPath = QStringLiteral("frontend/ads/categories/flat");
        QVERIFY(waitUntil([&] { return !env.service->requestsTo(flatPath).isEmpty()
                                       && controller->property("categories").toList().size() == 9; }));

        fake::ScriptedAnswer silent;
        silent.noAnswer = true;
        for (const QString &path : {kIndex, levelPath, flatPath})
            env.service->script("GET", path, silent);
        const qsizetype lists = env.indexRequests().size();
        const qsizetype levels = env.service->requestsTo(levelPath).size();
        const qsizetype trees = env.service->requestsTo(flatPath).size();

        QMetaObject::invokeMethod(page, "refresh");
        QVERIFY(page->property("refreshing").toBool());
        QVERIFY(waitUntil([&] { return controller->property("hasError").toBool()
                                       && !controller->property("isLoading").toBool(); }));
        QVERIFY(!page->property("refreshing").toBool());
        QVERIFY(findItem(page, QStringLiteral("adsError"))->isVisible());
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(levelPath).size(), levels);
        QCOMPARE(env.service->requestsTo(flatPath).size(), trees);
        QCOMPARE(env.indexRequests().size(), lists + 1);

        // The retry after the shown failure starts at once.
        QVERIFY(tap(findItem(page, QStringLiteral("adsRetryButton"))));
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == lists + 2; }));
        QVERIFY(page->property("refreshing").toBool());
    }

    // Pull-to-refresh loads the list, then the category level, then the category tree, one
    // after the other, and its indicator stays until the last has ended.
    void pullToRefreshLoadsInTurn()
    {
        int levelsWhenListEnded = -1;
        bool refreshingWhenListEnded = false;
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        auto *controller = qobject_cast<velmora::ads::AdsController *>(controllerOf(page));
        QVERIFY(controller);
        const QString levelPath = QStringLiteral("frontend/ads/categories");
        const QString flatPath = QStringLiteral("frontend/ads/categories/flat");
        QVERIFY(waitUntil([&] { return !env.service->requestsTo(flatPath).isEmpty()
                                       && controller->property("categories").toList().size() == 9; }));
        const qsizetype levels = env.service->requestsTo(levelPath).size();
        env.service->script("GET", kIndex, answer(200, listAnswer(15, R"({"current_page":1,"last_page":2})"), 1500), 1);
        env.service->script("GET", levelPath,
                            answer(200, R"({"succeed":true,"data":[],"parent_id":null,"can_back":false,
                                   "show_all":false,"back_to":null,"filters":[],"breadcrumbs":[]})", 1500), 1);

        QObject::connect(controller, &velmora::ads::AdsController::loadFinished, page, [&] {
            if (levelsWhenListEnded < 0) {
                levelsWhenListEnded = int(env.service->requestsTo(levelPath).size());
                refreshingWhenListEnded = page->property("refreshing").toBool();
            }
        });
        QMetaObject::invokeMethod(page, "refresh");
        QVERIFY(page->property("refreshing").toBool());
        QVERIFY(waitUntil([&] { return levelsWhenListEnded >= 0; }));
        QCOMPARE(levelsWhenListEnded, levels);  // the level waited for the list
        QVERIFY(refreshingWhenListEnded);

        QVERIFY(waitUntil([&] { return env.service->requestsTo(levelPath).size() == levels + 1; }));
        QVERIFY(page->property("refreshing").toBool());  // the level is still on its way
        QVERIFY(findItem(page, QStringLiteral("adsPullIndicator"))->isVisible());
        QVERIFY(waitUntil([&] { return !page->property("refreshing").toBool(); }));
        QCOMPARE(controller->property("categories").toList().size(), 0);  // the level's answer came
        QCOMPARE(env.indexRequests().size(), 2);
    }

    // At start the page's loads go one after the other rather than side by side, so they
    // share one connection: the first category level, then the list's first page (its
    // spinner showing meanwhile), then the category tree.
    void startLoadsShareOneConnection()
    {
        ViewEnv env;
        const QString levelPath = QStringLiteral("frontend/ads/categories");
        const QString flatPath = QStringLiteral("frontend/ads/categories/flat");
        fake::ScriptedAnswer level = answer(200, R"({"succeed":true,"data":[],"parent_id":null,"can_back":false,
                                                    "show_all":false,"back_to":null,"filters":[],"breadcrumbs":[]})");
        level.held = true;
        env.service->script("GET", levelPath, level, 1);
        QQuickItem *page = env.push(QStringLiteral("AdsPage"));
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        // The stored city is read meanwhile, and the first page asked for: it waits, with the
        // spinner showing.
        QVERIFY(waitUntil([&] { return controller->property("isLoading").toBool(); }));
        QVERIFY(findItem(page, QStringLiteral("adsLoading"))->isVisible());
        QCOMPARE(env.indexRequests().size(), 0);
        QCOMPARE(env.service->requestsTo(flatPath).size(), 0);

        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return env.service->requestsTo(flatPath).size() == 1; }));
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 15
                                       && !controller->property("isLoading").toBool(); }));
        QCOMPARE(env.indexRequests().size(), 1);
        QStringList order;
        QSet<int> connections;
        for (const fake::RecordedRequest &request : env.service->requests()) {
            if (request.path.startsWith(QLatin1Char('/')))
                continue;  // pictures
            order.append(request.path);
            connections.insert(request.connection);
        }
        QCOMPARE(order, QStringList({levelPath, kIndex, flatPath}));
        QCOMPARE(connections.size(), 1);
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

        QVERIFY(tap(button));
        QVERIFY(waitUntil([&] { return qAbs(list->property("contentY").toReal() - origin) < 0.5; }));
        QVERIFY(!button->isVisible());
    }

    // Time runs only while something loads. At rest, with the first page and the category
    // grid shown, nothing on the page animates (no shimmer on the grid, no spinner in the
    // list's footer); the footer spinner turns while a further page loads and the grid's
    // shimmer while a tile's level loads, and each stops once its answer is in.
    void timeRunsOnlyWhileLoading()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        const auto atRest = [&] { return runningAnimations(page).isEmpty(); };
        QVERIFY2(waitUntil(atRest), qPrintable(runningAnimations(page).join(u'\n')));
        QVERIFY(controller->property("hasMore").toBool());

        // A further page, answered late.
        env.service->script("GET", kIndex,
                            answer(200, listAnswer(15, R"({"current_page":2,"last_page":5})"), 1500), 1);
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QQuickItem *spinner = findItem(page, QStringLiteral("adsLoadMoreSpinner"));
        list->setProperty("contentY", list->property("originY").toReal()
                                          + list->property("contentHeight").toReal() - list->height());
        QVERIFY(waitUntil([&] { return spinner->property("running").toBool(); }));
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 30; }));
        QVERIFY2(waitUntil(atRest), qPrintable(runningAnimations(page).join(u'\n')));

        // A category tile's level, answered late: its tile shimmers until the list has
        // reloaded for it.
        QQuickItem *grid = findItem(page, QStringLiteral("adsCategoryGridSlot"));
        const QVariantList categories = controller->property("categories").toList();
        QVERIFY(!categories.isEmpty());
        const QVariant id = categories.first().toMap().value(QStringLiteral("id"));
        env.service->script("GET", QStringLiteral("frontend/ads/categories"),
                            answer(200, R"({"succeed":true,"data":[],"parent_id":null})", 1500), 1);
        QMetaObject::invokeMethod(grid, "openCategory", Q_ARG(QVariant, id));
        QVERIFY(waitUntil([&] { return !runningAnimations(grid).isEmpty(); }));
        QVERIFY2(waitUntil(atRest), qPrintable(runningAnimations(page).join(u'\n')));
    }

    // The footer spinner of a further page turns only where it is seen: a page asked for
    // while the list rests short of its end (the spinner below the view) leaves it still
    // until the list reaches it.
    void loadMoreSpinnerTurnsOnlyInView()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QVERIFY2(waitUntil([&] { return runningAnimations(page).isEmpty(); }),
                 qPrintable(runningAnimations(page).join(u'\n')));
        env.service->script("GET", kIndex,
                            answer(200, listAnswer(15, R"({"current_page":2,"last_page":5})"), 3000), 1);
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QQuickItem *spinner = findItem(page, QStringLiteral("adsLoadMoreSpinner"));
        list->setProperty("contentY", listEnd(list) - 150);
        QVERIFY(waitUntil([&] { return controller->property("isLoading").toBool(); }));
        QVERIFY(spinner->isVisible());
        QVERIFY(!spinner->property("running").toBool());
        QVERIFY2(runningAnimations(page).isEmpty(), qPrintable(runningAnimations(page).join(u'\n')));

        list->setProperty("contentY", listEnd(list));
        QVERIFY(spinner->property("running").toBool());
        QVERIFY(waitUntil([&] { return controller->property("count").toInt() == 30; }));
        QVERIFY(!spinner->property("running").toBool());
    }

    void states_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");  // "" when none is shown

        QTest::newRow("service error") << 500 << QByteArray(R"({"succeed":false,"message":"سرویس در دسترس نیست"})")
                                       << QStringLiteral("سرویس در دسترس نیست");
        QTest::newRow("no ads") << 200 << listAnswer(0, R"({"current_page":1,"last_page":1})")
                                << QString();
    }

    void states()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ViewEnv env;
        fake::ScriptedAnswer later = answer(status, body);
        later.held = true;  // the loading state is looked at first
        env.service->script("GET", kIndex, later);
        QQuickItem *page = env.push(QStringLiteral("AdsPage"));
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return controller->property("isLoading").toBool()
                                       && !env.service->requestsTo(kIndex).isEmpty(); }));
        QVERIFY(findItem(page, QStringLiteral("adsLoading"))->isVisible());
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));

        QQuickItem *errorText = findItem(page, QStringLiteral("adsError"));
        QCOMPARE(errorText->isVisible(), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(errorText->property("text").toString(), error);
        // The list stays with its category grid, a failure too: it can be pulled to reload.
        QVERIFY(findItem(page, QStringLiteral("adsList"))->isVisible());
        QVERIFY(findItem(page, QStringLiteral("adsCategoryGridSlot"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsLoading"))->isVisible());
        QVERIFY(visibleItems(page, QStringLiteral("adListItem")).isEmpty());
        QVERIFY(!findItem(page, QStringLiteral("adsLoadMoreRow"))->isVisible());
    }

    // The service stops answering while the user browses: a category tap fails, the rows and
    // the grid stay with the failure's Persian text; once the service is back, pulling the
    // list down or tapping the ads tab again loads the chosen category and its level.
    void serviceDownThenUp_data()
    {
        QTest::addColumn<QString>("retry");
        QTest::newRow("pull to refresh") << "pull";
        QTest::newRow("ads tab tapped again") << "tab";
        QTest::newRow("retry button") << "button";
    }

    void serviceDownThenUp()
    {
        QFETCH(QString, retry);
        velmora::navigation::PageRegistry::registerShellPages();
        ViewEnv env;
        QQuickItem *shell = env.push(QStringLiteral("MainNavigation"));
        QVERIFY(shell);
        QQuickItem *page = nullptr;
        QObject *controller = nullptr;
        QVERIFY(waitUntil([&] {
            page = findItem(shell, QStringLiteral("adsPage"));
            controller = page ? controllerOf(page) : nullptr;
            // Everything the page loads at start is in (the category tree comes after the
            // first level) before the service goes.
            return controller && controller->property("count").toInt() == 15
                   && controller->property("categories").toList().size() > 0
                   && controller->property("categoriesFlat").toList().size() > 0
                   && !controller->property("isLoading").toBool();
        }));
        QVERIFY(waitUntil([&] { return !env.stack->property("busy").toBool(); }));
        const qint64 chosen = 1;  // "املاک", a top-level category with its own level
        QQuickItem *tile = findItem(page, QStringLiteral("categoryTile_%1").arg(chosen));
        QVERIFY(tile && tile->isVisible());

        const quint16 port = env.service->port();
        env.service.reset();
        QVERIFY(tap(tile));
        QVERIFY(waitUntil([&] { return controller->property("hasError").toBool()
                                       && !controller->property("isLoading").toBool(); }));
        // What was shown stays: the rows, the grid; the failure reads in Persian.
        QCOMPARE(controller->property("count").toInt(), 15);
        QVERIFY(!visibleItems(page, QStringLiteral("adListItem")).isEmpty());
        QVERIFY(findItem(page, QStringLiteral("categoryTile_%1").arg(chosen))->isVisible());
        QQuickItem *error = findItem(page, QStringLiteral("adsError"));
        QVERIFY(error->isVisible());
        const QRectF shown = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
        QVERIFY2(QRectF(QPointF(0, 0), env.view->size()).contains(shown), "the message is in view");
        QCOMPARE(error->property("text").toString(),
                 QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید."));
        QVERIFY(controller->property("hasFailedLoads").toBool());

        env.service = std::make_unique<fake::FakeService>();
        QVERIFY(env.service->listen(port));
        if (retry == QLatin1String("pull")) {
            // A finger drawn down from the top of the list until the pull is past its mark.
            velmora::testing::pullPastMark(env.view.get(), findItem(page, QStringLiteral("adsList")), 200);
        } else if (retry == QLatin1String("tab")) {
            QVERIFY(tap(findItem(shell, QStringLiteral("tabArea0"))));
        } else {
            QVERIFY(tap(findItem(page, QStringLiteral("adsRetryButton"))));
        }
        QVERIFY(waitUntil([&] {
            return !controller->property("isLoading").toBool() && !controller->property("hasError").toBool()
                   && controller->property("parentId").toLongLong() == chosen;
        }, 30000));
        QCOMPARE(env.lastIndexParam(QStringLiteral("category_id")), QString::number(chosen));
        QVERIFY(!controller->property("hasFailedLoads").toBool());
        QVERIFY(!findItem(page, QStringLiteral("adsError"))->isVisible());
    }

    // The category grid from the keyboard: one Tab stop entered at its first tile, whose arrows
    // walk the tiles in reading order, then the rows, one stop too. Enter on a tile opens its
    // level: the tile takes no keys while the level loads, and the keyboard is then on the
    // first tile of the new level, with its ring. Every button of the page has a name for
    // assistive technology.
    void categoryGridFromTheKeyboard()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QVERIFY(waitUntil([&] { return controller->property("categories").toList().size() > 3; }));
        QQuickWindow *window = env.view.get();
        QQuickItem *grid = findItem(page, QStringLiteral("categoryMenuGrid"));
        QVERIFY(grid);
        const auto tile = [grid](int index) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
            return item ? item->objectName() : QString();
        };
        // The tile the keyboard is on, with its ring.
        const auto onTile = [window]() -> QString {
            QQuickItem *focus = window->activeFocusItem();
            QQuickItem *holder = focus ? focus->parentItem() : nullptr;
            if (!holder || !holder->objectName().startsWith(QLatin1String("categoryTile_"))
                || !focus->property("visualFocus").toBool())
                return {};
            return holder->objectName();
        };

        QList<QQuickItem *> buttons;
        const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->inherits("QQuickAbstractButton") && item->isEnabled())
                buttons.append(item);
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(page);
        QVERIFY(buttons.size() > 20);
        for (QQuickItem *item : std::as_const(buttons)) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("%1 in %2 has no name").arg(item->objectName(),
                                                                          item->parentItem()->objectName())));
        }

        findItem(page, QStringLiteral("adsMenuKey"))->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < 5 && onTile().isEmpty(); ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(onTile(), tile(0));
        QTest::keyClick(window, Qt::Key_Left);  // right to left: the next tile
        QCOMPARE(onTile(), tile(1));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(onTile(), tile(4));
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(onTile(), tile(0));
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("adListItemKey"));
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(onTile(), tile(0));

        // "املاک", a category with a level of its own.
        const QString chosen = QStringLiteral("categoryTile_1");
        for (int i = 0; i < 20 && onTile() != chosen; ++i)
            QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(onTile(), chosen);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return controller->property("parentId").toLongLong() == 1
                                       && !controller->property("isLoading").toBool(); }));
        QVERIFY2(waitUntil([&] { return !onTile().isEmpty() && onTile() == tile(0) && tile(0) != chosen; }),
                 qPrintable(QStringLiteral("on %1").arg(window->activeFocusItem()
                                                            ? window->activeFocusItem()->objectName() : QString())));
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        // (With VELMORA_KEYBOARD_SHOTS naming a folder, a picture of it for a person to look at.)
        const QString shots = qEnvironmentVariable("VELMORA_KEYBOARD_SHOTS");
        if (!shots.isEmpty() && velmora::testing::waitUntilSteady(window))
            window->grabWindow().save(QDir(shots).filePath(QStringLiteral("ads_page_after_Enter_on_a_category_tile_%1x%2.png")
                                                               .arg(window->width()).arg(window->height())));
    }

    // Back at the top of the list the crumbs show, whether the scroll-to-top button or a new
    // list took it there.
    void crumbsShowAtTheTop()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(31)));
        QVERIFY(waitUntil([&] { return controller->property("breadcrumbs").toList().size() > 1
                                       && !controller->property("isNavigating").toBool()
                                       && controller->property("count").toInt() > 0; }));
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QQuickItem *box = findItem(page, QStringLiteral("adsBreadcrumbsBox"));
        const auto scrollDown = [&] {
            const qreal origin = list->property("originY").toReal();
            for (int step = 1; step <= 6; ++step)
                list->setProperty("contentY", origin + 150 * step);
        };
        const auto crumbsShown = [&] {
            return page->property("showBreadcrumbs").toBool() && qAbs(box->height() - 48) < 0.5;
        };
        scrollDown();
        QVERIFY(!page->property("showBreadcrumbs").toBool());

        QVERIFY(tap(findItem(page, QStringLiteral("adsScrollTopButton"))));
        // At the top exactly: the slide's last step (its eased tail comes within half a point
        // of the top well before it ends, and a scroll during it is the slide's own).
        QVERIFY(waitUntil([&] { return crumbsShown()
                                       && list->property("contentY").toReal() == list->property("originY").toReal(); }));

        // A new list (the category chosen again from its crumb) starts at its top.
        scrollDown();
        QVERIFY(!page->property("showBreadcrumbs").toBool());
        QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(31)));
        QVERIFY(waitUntil([&] { return !controller->property("isNavigating").toBool()
                                       && !controller->property("isLoading").toBool(); }));
        QVERIFY(waitUntil(crumbsShown));
        QCOMPARE(list->property("contentY").toReal(), list->property("originY").toReal());

        // The keyboard coming back to a folded strip opens it, and the strip stays open while
        // the keyboard is on it, however the list scrolls.
        page->setProperty("showBreadcrumbs", false);
        QVERIFY(waitUntil([&] { return box->height() < 0.5; }));
        QQuickItem *home = nullptr;
        for (QQuickItem *child : findItem(page, QStringLiteral("breadcrumbsHome"))->childItems()) {
            if (child->objectName() == QLatin1String("keyboardTap"))
                home = child;
        }
        QVERIFY(home);
        home->forceActiveFocus(Qt::BacktabFocusReason);
        QVERIFY(waitUntil(crumbsShown));
        const qreal origin = list->property("originY").toReal();
        list->setProperty("contentY", origin + 60);
        list->setProperty("contentY", origin + 120);
        QCOMPARE(list->property("contentY").toReal(), origin + 120);
        QVERIFY(home->hasActiveFocus());
        QVERIFY(crumbsShown());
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

        QVERIFY(tap(findItem(page, QStringLiteral("adsSearchInput"))));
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
            velmora::testing::allowStrayEffects();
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
        QVariant opened;
        QMetaObject::invokeMethod(page, "openSearchDialog", Q_RETURN_ARG(QVariant, opened));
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
        velmora::testing::allowStrayEffects();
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
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        QVERIFY(tap(findItem(page, QStringLiteral("adsClearSearchButton"))));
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
        QVERIFY(findItem(page, QStringLiteral("adsCityKey"))->property("enabled").toBool());
        page->setProperty("openingLocation", true);
        QVERIFY(findItem(page, QStringLiteral("adsCityBusy"))->isVisible());
        QVERIFY(!findItem(page, QStringLiteral("adsCityPin"))->isVisible());
        // Busy, it keeps the keyboard (it stays enabled) and a press asks nothing more.
        QQuickItem *key = findItem(page, QStringLiteral("adsCityKey"));
        QVERIFY(key->property("enabled").toBool());
        QSignalSpy taps(findItem(page, QStringLiteral("adsCityChip")), SIGNAL(tapped()));
        QMetaObject::invokeMethod(key, "activated");
        QCOMPARE(taps.count(), 0);
        page->setProperty("openingLocation", false);
        QMetaObject::invokeMethod(key, "activated");
        QCOMPARE(taps.count(), 1);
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

    // A long list makes and drops rows as it scrolls: a row is made of few objects, the
    // richest of them (badges and the count of more, the pin, a shop, time and place) too, and
    // a badge is one picture that still reads as its label.
    void rowsStayLight()
    {
        // What the richest row took once its picture, frame, badges and marks became single
        // pictures (51 when each was drawn from overlapping items).
        constexpr int kRowBudget = 47;
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        int richest = 0;
        QStringList counts;
        for (QQuickItem *row : visibleItems(page, QStringLiteral("adListItem"))) {
            const int count = objectsIn(row);
            richest = std::max(richest, count);
            counts << QStringLiteral("%1: %2").arg(row->property("ad").toMap().value(QStringLiteral("id")).toString())
                          .arg(count);
        }
        qInfo().noquote() << "objects per row:" << counts.join(QStringLiteral(", "));
        QVERIFY2(richest <= kRowBudget, qPrintable(counts.join(QStringLiteral(", "))));

        const QList<QQuickItem *> badges = visibleItems(page, QStringLiteral("adBadge"));
        QVERIFY(!badges.isEmpty());
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        for (QQuickItem *badge : badges) {
            QVERIFY(badge->childItems().isEmpty());
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(badge);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name),
                     badge->property("modelData").toMap().value(QStringLiteral("label")).toString());
        }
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
        QVERIFY(tap(first));
        QVERIFY(waitUntil([&] { return env.depth() == 3; }));
        QCOMPARE(env.currentPage()->objectName(), QStringLiteral("adDetailPage"));
        QCOMPARE(env.currentPage()->property("adId").toLongLong(), 1001);

        QVariant mayLeave;
        QMetaObject::invokeMethod(page, "onWillPopWithCtrl", Q_RETURN_ARG(QVariant, mayLeave));
        QCOMPARE(mayLeave.toBool(), true);
    }

    // A row is read as it shows: its title, its price and any further prices (a down payment
    // drawn as a bulleted line), with Persian digits, and no bullet mark a reader would say
    // aloud.
    void rowsReadAsTheyShow()
    {
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        const auto persian = [](QString text) {
            for (QChar &c : text) {
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    c = QChar(0x06F0 + (c.unicode() - u'0'));
            }
            return text;
        };
        int withFurther = 0;
        for (QObject *object : findAll(page, QStringLiteral("adListItem"))) {
            const QVariantMap ad = object->property("ad").toMap();
            QObject *key = velmora::testing::findNamed(object, QStringLiteral("adListItemKey"));
            QVERIFY(key);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(key);
            QVERIFY(accessible);
            const QString name = accessible->text(QAccessible::Name);
            QVERIFY2(name.startsWith(persian(ad.value(QStringLiteral("name")).toString())), qPrintable(name));
            QVERIFY2(!name.contains(QChar(0x2022)), qPrintable(name));
            QVERIFY2(!name.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(name));
            const QString further = ad.value(QStringLiteral("furtherPrices")).toString();
            if (ad.value(QStringLiteral("isRental")).toBool() || further.isEmpty())
                continue;
            ++withFurther;
            for (const QString &line : further.split(QChar(0x2022), Qt::SkipEmptyParts)) {
                if (!line.trimmed().isEmpty())
                    QVERIFY2(name.contains(persian(line.trimmed())), qPrintable(name));
            }
        }
        // The first page has an ad with a down payment (the fake service's car on instalments).
        QVERIFY(withFurther > 0);
    }

    // A row with more badges than it shows offers the rest from the keyboard as a tap does:
    // Tab from the row reaches its "+N" chip, with its ring, and Enter opens the sheet of all
    // the badges; Shift+Tab goes back to the row.
    void moreBadgesFromTheKeyboard()
    {
        ViewEnv env;
        QQuickItem *page = openAdsPage(env);
        QVERIFY(page);
        auto *ads = qobject_cast<QAbstractItemModel *>(controllerOf(page)->property("ads").value<QObject *>());
        QVERIFY(ads);
        // The first such row, a page or two down the list.
        QObject *controller = controllerOf(page);
        int index = -1;
        for (int pages = 0; index < 0 && pages < 6; ++pages) {
            for (int i = 0; i < ads->rowCount() && index < 0; ++i) {
                if (ads->data(ads->index(i, 0), Qt::UserRole + 1).toMap().value("extraBadgeCount").toInt() > 0)
                    index = i;
            }
            if (index < 0) {
                const int count = ads->rowCount();
                QMetaObject::invokeMethod(controller, "loadMore");
                QVERIFY(waitUntil([&] { return ads->rowCount() > count && !controller->property("isLoading").toBool(); }));
            }
        }
        QVERIFY(index >= 0 && index + 1 < ads->rowCount());
        QQuickWindow *window = env.view.get();
        const auto focusedName = [window] {
            QQuickItem *focus = window->activeFocusItem();
            return focus ? focus->objectName() : QString();
        };
        const auto ringShown = [window] {
            for (QQuickItem *ring : window->activeFocusItem()->findChildren<QQuickItem *>(QStringLiteral("focusRing"))) {
                if (ring->isVisible())
                    return true;
            }
            return false;
        };

        auto *list = findItem(page, QStringLiteral("adsList"));
        QVERIFY(list);
        list->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
        QVERIFY(velmora::testing::waitForPolish(window));
        list->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(waitUntil([&] { return focusedName() == QLatin1String("adListItemKey"); }));
        QQuickItem *row = window->activeFocusItem()->parentItem();
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("adMoreBadgesKey"));
        QVERIFY(ringShown());
        QCOMPARE(window->activeFocusItem()->parentItem()->objectName(), QStringLiteral("adMoreBadges"));
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(window->activeFocusItem()->parentItem(), row);

        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focusedName(), QStringLiteral("adMoreBadgesKey"));
        QTest::keyClick(window, Qt::Key_Return);
        QObject *sheet = nullptr;
        QVERIFY(waitUntil([&] {
            sheet = velmora::testing::findNamed(window->contentItem(), QStringLiteral("adBadgesSheet"));
            return sheet && sheet->property("opened").toBool();
        }));
        QCOMPARE(env.depth(), 2);  // the sheet, not the ad
        QCOMPARE(findAll(sheet, QStringLiteral("adSheetBadge")).size(),
                 ads->data(ads->index(index, 0), Qt::UserRole + 1).toMap().value("allBadges").toList().size());
    }

    // Menu and city chips tell the user when there is nothing to choose from yet.
    void chipsWithoutLists_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("message");
        QTest::newRow("menu") << "adsMenuKey" << "دسته‌بندی‌ای برای نمایش یافت نشد.";
        QTest::newRow("city") << "adsCityKey" << "لیست شهرها آماده نیست. دوباره تلاش کنید.";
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
        QVERIFY(tap(findItem(page, chip)));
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
