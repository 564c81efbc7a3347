// The category grid, the breadcrumbs strip, the back key and the two sheets of the ads page,
// in a QML engine against the fake service: each step sends the requests it should.

#include "ads_view_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace adstest;
using velmora::testing::tap;
using velmora::testing::waitUntil;

namespace {

// Path under which the fake service records the requests for one level of the category tree;
// counts of these requests are running totals for the whole test.
const QString kLevel = QStringLiteral("frontend/ads/categories");

// A missing key comes back as "<absent>", not as an empty text, so a test can tell a parameter
// that was left out from one sent without a value. The "show all ads" row relies on this for
// parent_id. The value is fully decoded, so it compares as plain text.
QString param(const fake::RecordedRequest &request, const QString &name)
{
    const QUrlQuery query = request.query();
    return query.hasQueryItem(name) ? query.queryItemValue(name, QUrl::FullyDecoded)
                                    : QStringLiteral("<absent>");
}

// Pushes the page and waits until its first loads are over, or returns null when that does not
// happen, which callers check with QVERIFY. Counts taken after it therefore start from a page at
// rest, and "one more request" in a test means one caused by the step under test.
QQuickItem *openPage(ViewEnv &env)
{
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    if (!page)
        return nullptr;
    QObject *controller = controllerOf(page);
    // The list, the grid's level and the flat tree are separate loads, so each is waited for. Nine
    // is the size of the grid's top level, which a later test checks again before it compares
    // names.
    if (!waitUntil([&] { return controller->property("count").toInt() > 0
                                && controller->property("categories").toList().size() == 9
                                && controller->property("categoriesFlat").toList().size() > 0
                                && !controller->property("isLoading").toBool(); }))
        return nullptr;
    return page;
}

// Waits for the page's list load and level load that follow a step.
bool settled(ViewEnv &env, QObject *controller, qsizetype levels, qsizetype lists)
{
    // Both thresholds are totals since the service started, so callers pass a baseline plus the
    // requests they expect, or 0 to leave that kind out. More requests than asked for also pass: a
    // test that needs an exact number compares the count again afterwards.
    const bool done = waitUntil([&] {
        return env.service->requestsTo(kLevel).size() >= levels && env.indexRequests().size() >= lists
               && !controller->property("isLoading").toBool()
               && !controller->property("isNavigating").toBool();
    });
    // A timeout alone would not say which of the four conditions failed, so their values are
    // printed before the caller's QVERIFY reports the failure.
    if (!done)
        qWarning().noquote() << "not settled: levels" << env.service->requestsTo(kLevel).size() << "of" << levels
                             << "lists" << env.indexRequests().size() << "of" << lists
                             << "loading" << controller->property("isLoading").toBool()
                             << "navigating" << controller->property("isNavigating").toBool();
    return done;
}

// Looks through the direct QObject children of the page, not its visual items, and returns null
// while the sheet does not exist yet. Tests poll it with waitUntil, since a sheet may first have
// to wait for its data.
QObject *sheetOf(QQuickItem *page, const QString &name)
{
    for (QObject *child : page->children()) {
        if (child->objectName() == name)
            return child;
    }
    return nullptr;
}

}  // namespace

// Each test builds its own ViewEnv and page, so request counts, scripted answers and the stored
// location do not carry over. A step is made by a tap or by invoking a method of the QML page,
// then judged by the controller's properties and by the requests the service recorded.
class TestAdsNavigationViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks from the top into 3, on into 31 and back to 3. Each of the three steps must add at
    // least one level request and one list request to the baselines, hence the + 1, + 2 and + 3.
    void gridStepsInAndOut()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        const qsizetype levels = env.service->requestsTo(kLevel).size();
        const qsizetype lists = env.indexRequests().size();

        // value(0) gives null for an empty list, where first() would assert and end the whole run.
        QQuickItem *t3 = visibleItems(page, QStringLiteral("categoryTile_3")).value(0);
        QVERIFY(tap(t3));
        QVERIFY(settled(env, controller, levels + 1, lists + 1));
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "parent_id"), QStringLiteral("3"));
        QCOMPARE(env.lastIndexParam("category_id"), QStringLiteral("3"));
        QVERIFY(findItem(page, QStringLiteral("adsBreadcrumbsSlot"))->isVisible());
        QQuickItem *grid = findItem(page, QStringLiteral("adsCategoryGridSlot"));
        // settled() watches the controller, while busyId belongs to the grid. The grid must have
        // finished its own step before the next tile is tapped.
        QVERIFY(waitUntil([&] { return grid->property("busyId").isNull(); }));
        // Below a top-level category the service names no grandparent: no back tile.
        QVERIFY(laidOut(env, page));
        // An absent tile proves something only after layout: before it, the list could be empty
        // because the tiles were not built yet.
        QVERIFY(visibleItems(page, QStringLiteral("categoryTile_back")).isEmpty());

        // Category 31 lies one level deeper, so here a way back to 3 exists and the back tile
        // tapped next is there.
        QVERIFY(tap(visibleItems(page, QStringLiteral("categoryTile_31")).value(0)));
        QVERIFY(settled(env, controller, levels + 2, lists + 2));
        QVERIFY(waitUntil([&] { return grid->property("busyId").isNull(); }));

        // Back one level: the list follows.
        QVERIFY(tap(visibleItems(page, QStringLiteral("categoryTile_back")).value(0)));
        QVERIFY(settled(env, controller, levels + 3, lists + 3));
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "parent_id"), QStringLiteral("3"));
        QCOMPARE(env.lastIndexParam("category_id"), QStringLiteral("3"));
        QCOMPARE(controller->property("categoryId").toInt(), 3);
    }

    // Entering category 3 already lists its ads, so its "all" tile has nothing new to show in the
    // list. It asks the service for the same parent without the child categories and leaves the
    // ads alone.
    void allOfLevelThenBack()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QQuickItem *grid = findItem(page, QStringLiteral("adsCategoryGridSlot"));
        QVERIFY(tap(visibleItems(page, QStringLiteral("categoryTile_3")).value(0)));
        QVERIFY(waitUntil([&] { return grid->property("busyId").isNull()
                                       && controller->property("parentId").toInt() == 3; }));
        const qsizetype lists = env.indexRequests().size();

        QVERIFY(waitUntil([&] { return visibleItems(page, QStringLiteral("categoryTile_all")).value(0) != nullptr; }));
        QVERIFY(tap(visibleItems(page, QStringLiteral("categoryTile_all")).value(0)));
        // busyId was already null before the tap, so by itself it could pass too early.
        // parentAllMode shows that the tap took effect.
        QVERIFY(waitUntil([&] { return grid->property("busyId").isNull()
                                       && grid->property("parentAllMode").toBool(); }));
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "include_categories"), QStringLiteral("false"));
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "parent_id"), QStringLiteral("3"));
        // A request that must not be sent cannot be waited for, so stray effects get their chance
        // to appear before the count is compared.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), lists);  // the list stays
    }

    // Starts deep in the tree by jumping to 31, steps up with a crumb, then presses the back key
    // twice: the first press is used up by the grid, the second releases the page.
    void crumbTapAndBackKey()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(31)));
        // The trail of 31 has three entries, and the chip tapped below, number 1, is the middle
        // one: category 3, as the checks after the tap show.
        QVERIFY(waitUntil([&] { return controller->property("breadcrumbs").toList().size() == 3
                                       && !controller->property("isNavigating").toBool(); }));
        const qsizetype lists = env.indexRequests().size();

        QVERIFY(tap(findItem(page, QStringLiteral("breadcrumbChip1"))));
        // 0 leaves the level requests out of the wait; the parentId check below covers the level,
        // and one more list request is expected.
        QVERIFY(settled(env, controller, 0, lists + 1));
        QCOMPARE(controller->property("parentId").toInt(), 3);
        QCOMPARE(env.lastIndexParam("category_id"), QStringLiteral("3"));

        // The back key below the top level returns the grid to the top and keeps the page,
        // the category and the list; at the top level it lets the page go.
        QVariant mayLeave;
        // Untyped QML functions return a QVariant, so the result has to be received as one. False
        // means the page used the key itself and must stay.
        QMetaObject::invokeMethod(page, "onWillPopWithCtrl", Q_RETURN_ARG(QVariant, mayLeave));
        QVERIFY(!mayLeave.toBool());
        QVERIFY(waitUntil([&] { return controller->property("parentId").isNull(); }));
        // The grid's level and the chosen category are separate state: parentId is null again
        // while categoryId is still 3.
        QCOMPARE(controller->property("categoryId").toInt(), 3);
        // The one request above the baseline is the crumb's, so the back key added none.
        QCOMPARE(env.indexRequests().size(), lists + 1);
        QMetaObject::invokeMethod(page, "onWillPopWithCtrl", Q_RETURN_ARG(QVariant, mayLeave));
        QVERIFY(mayLeave.toBool());
    }

    // In the first two rows the chosen category is both the parent of the level request and the
    // category of the list, and no child categories are asked for. Showing every ad drops
    // parent_id altogether, asks for the categories again and lists without a category.
    void categorySheetChoices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("parentId");       // of the level request
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("listCategory");
        QTest::newRow("a leaf") << "leaf" << "312" << "false" << "312";
        QTest::newRow("show all of a long-pressed category") << "level" << "3" << "false" << "3";
        QTest::newRow("show all ads") << "all" << "<absent>" << "true" << "";
    }

    void categorySheetChoices()
    {
        QFETCH(QString, choice);
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Category 2 is chosen first so that each row is a real change, "show all ads" included:
        // without it there would be no category to clear.
        QMetaObject::invokeMethod(controller, "selectCategory", Q_ARG(QVariant, QVariant(2)), Q_ARG(bool, true));
        QVERIFY(waitUntil([&] { return !controller->property("isLoading").toBool(); }));
        const qsizetype levels = env.service->requestsTo(kLevel).size();
        const qsizetype lists = env.indexRequests().size();

        // With an id and a name the sheet opens inside that category, as after a long press on its
        // tile. With two empty values it opens at the top of the tree.
        if (choice == QLatin1String("level"))
            QMetaObject::invokeMethod(page, "openCategoryFlow", Q_ARG(QVariant, QVariant(3)),
                                      Q_ARG(QVariant, QStringLiteral("کالای دیجیتال")));
        else
            QMetaObject::invokeMethod(page, "openCategoryFlow", Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()));
        QObject *sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = sheetOf(page, QStringLiteral("categorySheet"))) != nullptr; }));
        QQuickItem *menu = findItem(sheet, QStringLiteral("categoryFlatMenu"));
        QVERIFY(menu);
        // The taps on 3 and 31 just move the menu down; the tap on 312 makes the choice. A reload
        // for a passing step would break the exact count at the end.
        if (choice == QLatin1String("leaf")) {
            // Down the tree from its top level.
            for (int id : {3, 31, 312})
                QMetaObject::invokeMethod(menu, "tapItem", Q_ARG(QVariant, QVariant(id)));
        } else {
            // The long-pressed category's own show-all, or the top level's, which shows every ad.
            QMetaObject::invokeMethod(menu, "tapShowAll");
        }
        QVERIFY(settled(env, controller, levels + 1, lists + 1));
        velmora::testing::allowStrayEffects();
        const auto level = env.service->requestsTo(kLevel).last();
        QTEST(param(level, "parent_id"), "parentId");
        QTEST(param(level, "include_categories"), "include");
        QTEST(env.lastIndexParam("category_id"), "listCategory");
        // A new category starts the list again from its first page.
        QCOMPARE(env.lastIndexParam("page"), QStringLiteral("1"));
        // settled() would accept a second reload, so the exact count is checked here, after stray
        // effects had their chance.
        QCOMPARE(env.indexRequests().size(), lists + 1);  // one reload
    }

    // A search marks the matched part of a category's name without splitting the name into
    // separate text runs (which would break the joining of its Persian letters).
    void searchMarksTheMatchInsideTheName()
    {
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QMetaObject::invokeMethod(page, "openCategoryFlow", Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()));
        QObject *sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = sheetOf(page, QStringLiteral("categorySheet"))) != nullptr; }));
        QQuickItem *menu = findItem(sheet, QStringLiteral("categoryFlatMenu"));
        QVERIFY(menu);
        // These are the second and third of the four letters in the name of 312, so the match
        // begins and ends inside a joined word, the case where splitting the text would show.
        findItem(menu, QStringLiteral("categoryFlatMenuSearch"))->setProperty("text", QStringLiteral("بل"));
        QQuickItem *row = nullptr;
        QVERIFY(waitUntil([&] { return (row = findItem(menu, QStringLiteral("categoryFlatRow_312"))) != nullptr; }));
        QQuickItem *name = findItem(row, QStringLiteral("categoryFlatRowName"));
        QVERIFY(name);
        // The text property must still hold the whole name, with the match marked as a selection
        // over it. A name built from pieces or from markup would fail one of these two checks.
        QCOMPARE(name->property("text").toString(), QStringLiteral("تبلت"));
        QCOMPARE(name->property("selectedText").toString(), QStringLiteral("بل"));
    }

    // The menu chip opens the category sheet on the top level of the tree, from where every
    // category can be reached, however the service marks that level: by a root node that the
    // top categories name as their parent, or by a root id of 0 with top categories that have
    // no parent.
    void menuChipOpensTheTopLevel_data()
    {
        QTest::addColumn<QByteArray>("tree");  // empty: the service's own
        QTest::addColumn<QStringList>("top");  // empty: the grid's top level
        QTest::newRow("root node") << QByteArray() << QStringList();
        // Categories 1 and 2 name no parent and 11 lies under 1, so the expected top level is the
        // names of 1 and 2, in that order, without 11.
        QTest::newRow("root 0, top categories without parent")
            << QByteArray(R"({"succeed":true,"root_id":0,"root_name":"همه","data":[
                   {"id":1,"name":"املاک","parent_id":null,"depth":0,"order":1,"has_children":true},
                   {"id":11,"name":"فروش مسکونی","parent_id":1,"depth":1,"order":1,"has_children":false},
                   {"id":2,"name":"خدمات","parent_id":null,"depth":0,"order":2,"has_children":false}]})")
            << QStringList{QStringLiteral("املاک"), QStringLiteral("خدمات")};
    }

    void menuChipOpensTheTopLevel()
    {
        QFETCH(QByteArray, tree);
        QFETCH(QStringList, top);
        ViewEnv env;
        // Scripted before the page is pushed, because opening the page loads the flat tree. The
        // grid's own level is not scripted and keeps its nine categories, which openPage() waits
        // for.
        if (!tree.isEmpty())
            env.service->script("GET", "frontend/ads/categories/flat", answer(200, tree));
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        // For the service's own tree the expected names are read from the grid, so sheet and grid
        // are compared with each other. The count of nine keeps two empty lists from passing as
        // equal.
        if (top.isEmpty()) {
            for (const QVariant &category : controllerOf(page)->property("categories").toList())
                top.append(category.value<velmora::ads::CategoryModel>().name);
            QCOMPARE(top.size(), 9);
        }

        QVERIFY(tap(findItem(page, QStringLiteral("adsMenuKey"))));
        QObject *sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = sheetOf(page, QStringLiteral("categorySheet"))) != nullptr; }));
        // The rows and canGoBack belong to the menu's navigation object, not to the visual item
        // that findItem() returns.
        QObject *menu = qvariant_cast<QObject *>(findItem(sheet, QStringLiteral("categoryFlatMenu"))->property("navigation"));
        QVERIFY(menu);
        QStringList shown;
        // Rows of another kind are not categories and would upset the comparison, so just the
        // items are kept, in the order shown.
        for (const QVariant &row : menu->property("rows").toList()) {
            if (row.toMap().value(QStringLiteral("kind")) == QLatin1String("item"))
                shown.append(row.toMap().value(QStringLiteral("name")).toString());
        }
        QCOMPARE(shown, top);
        // Matching names are not enough: the menu must also have no level above this one.
        QVERIFY(!menu->property("canGoBack").toBool());
    }

    void citySheetChoices_data()
    {
        QTest::addColumn<qint64>("place");  // 0: the whole-country row
        QTest::addColumn<QString>("name");
        QTest::newRow("a city") << qint64(112) << QStringLiteral("کاشان");
        QTest::newRow("whole country") << qint64(0) << QStringLiteral("همه ایران");
    }

    // A city is reached through its province: tapping 3 opens it and tapping 112 picks the city.
    // The whole-country row has place 0 in the data, but what is requested and stored for it is
    // location 1.
    void citySheetChoices()
    {
        QFETCH(qint64, place);
        QFETCH(QString, name);
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Starts from location 3, so that returning to the whole country is a change and has to
        // send a new list request.
        if (place == 0) {
            QMetaObject::invokeMethod(controller, "setLocation", Q_ARG(qint64, 3), Q_ARG(QString, QStringLiteral("اصفهان")));
            QVERIFY(waitUntil([&] { return env.lastIndexParam("location_id") == QLatin1String("3")
                                           && !controller->property("isLoading").toBool(); }));
        }
        QMetaObject::invokeMethod(page, "openCityFlow");
        QMetaObject::invokeMethod(page, "openCityFlow");  // ignored while the list loads
        QObject *sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = sheetOf(page, QStringLiteral("locationSheet"))) != nullptr; }));
        // Exactly one request shows that the second call of openCityFlow did nothing.
        QCOMPARE(env.service->requestsTo(QStringLiteral("frontend/locations/flat")).size(), 1);
        QQuickItem *menu = findItem(sheet, QStringLiteral("locationFlatMenu"));
        QVERIFY(menu);
        const qsizetype lists = env.indexRequests().size();
        if (place == 0) {
            QMetaObject::invokeMethod(menu, "tapAllIran");
        } else {
            QMetaObject::invokeMethod(menu, "tapPlace", Q_ARG(QVariant, QVariant(3)), Q_ARG(QVariant, QVariant()));
            QMetaObject::invokeMethod(menu, "tapPlace", Q_ARG(QVariant, QVariant(place)), Q_ARG(QVariant, name));
        }
        QVERIFY(settled(env, controller, 0, lists + 1));
        QCOMPARE(controller->property("locationName").toString(), name);
        QCOMPARE(env.lastIndexParam("location_id"), QString::number(place == 0 ? 1 : place));
        // The entry is compared as text, so the order of the keys and the absence of blanks count:
        // the city gives id 112 followed by its name.
        const QString entry = QStringLiteral(R"({"id":%1,"name":"%2"})").arg(place == 0 ? 1 : place).arg(name);
        // The store is written apart from the list request, so the entry may arrive after the page
        // has settled.
        QVERIFY(waitUntil([&] { return env.secure->values.value(QStringLiteral("ads_location")) == entry; }));
    }

    // A category level of thousands of tiles costs what one screen of them costs: the grid
    // builds only the tiles in sight (and recycles them), so memory hardly grows and a tile far
    // down the level is built once the list is scrolled to it. The time to the next frame is
    // reported, not checked: a busy machine stretches it, while the count of tiles built is
    // what a level that builds every tile would fail (minutes to its frame, gigabytes).
    void largeLevelCostsOneScreen_data()
    {
        // Two sizes a factor of ten apart are held to the same limits, which a cost that grows
        // with the level could not meet.
        QTest::addColumn<int>("tiles");
        QTest::newRow("3,000 tiles") << 3000;
        QTest::newRow("30,000 tiles") << 30000;
    }

    void largeLevelCostsOneScreen()
    {
        QFETCH(int, tiles);
        ViewEnv env;
        QQuickItem *page = openPage(env);
        QVERIFY(page);
        auto *controller = qobject_cast<velmora::ads::AdsController *>(controllerOf(page));
        QVERIFY(controller);
        // With a first frame drawn, the memory used to show the page at all falls before the
        // baseline and is not charged to the large level.
        QVERIFY(velmora::testing::waitForFrame(env.view.get()));

        // Ids run from 100001 to 100000 + tiles, clear of the small ids used in the other tests,
        // and a tile's place in the level can be worked out from its id.
        nlohmann::ordered_json categories = nlohmann::ordered_json::array();
        for (int i = 1; i <= tiles; ++i) {
            categories.push_back({{"id", 100000 + i},
                                  {"name", "دسته " + std::to_string(i)},
                                  {"icon", {"icong", "car"}},
                                  {"has_children", false}});
        }
        // No way back and no "show all" are offered, so that the level consists of the categories
        // alone. The scroll below counts on this when it works out which tile begins a row.
        const nlohmann::ordered_json level = {{"succeed", true},
                                              {"data", categories},
                                              {"parent_id", 5},
                                              {"can_back", false},
                                              {"show_all", false},
                                              {"back_to", nullptr},
                                              {"filters", nlohmann::ordered_json::array()},
                                              {"breadcrumbs", nlohmann::ordered_json::array()}};
        // The last argument scripts the answer for one request.
        env.service->script("GET", kLevel, answer(200, QByteArray::fromStdString(level.dump())), 1);

        // From asking for the level to the first frame drawn with it (the answer comes from
        // this process's own fake service).
        const qint64 rssBefore = residentKiB();
        QElapsedTimer sinceAsked;
        qint64 toFrame = -1;
        // Connected before the level is asked for, so no frame is missed. With the page as context
        // the lambda runs in the page's thread even if the signal comes from a render thread, so
        // it can use the controller and the locals without a lock.
        QObject::connect(env.view.get(), &QQuickWindow::frameSwapped, page, [&] {
            // Frames drawn before the answer arrived do not count, and once a time is taken later
            // frames leave it alone.
            if (toFrame < 0 && controller->categories().size() == tiles)
                toFrame = sinceAsked.elapsed();
        });
        sinceAsked.start();
        controller->fetchCategories(true, QVariant(5));
        QVERIFY(waitUntil([&] { return controller->categories().size() == tiles; }));
        // A scene without changes draws nothing, so each round of the wait asks for a frame.
        QVERIFY(waitUntil([&] { env.view->update(); return toFrame >= 0; }));
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        const qint64 grown = (residentKiB() - rssBefore) / 1024;
        qInfo("%d tiles: next frame after %lld ms, memory grew by %lld MB, %d tile views built",
              tiles, toFrame, grown, countTiles(page));
        QVERIFY2(grown < 100, qPrintable(QStringLiteral("%1 MB").arg(grown)));
        // The same limit for 3,000 and 30,000 tiles: the number built follows the window, not the
        // level.
        QVERIFY2(countTiles(page) < 250, qPrintable(QString::number(countTiles(page))));
        QVERIFY(!visibleItems(page, QStringLiteral("categoryTile_100001")).isEmpty());

        // Far down the level: the list scrolled there shows those tiles.
        QQuickItem *list = findItem(page, QStringLiteral("adsList"));
        // Three tiles to a row: 3,000 tiles give row 500 and tile 101501, 30,000 give row 5000 and
        // tile 115001, each the first of its row.
        const int row = (tiles / 2) / 3;
        // A list view's content need not begin at 0, so the offset is counted from originY. Row
        // 500 lies 8 + 500 * 124 = 62008 below it.
        list->setProperty("contentY", list->property("originY").toReal() + 8 + row * 124);
        QVERIFY(velmora::testing::waitForPolish(env.view.get()));
        const QString far = QStringLiteral("categoryTile_%1").arg(100000 + row * 3 + 1);
        QVERIFY(waitUntil([&] { return !visibleItems(page, far).isEmpty(); }));
        QQuickItem *tile = visibleItems(page, far).first();
        // An item can be visible and still lie outside the window, so its rectangle is mapped to
        // the scene and tested against the view.
        const QRectF shown = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
        QVERIFY2(QRectF(QPointF(0, 0), env.view->size()).intersects(shown), "the tile is in view");
        // Counted again after the jump: tiles left behind must not pile up.
        QVERIFY(countTiles(page) < 250);
    }

private:
    // The resident memory of this process.
    static qint64 residentKiB()
    {
        // Without a readable status file the result is 0 for both readings, so the growth is 0 as
        // well and the tile count is the check that remains.
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        // Files under /proc report a size of 0, so the text is read whole and then split, not read
        // until atEnd(). A line such as "VmRSS: 204800 kB" loses its six-character label and its
        // unit and gives 204800.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return 0;
    }

    // The tile views that exist, shown or not.
    static int countTiles(QQuickItem *root)
    {
        // Walks the visual tree and matches by name prefix, so tiles kept hidden for reuse count
        // too.
        int count = root->objectName().startsWith(QLatin1String("categoryTile_")) ? 1 : 0;
        for (QQuickItem *child : root->childItems())
            count += countTiles(child);
        return count;
    }
};

// The window under test needs a GUI application object, which this macro creates.
QTEST_MAIN(TestAdsNavigationViews)
#include "tst_ads_navigation_views.moc"
