// Screenshots of the ads page for a person to look at, and a scroll through the whole list
// that reports how evenly the frames came. Run under a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" ads_screenshots <output folder>
// (Material controls are drawn only with OpenGL).
#include "ads_view_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>

using namespace adstest;
using velmora::testing::waitUntil;

namespace {

// Must be set before the first save; main does so from the first argument.
QString g_folder;

// Lets the window settle for settleMs with events still running, then grabs it and writes
// <name>.png into the folder. A repeated name overwrites the earlier picture, so names have to
// differ between scenes and window sizes.
void save(QQuickWindow *window, const QString &name, int settleMs = 700)
{
    QTest::qWait(settleMs);
    const QImage image = window->grabWindow();
    const QString path = QDir(g_folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    qInfo().noquote() << "saved" << path << image.size();
}

// Opens the ads page and returns once it has at least one row and the stack's transition is over.
// The error and loading scenes in main push the page themselves: they picture a page without rows,
// and the count awaited here would not come.
QQuickItem *openPage(ViewEnv &env)
{
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    QObject *controller = controllerOf(page);
    waitUntil([&] { return controller->property("count").toInt() > 0; });
    // The stack is busy while the page slides in; a picture or a key press before that would meet
    // a moving page.
    waitUntil([&] { return !env.stack->property("busy").toBool(); });
    return page;
}

// Flicks through the whole list (pages load on the way) and reports the frame gaps.
void scrollThrough(ViewEnv &env, QQuickItem *page)
{
    QQuickItem *list = findItem(page, QStringLiteral("adsList"));
    QObject *controller = controllerOf(page);
    QList<qint64> gaps;
    QElapsedTimer clock;
    clock.start();
    // -1 means no frame seen yet: the first swap only sets the starting point, so 101 swaps give
    // 100 gaps.
    qint64 last = -1;
    auto connection = QObject::connect(env.view.get(), &QQuickWindow::frameSwapped, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            gaps.append(now - last);
        last = now;
    });
    QElapsedTimer total;
    total.start();
    // Twenty seconds is the upper limit, in case the end of the list is never reached.
    while (total.elapsed() < 20000) {
        // A negative vertical velocity moves the content up, towards the end of the list. The wait
        // after it lets the flick run and further pages load before the next one.
        QMetaObject::invokeMethod(list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -2500));
        QTest::qWait(450);
        // Both conditions are needed: the list also stands at its end while a further page is
        // still on its way.
        if (!controller->property("hasMore").toBool() && list->property("atYEnd").toBool())
            break;
    }
    // The handler writes to local variables by reference, so it has to be disconnected before the
    // gaps are sorted and before the function returns.
    QObject::disconnect(connection);
    std::sort(gaps.begin(), gaps.end());
    // Nanoseconds to milliseconds with one decimal: 16683000 becomes "16.7".
    auto ms = [](qint64 ns) { return QString::number(ns / 1e6, 'f', 1); };
    // With no gaps there is no element to read for the median or the worst.
    if (!gaps.isEmpty()) {
        // The gaps are sorted, so positions give the figures: with 200 gaps the median is at index
        // 100, the 95th percentile at 200 * 95 / 100 = 190 and the worst at 199. With a single gap
        // all three read index 0.
        qInfo().noquote() << "scroll:" << controller->property("count").toInt() << "ads,"
                          << gaps.size() << "frames in" << total.elapsed() << "ms; median gap"
                          << ms(gaps.at(gaps.size() / 2)) << "ms, 95th"
                          << ms(gaps.at(gaps.size() * 95 / 100)) << "ms, worst" << ms(gaps.last())
                          << "ms";
    }
}

// A failed load over the rows, a failed further page at the list's end, the filters list,
// and the keyboard's focus ring, at `size`.
void recoveryAndKeyboardScreens(QSize size, const QString &suffix)
{
    {
        ViewEnv env(size);
        QQuickItem *page = openPage(env);
        QObject *controller = controllerOf(page);
        // The first load must be over before the failure is scripted, so that the failure meets
        // the further page and not the first one.
        waitUntil([&] { return !controller->property("isLoading").toBool(); });
        env.service->script("GET", kIndex, answer(500, R"({"succeed":false,"message":"خطای سرور؛ دوباره تلاش کنید."})"));
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        // The last scroll position is origin + content height - visible height: 0 + 5000 - 700 =
        // 4300. The origin is added because a ListView may move it away from 0 as rows are created
        // and removed.
        list->setProperty("contentY", list->property("originY").toReal() + list->property("contentHeight").toReal()
                                          - list->height());
        waitUntil([&] { return controller->property("furtherPageFailed").toBool()
                               && !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("ads_failed_further_page") + suffix, 900);
    }
    {
        // A search failed, then asked again from the end of the rows it left: it fails there.
        ViewEnv env(size);
        QQuickItem *page = openPage(env);
        QObject *controller = controllerOf(page);
        waitUntil([&] { return !controller->property("isLoading").toBool(); });
        env.service->script("GET", kIndex, answer(500, R"({"succeed":false,"message":"خطای سرور؛ دوباره تلاش کنید."})"));
        QMetaObject::invokeMethod(controller, "searchAds", Q_ARG(QString, QStringLiteral("آیفون")));
        // hasError alone is not enough: the picture is taken only when loading has stopped too.
        waitUntil([&] { return controller->property("hasError").toBool() && !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("ads_failed_search") + suffix, 900);
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        QTest::qWait(1100);  // past the pause before a retry
        // The failed search left the earlier rows in place, so there is still an end to scroll to,
        // and reaching it asks again.
        list->setProperty("contentY", list->property("originY").toReal() + list->property("contentHeight").toReal()
                                          - list->height());
        waitUntil([&] { return controller->property("furtherPageFailed").toBool()
                               && !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("ads_failed_search_retried_at_end") + suffix, 900);
    }
    {
        ViewEnv env(size);
        QQuickItem *page = openPage(env);
        QObject *controller = controllerOf(page);
        // The categories must have arrived before the service goes away, as the tile is opened
        // from them.
        waitUntil([&] { return controller->property("categories").toList().size() > 0; });
        const qint64 chosen = 1;
        // Destroys the fake service instead of scripting an answer: the next request gets no HTTP
        // reply at all, unlike the 500 in the scenes above. env.service must not be used after
        // this in the block.
        env.service.reset();
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("adsCategoryGridSlot")), "openCategory",
                                  Q_ARG(QVariant, chosen));
        waitUntil([&] { return controller->property("hasError").toBool()
                               && !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("ads_failed_load_keeps_rows") + suffix, 900);

        // The keyboard's ring on the second category tile: Tab into the grid, Left to the next.
        findItem(page, QStringLiteral("adsMenuKey"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(env.view.get(), Qt::Key_Tab);
        QTest::keyClick(env.view.get(), Qt::Key_Left);
        save(env.view.get(), QStringLiteral("ads_focus_tile") + suffix, 500);
    }
    {
        // Enter on a category tile: the new level shows with the ring on its first tile.
        ViewEnv env(size);
        QQuickItem *page = openPage(env);
        QObject *controller = controllerOf(page);
        waitUntil([&] { return controller->property("categories").toList().size() > 0
                               && !controller->property("isLoading").toBool(); });
        // The focus reason matters: Qt Quick Controls show their visual focus for keyboard reasons
        // such as Tab, not for a plain forced focus.
        findItem(page, QStringLiteral("adsMenuKey"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(env.view.get(), Qt::Key_Tab);
        // The focused item sits inside the tile and the name is on its parent. Gives an empty
        // string when nothing has the focus, so the comparisons below simply fail.
        const auto onTile = [&env] {
            QQuickItem *focus = env.view->activeFocusItem();
            return focus && focus->parentItem() ? focus->parentItem()->objectName() : QString();
        };
        // The name is checked before each press, so there is no press at all if Tab already landed
        // on the tile. The limit of 20 ends the loop if the tile is never met.
        for (int i = 0; i < 20 && onTile() != QLatin1String("categoryTile_1"); ++i)
            QTest::keyClick(env.view.get(), Qt::Key_Left);
        QTest::keyClick(env.view.get(), Qt::Key_Return);
        // The level must be 1 and loaded, and the focus on a tile other than the one entered;
        // without the last check the old tile, still focused, would pass for the new level's.
        waitUntil([&] { return controller->property("parentId").toLongLong() == 1
                               && !controller->property("isLoading").toBool()
                               && onTile().startsWith(QLatin1String("categoryTile_"))
                               && onTile() != QLatin1String("categoryTile_1"); });
        save(env.view.get(), QStringLiteral("ads_category_tile_entered") + suffix, 900);
    }
    {
        ViewEnv env(size);
        QQuickItem *page = openPage(env);
        QObject *controller = controllerOf(page);
        QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(211)));
        // The filters are awaited as well as the end of the navigation, since one of them is
        // applied next.
        waitUntil([&] { return !controller->property("isNavigating").toBool()
                               && controller->property("filters").toList().size() > 0; });
        QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_ARG(QString, QStringLiteral("سفید")),
                                  Q_ARG(QString, QStringLiteral("color")), Q_ARG(qint64, 14),
                                  Q_ARG(QString, QStringLiteral("سفید")), Q_ARG(QJSValue, QJSValue()));
        // The count shows that the filter was taken, the loading flag that its rows have come.
        waitUntil([&] { return controller->property("activeFilterCount").toInt() == 1
                               && !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("ads_crumbs_and_filters") + suffix, 900);
        QVariant sheet;
        QMetaObject::invokeMethod(findItem(page, QStringLiteral("adsFiltersBar")), "openFilterList",
                                  Q_RETURN_ARG(QVariant, sheet));
        save(env.view.get(), QStringLiteral("ads_filter_list") + suffix, 900);
    }
}

}  // namespace

// Runs the scenes one after another, each with its own ViewEnv, so scripted failures and scroll
// positions don't carry over. Inside the first block the order does matter: one page is scrolled,
// searched and covered by dialogs in turn.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(g_folder);
    const QSize size(480, 860);

    {
        ViewEnv env(size);
        QQuickItem *page = openPage(env);
        save(env.view.get(), QStringLiteral("ads_page"), 1500);

        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        list->setProperty("contentY", list->property("originY").toReal() + 1200);
        save(env.view.get(), QStringLiteral("ads_page_scrolled"), 1200);

        scrollThrough(env, page);
        save(env.view.get(), QStringLiteral("ads_page_end"), 1000);
        // The scroll left the list at its end or wherever the time limit stopped it; the search
        // pictures start from the top.
        QMetaObject::invokeMethod(page, "scrollToTop");
        QTest::qWait(600);

        QObject *controller = controllerOf(page);
        QMetaObject::invokeMethod(controller, "searchAds", Q_ARG(QString, QStringLiteral("آپارتمان")));
        waitUntil([&] { return !controller->property("isLoading").toBool(); });
        save(env.view.get(), QStringLiteral("ads_page_search_active"), 1500);

        QVariant dialog;
        QMetaObject::invokeMethod(page, "openSearchDialog", Q_RETURN_ARG(QVariant, dialog));
        save(env.view.get(), QStringLiteral("ads_search_dialog"));
        // The same open dialog is pictured twice, the second time with its text cleared through
        // the property.
        qvariant_cast<QObject *>(dialog)->setProperty("text", QString());
        save(env.view.get(), QStringLiteral("ads_search_dialog_empty"));
        QMetaObject::invokeMethod(qvariant_cast<QObject *>(dialog), "dismiss");
        // The dialog needs time to go before the next search is pictured.
        QTest::qWait(400);

        // A row with more badges than fit, and its sheet.
        QMetaObject::invokeMethod(controller, "searchAds", Q_ARG(QString, QStringLiteral("پلی‌استیشن")));
        waitUntil([&] { return !controller->property("isLoading").toBool(); });
        QTest::qWait(300);
        // The sheet is opened by the row, not by the badge, so the parents are climbed until one
        // is named adListItem, or until there are none left. The first badge with such a row is
        // enough.
        for (QQuickItem *more : visibleItems(page, QStringLiteral("adMoreBadges"))) {
            QQuickItem *row = more->parentItem();
            while (row && row->objectName() != QLatin1String("adListItem"))
                row = row->parentItem();
            if (row) {
                QMetaObject::invokeMethod(row, "openAllBadgesSheet", Q_RETURN_ARG(QVariant, dialog));
                save(env.view.get(), QStringLiteral("ads_badges_sheet"));
                break;
            }
        }
    }
    {
        ViewEnv env(size);
        // Scripted before the page is pushed, so that its very first load fails.
        env.service->script("GET", kIndex,
                            answer(401, R"({"succeed":false,"error":"توکن نامعتبر"})"));
        QQuickItem *page = env.push(QStringLiteral("AdsPage"));
        QObject *controller = controllerOf(page);
        waitUntil([&] { return controller->property("hasError").toBool(); });
        save(env.view.get(), QStringLiteral("ads_page_error"));
    }
    {
        ViewEnv env(size);
        // The answer is held back 4000 ms and the picture taken after about 1000, while the page
        // is still loading.
        env.service->script("GET", kIndex, answer(200, listAnswer(0, "{}"), 4000));
        env.push(QStringLiteral("AdsPage"));
        save(env.view.get(), QStringLiteral("ads_page_loading"), 1000);
    }
    // The same scenes at two sizes; the "_wide" suffix keeps the second pass from overwriting the
    // first one's files.
    recoveryAndKeyboardScreens(QSize(480, 860), QString());
    recoveryAndKeyboardScreens(QSize(1200, 900), QStringLiteral("_wide"));
    return 0;
}
