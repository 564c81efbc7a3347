// The category level with its crumbs and back links, the flat trees, and the navigation
// state of the category and city sheets, against the fake service's ads data.

#include "ads_test_env.h"
#include "modules/ads/controllers/category_flat_menu_state.h"
#include "modules/ads/controllers/location_flat_menu_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace adstest;
using velmora::ads::AdsController;
using velmora::ads::CategoryFlatMenuState;
using velmora::ads::CategoryFlatModel;
using velmora::ads::LocationFlatMenuState;
using velmora::ads::LocationFlatModel;
using velmora::testing::waitUntil;

namespace {

// Endpoint paths at the fake service. Tests use them twice: to script the next answer of an
// endpoint before the controller asks, and to read back the recorded requests. Most expectations
// rest on those records, so a count such as "one more level request" shows that a call went out or
// was held back, and not just that the state looks right.
const QString kLevel = QStringLiteral("frontend/ads/categories");
const QString kFlat = QStringLiteral("frontend/ads/categories/flat");
const QString kLocations = QStringLiteral("frontend/locations/flat");

// Gives a missing parameter the marker "<absent>", so that leaving it out and sending it with no
// value compare differently. The root level depends on this: its request must carry no parent_id
// at all.
QString param(const fake::RecordedRequest &request, const QString &name)
{
    const QUrlQuery query = request.query();
    return query.hasQueryItem(name) ? query.queryItemValue(name, QUrl::FullyDecoded)
                                    : QStringLiteral("<absent>");
}

// Runs one level load to its end. True means that the callback ran, not that the load succeeded:
// after a scripted 500 it is still true, so callers check the controller's state afterwards. A
// parent of nullopt asks for the root level.
bool loadLevel(AdsController &controller, bool include, std::optional<qint64> parent)
{
    bool done = false;
    controller.fetchCategories(include, parent, [&] { done = true; });
    return waitUntil([&] { return done; });
}

// Sheet rows mix entries with rows of other kinds, such as "back", so the ids are filtered by
// kind. Order is kept, which lets one comparison check both content and sorting.
QList<qint64> ids(const QVariantList &rows, const QString &kind)
{
    QList<qint64> list;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        if (map.value(QStringLiteral("kind")) == kind)
            list.append(map.value(QStringLiteral("id")).toLongLong());
    }
    return list;
}

// Keeps the crumbs in their order, so comparing the titles also checks the path from home down to
// the current level.
QStringList crumbTitles(const QVariantList &crumbs)
{
    QStringList titles;
    for (const QVariant &crumb : crumbs)
        titles.append(crumb.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

// Builds a category node by hand. The path runs from the topmost ancestor to the node itself: node
// 111 below gets A, AB, ABC.
CategoryFlatModel cat(qint64 id, const QString &name, qint64 parent, qint64 order, bool children,
                      QList<velmora::ads::FlatBreadcrumb> path = {})
{
    CategoryFlatModel node;
    node.id = id;
    node.name = name;
    node.parentId = parent;
    node.order = order;
    node.hasChildren = children;
    node.path = path;
    return node;
}

// Builds a location node. The children flag is set by the caller and not derived from the list, so
// a test can make a place claim children that the list does not hold.
LocationFlatModel place(qint64 id, const QString &name, qint64 parent, qint64 order, bool children)
{
    LocationFlatModel node;
    node.id = id;
    node.name = name;
    node.parentId = parent;
    node.order = order;
    node.hasChildren = children;
    return node;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per data
// row. Each test that talks to the service creates its own Env and controller, so its request
// counts start at zero and no cached tree carries over from another test.
class TestAdsNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Category levels -------------------------------------------------------------------

    void stepsIntoAndOutOfLevels()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, std::nullopt));
        QVERIFY(!controller->parentId());
        QCOMPARE(controller->categories().size(), 9);
        // The root level has a single crumb. goToRoot relies on that to see that there is nowhere
        // to go, as rootNeedsTwoCrumbs shows.
        QCOMPARE(controller->breadcrumbs().size(), 1);
        const auto root = env.service->requestsTo(kLevel).last();
        QCOMPARE(param(root, "parent_id"), QStringLiteral("<absent>"));
        QCOMPARE(param(root, "include_categories"), QStringLiteral("true"));

        QVERIFY(loadLevel(*controller, true, 31));
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "parent_id"), QStringLiteral("31"));
        QCOMPARE(controller->parentId(), std::optional<qint64>(31));
        // The back target comes with the level: from 31 it is 3, the level that goBack loads in
        // breadcrumbMovesLevelAndList.
        QCOMPARE(controller->backTo(), std::optional<qint64>(3));
        QVERIFY(controller->canBack());
        QVERIFY(controller->showAll());
        QCOMPARE(controller->categories().first().name, QStringLiteral("گوشی موبایل"));
        QCOMPARE(controller->breadcrumbs().size(), 3);

        // "All ads of this level": the level without its categories.
        QVERIFY(loadLevel(*controller, false, 31));
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "include_categories"),
                 QStringLiteral("false"));
        QVERIFY(controller->categories().isEmpty());
        // The empty list still belongs to level 31. Leaving out the categories must not be taken
        // for a return to the root.
        QCOMPARE(controller->parentId(), std::optional<qint64>(31));
    }

    // A failed load leaves level 3 and its four categories in place, yet still runs the callback
    // and emits changed, so whoever waits for the load learns that it ended.
    void failedLevelKeepsWhatIsShown()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, 3));
        // Attached after the first load, so the single signal expected below can only come from
        // the failed one.
        QSignalSpy changed(controller.get(), &AdsController::changed);
        env.service->script("GET", kLevel, answer(500, R"({"message":"خطا"})"));
        QVERIFY(loadLevel(*controller, true, 31));
        QCOMPARE(controller->parentId(), std::optional<qint64>(3));
        QCOMPARE(controller->categories().size(), 4);
        QCOMPARE(changed.size(), 1);  // notified all the same
    }

    void breadcrumbMovesLevelAndList_data()
    {
        // Each row starts at level 31 and names a way out of it. The expected value uses the same
        // "<absent>" marker as param(), so the root row can be compared with the requests
        // directly.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expectedCategory");  // of the list request and the level
        QTest::newRow("crumb") << "crumb 3" << "3";
        QTest::newRow("back to the grandparent") << "back" << "3";
        QTest::newRow("home") << "root" << "<absent>";
    }

    // Moving by crumb, back or home sends two requests: one for the level and one for the ad list,
    // both for the same category. isNavigating spans the move and must be false again at the end.
    void breadcrumbMovesLevelAndList()
    {
        QFETCH(QString, action);
        QFETCH(QString, expectedCategory);
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, 31));
        // The setup load has already asked for a level once, so the move is measured against this
        // count.
        const qsizetype levelsBefore = env.service->requestsTo(kLevel).size();

        QList<bool> navigating;
        // Records the flag as it stands at the moment of each signal; a signal spy would only
        // count the signals. The first entry must be true and the last false, so that a view bound
        // to changed sees both the start and the end of the move.
        connect(controller.get(), &AdsController::changed, [&] { navigating.append(controller->isNavigating()); });
        if (action == QLatin1String("back"))
            controller->goBack();
        else if (action == QLatin1String("root"))
            controller->goToRoot();
        else
            controller->goToBreadcrumb(QVariant(3));
        // Checked before the event loop runs again: the flag must be set by the call itself, or a
        // second tap could slip in before the first request is under way.
        QVERIFY(controller->isNavigating());
        QVERIFY(waitUntil([&] { return !controller->isNavigating(); }));

        const auto levels = env.service->requestsTo(kLevel);
        QCOMPARE(levels.size(), levelsBefore + 1);
        QCOMPARE(param(levels.last(), "parent_id"), expectedCategory);
        // Loading a level with fetchCategories asks for no ads, so this one list request comes
        // from the move.
        QCOMPARE(env.indexRequests().size(), 1);
        QCOMPARE(param(env.indexRequests().last(), "category_id"),
                 expectedCategory == QLatin1String("<absent>") ? QStringLiteral("<absent>") : expectedCategory);
        // Another category means another list, so it starts at the first page.
        QCOMPARE(env.lastIndexParam("page"), QStringLiteral("1"));
        // The root has to be mapped to nullopt by hand: toLongLong() on "<absent>" would give 0,
        // which is a different value from no category.
        QCOMPARE(controller->categoryId(),
                 expectedCategory == QLatin1String("<absent>") ? std::nullopt
                                                                : std::optional<qint64>(expectedCategory.toLongLong()));
        QVERIFY(navigating.first());
        QVERIFY(!navigating.last());
    }

    // While one move runs, further crumb, back and home calls do nothing; they are not queued for
    // later either. The first tap decides the category.
    void tapDuringNavigationIsIgnored()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, 31));
        env.service->script("GET", kLevel, answer(200, R"({"succeed":true,"data":[],"parent_id":3,
            "can_back":true,"show_all":true,"back_to":null,"filters":[],"breadcrumbs":[]})", 300));
        controller->goToBreadcrumb(QVariant(3));
        // These three calls follow without a return to the event loop, so the first move cannot
        // have finished when they are made.
        controller->goToBreadcrumb(QVariant(1));
        controller->goBack();
        controller->goToRoot();
        QVERIFY(waitUntil([&] { return !controller->isNavigating(); }));
        // The counts below must not grow, and a wrongly started request would only show up later,
        // so the test pauses before it reads them.
        velmora::testing::allowStrayEffects();
        // Two in all: the setup load of level 31 and the one move to level 3.
        QCOMPARE(env.service->requestsTo(kLevel).size(), 2);
        QCOMPARE(env.indexRequests().size(), 1);
        QCOMPARE(controller->categoryId(), std::optional<qint64>(3));
    }

    // Of overlapping level loads the newest asked for wins. A pull-to-refresh reloads the level
    // once its list has loaded; a crumb tapped meanwhile has asked for another level: the
    // refresh reloads that one, and an older level's answer arriving last never puts the
    // level before it back.
    void newestLevelAskedForWins()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, 31));
        // Builds a level answer with a single category whose name tells which answer ended up on
        // screen. The empty lists are written as array() because empty braces would not produce a
        // JSON array. Inside the lambda the local variable hides the answer() helper, which is
        // used again further down.
        const auto level = [](qint64 parent, const char *name) {
            nlohmann::ordered_json answer = {{"succeed", true},
                                             {"data", {{{"id", 900}, {"name", name}}}},
                                             {"parent_id", parent},
                                             {"can_back", true},
                                             {"show_all", true},
                                             {"back_to", nullptr},
                                             {"filters", nlohmann::ordered_json::array()},
                                             {"breadcrumbs", nlohmann::ordered_json::array()}};
            return QByteArray::fromStdString(answer.dump());
        };

        // The crumb's level is on its way: it is the one to reload.
        fake::ScriptedAnswer crumb = answer(200, level(3, "crumb"));
        // A held answer stays at the service until releaseHeld(), so the test sets the order of
        // the answers itself and does not depend on timing.
        crumb.held = true;
        env.service->script("GET", kLevel, crumb, 1);
        controller->goToBreadcrumb(QVariant(3));
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        // The answer is still held here, so 3 can only come from what was asked for. Taking the
        // shown level, 31, would make a refresh undo the tap.
        QCOMPARE(controller->levelToReload(), QVariant::fromValue(qint64(3)));
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return !controller->isNavigating(); }));
        QCOMPARE(controller->parentId(), std::optional<qint64>(3));

        // An older level load answers after a newer one: it is dropped.
        fake::ScriptedAnswer older = answer(200, level(31, "older"));
        older.held = true;
        env.service->script("GET", kLevel, older, 1);
        // Requests take the scripted answers in order: the first gets the held one, the second
        // gets this one at once.
        env.service->script("GET", kLevel, answer(200, level(1, "newer")), 1);
        // Counts the callback of the overtaken load. Its data is dropped, but the callback must
        // still run exactly once, or its caller would wait forever.
        int olderEnded = 0;
        controller->fetchCategories(true, std::optional<qint64>(31), [&] { ++olderEnded; });
        // The older request must have reached the service before the newer one is sent; otherwise
        // the two could take each other's answers.
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        QVERIFY(loadLevel(*controller, true, 1));
        QCOMPARE(controller->parentId(), std::optional<qint64>(1));
        // Only now does the older answer arrive, with level 1 already shown. Both the parent id
        // and the category name must stay those of the newer answer.
        env.service->releaseHeld();
        QVERIFY(waitUntil([&] { return olderEnded == 1; }));
        QCOMPARE(controller->parentId(), std::optional<qint64>(1));
        QCOMPARE(controller->categories().first().name, QStringLiteral("newer"));
        QCOMPARE(controller->levelToReload(), QVariant::fromValue(qint64(1)));
    }

    // Both requests of the move fail. The flag must drop even so, because a move that never ended
    // would make every later tap be ignored. The level shown stays 31.
    void failedLevelStillEndsNavigation()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, 31));
        env.service->script("GET", kLevel, answer(500, "{}"));
        env.service->script("GET", kIndex, answer(500, "{}"));
        controller->goToBreadcrumb(QVariant(3));
        QVERIFY(waitUntil([&] { return !controller->isNavigating(); }));
        QCOMPARE(controller->parentId(), std::optional<qint64>(31));
    }

    // With one crumb, goToRoot returns without starting a move. The one level request counted
    // below is the setup load, and no ad list is asked for.
    void rootNeedsTwoCrumbs()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, std::nullopt));
        controller->goToRoot();
        QVERIFY(!controller->isNavigating());
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.service->requestsTo(kLevel).size(), 1);
        QCOMPARE(env.indexRequests().size(), 0);
    }

    // Level 3 is a level without a back target. goBack then loads the root, with parent_id left
    // out, and does not stay where it is.
    void backWithoutTargetGoesToRoot()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, true, 3));
        QVERIFY(!controller->backTo());
        controller->goBack();
        QVERIFY(waitUntil([&] { return !controller->isNavigating(); }));
        QVERIFY(!controller->parentId());
        QCOMPARE(param(env.service->requestsTo(kLevel).last(), "parent_id"), QStringLiteral("<absent>"));
        QCOMPARE(controller->categories().size(), 9);
    }

    // ---- Flat trees -------------------------------------------------------------------------

    void flatCategories()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(controller->categoriesFlatRootId().isNull());
        bool ok = false, done = false;
        // Unlike the level load, this callback is told whether the fetch succeeded, so both the
        // result and the end are recorded.
        controller->fetchCategoriesFlat([&](bool result) { ok = result; done = true; });
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(ok);
        QVERIFY(controller->categoriesFlat().size() > 50);
        QCOMPARE(controller->categoriesFlatRootId().toLongLong(), 1000);
        QCOMPARE(controller->categoriesFlatRootName().toString(), QStringLiteral("همه دسته‌بندی‌ها"));

        // A scripted failure as a tripwire: if the second fetch asked the service again, the
        // request count below would be two. The callback has to run for a cached tree as well.
        env.service->script("GET", kFlat, answer(500, "{}"));
        done = false;
        QSignalSpy changed(controller.get(), &AdsController::changed);
        controller->fetchCategoriesFlat([&](bool result) { ok = result; done = true; });
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(controller->categoriesFlat().size() > 50);  // cached, no request
        QCOMPARE(env.service->requestsTo(kFlat).size(), 1);
    }

    // Both depths share one list, and locationsDepth() tells which of them it holds. Fetching one
    // depth replaces the other on the controller, but each is requested from the service only
    // once: two requests for the whole test.
    void locationDepthsReplaceEachOther()
    {
        Env env;
        auto controller = env.controller();
        controller->fetchLocationsFlat();
        controller->fetchLocationsFlat();  // the second is ignored while the first runs
        QVERIFY(controller->isLoadingLocations());
        QVERIFY(waitUntil([&] { return !controller->isLoadingLocations(); }));
        QCOMPARE(controller->locationsDepth(), 2);
        QCOMPARE(controller->locationsFlatRootId(), std::optional<qint64>(1));
        const qsizetype depth2 = controller->locationsFlat().size();
        controller->fetchLocationsFlat();  // loaded already
        // No wait is needed: with depth 2 already in place the call returns without entering the
        // loading state.
        QVERIFY(!controller->isLoadingLocations());
        QCOMPARE(env.service->requestsTo(kLocations).size(), 1);
        QCOMPARE(param(env.service->requestsTo(kLocations).last(), "depth"), QStringLiteral("2"));

        controller->fetchLocationsFlatForFilter();
        // The filter's fetch has a loading flag of its own, so waiting on isLoadingLocations()
        // would not wait for it.
        QVERIFY(waitUntil([&] { return !controller->isLoadingLocationsForFilter(); }));
        QCOMPARE(controller->locationsDepth(), 3);
        QVERIFY(controller->locationsFlat().size() > depth2);
        QCOMPARE(param(env.service->requestsTo(kLocations).last(), "depth"), QStringLiteral("3"));

        controller->fetchLocationsFlat();  // depth 2 again, from the repository's cache
        QVERIFY(waitUntil([&] { return !controller->isLoadingLocations(); }));
        QCOMPARE(controller->locationsDepth(), 2);
        QCOMPARE(controller->locationsFlat().size(), depth2);
        QCOMPARE(env.service->requestsTo(kLocations).size(), 2);
    }

    // The deeper list replaces the shown one only once it has loaded. On a failure the depth and
    // the whole list stay as they were, so the sheet is not left empty.
    void failedDepth3KeepsDepth2()
    {
        Env env;
        auto controller = env.controller();
        controller->fetchLocationsFlat();
        QVERIFY(waitUntil([&] { return !controller->isLoadingLocations(); }));
        // A copy taken before the failing fetch, so the comparison covers every node and not just
        // the size.
        const auto depth2 = controller->locationsFlat();
        env.service->script("GET", kLocations, answer(500, "{}"));
        controller->fetchLocationsFlatForFilter();
        QVERIFY(waitUntil([&] { return !controller->isLoadingLocationsForFilter(); }));
        QCOMPARE(controller->locationsDepth(), 2);
        QCOMPARE(controller->locationsFlat(), depth2);
    }

    // ---- Category sheet ---------------------------------------------------------------------

    void categoryNormalize_data()
    {
        // Names and queries are compared in this form. Arabic letters become their Persian
        // counterparts, Persian and Arabic digits become ASCII, case is folded, and each run of
        // blanks shrinks to one space with the ends trimmed: "  Bag", tab, no-break space, " XL "
        // gives "bag xl". The zero-width non-joiner stays, which decides some searches below.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("arabic yeh and kaf") << QStringLiteral("كيف") << QStringLiteral("کیف");
        QTest::newRow("case and runs of blanks") << QStringLiteral("  Bag\t\u00A0 XL ") << QStringLiteral("bag xl");
        QTest::newRow("byte order mark is blank") << QStringLiteral("a\uFEFFb") << QStringLiteral("a b");
        QTest::newRow("zwnj kept") << QStringLiteral("لپ\u200Cتاپ") << QStringLiteral("لپ\u200Cتاپ");
        QTest::newRow("digits read alike") << QStringLiteral("۱۸ ١٨ 18") << QStringLiteral("18 18 18");
    }

    void categoryNormalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CategoryFlatMenuState::normalize(text), expected);
    }

    void categorySearchOnTheServiceTree_data()
    {
        // Expected ids are in tree order, so 111 comes before 121. Since normalizing keeps the
        // zero-width non-joiner, a query with a plain blank in its place finds nothing here; the
        // city sheet is more lenient.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("arabic kaf and yeh") << QStringLiteral("كيف") << QList<qint64>{61};
        QTest::newRow("persian form") << QStringLiteral("کیف") << QList<qint64>{61};
        QTest::newRow("doubled spaces") << QStringLiteral("گوشی  موبایل") << QList<qint64>{311};
        QTest::newRow("zwnj where the name has it") << QStringLiteral("لپ\u200Cتاپ") << QList<qint64>{321};
        QTest::newRow("blank where the name has zwnj") << QStringLiteral("لپ تاپ") << QList<qint64>{};
        QTest::newRow("any level, in tree order") << QStringLiteral("آپارتمان") << QList<qint64>{111, 121};
        QTest::newRow("blanks alone") << QStringLiteral("   ") << QList<qint64>{};
    }

    // Feeds the sheet the tree and root id that the controller loaded, as opposed to the hand-made
    // tree of categoryWalk. Results are read straight after the text is set, because this sheet
    // searches without a delay.
    void categorySearchOnTheServiceTree()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, found);
        Env env;
        auto controller = env.controller();
        bool done = false;
        controller->fetchCategoriesFlat([&](bool) { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
        CategoryFlatMenuState menu;
        menu.setItemList(controller->categoriesFlat());
        menu.setRootId(controller->categoriesFlatRootId().toLongLong());
        menu.setSearchText(query);
        QList<qint64> got;
        for (const auto &node : menu.searchResults())
            got.append(node.id);
        QCOMPARE(got, found);
        if (query.trimmed().isEmpty())
            QVERIFY(!ids(menu.rows(), "item").isEmpty());  // blanks keep the level view
    }

    // The name is always cut into three parts: before the match, the match, and after it. Without
    // a match the whole name is the first part and the others are empty.
    void categoryHighlight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("middle") << QStringLiteral("گوشی موبایل") << QStringLiteral("موب")
                                << QStringList{"گوشی ", "موب", "ایل"};
        // The query's trailing blank is not part of the match. Otherwise a name that ends with the
        // word would lose its highlight as soon as the user typed a space.
        QTest::newRow("query ends with a blank") << QStringLiteral("لوازم جانبی") << QStringLiteral("جانبی ")
                                                 << QStringList{"لوازم ", "جانبی", ""};
        QTest::newRow("not found") << QStringLiteral("تبلت") << QStringLiteral("xyz")
                                   << QStringList{"تبلت", "", ""};
        // The match is found in normalized form but cut from the name, so the highlighted letter
        // keeps the name's own spelling.
        QTest::newRow("arabic query") << QStringLiteral("کیف") << QStringLiteral("ك")
                                      << QStringList{"", "ک", "یف"};
    }

    void categoryHighlight()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(QStringList, parts);
        QCOMPARE(CategoryFlatMenuState::highlightParts(name, query), parts);
    }

    // Keys are matched exactly. One that is not recognized, such as "Hot" with a capital, is shown
    // as its own text on the grey fallback, while "noraml" and an empty key give no text and no
    // colour.
    void categoryBadges_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::newRow("noraml") << "noraml" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("new") << "new" << QStringLiteral("جدید") << "#198754";
        QTest::newRow("adult") << "adult" << QStringLiteral("+۱۸") << "#212529";
        QTest::newRow("case matters") << "Hot" << "Hot" << "#9E9E9E";
    }

    void categoryBadges()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, background);
        const QVariantMap style = CategoryFlatMenuState::badgeStyle(key);
        // A key missing from the map also reads as an empty string, so these checks do not tell an
        // absent entry from an empty one.
        QCOMPARE(style.value("text").toString(), text);
        QCOMPARE(style.value("background").toString(), background);
    }

    // Follows one menu through its whole state: down by taps, up by crumbs, then into search and
    // out again. Each step starts from the stack that the previous one left, so the order of the
    // steps matters.
    void categoryWalk()
    {
        using velmora::ads::FlatBreadcrumb;
        CategoryFlatMenuState menu;
        // 11 is listed before 12 but has the higher order, so the expected rows 12, 11 prove
        // sorting by order and not by list position.
        menu.setItemList({cat(1, "A", 0, 1, true, {{1, "A"}}),
                          cat(11, "AB", 1, 2, true, {{1, "A"}, {11, "AB"}}),
                          cat(12, "AA", 1, 1, false, {{1, "A"}, {12, "AA"}}),
                          cat(111, "ABC", 11, 1, false, {{1, "A"}, {11, "AB"}, {111, "ABC"}})});
        menu.setRootId(0);
        menu.setRootTitle(QString());
        QCOMPARE(menu.title(), QStringLiteral("انتخاب دسته‌بندی"));
        QVERIFY(!menu.canGoBack());
        QCOMPARE(menu.rows().last().toMap().value("name").toString(), QStringLiteral("نمایش همهٔ آگهی‌ها"));
        // At the root there is no category to narrow by, so the target is null. One level down it
        // is the current level's node, 11 in the check further on.
        QVERIFY(menu.showAllTarget().isNull());

        QCOMPARE(menu.tapItem(1), QStringLiteral("open"));
        QCOMPARE(ids(menu.rows(), "item"), (QList<qint64>{12, 11}));  // by order
        QCOMPARE(menu.rows().first().toMap().value("kind").toString(), QStringLiteral("back"));
        QCOMPARE(menu.title(), QStringLiteral("A"));
        QCOMPARE(crumbTitles(menu.crumbs()), (QStringList{"خانه", "A"}));
        QCOMPARE(menu.tapItem(11), QStringLiteral("open"));
        // A tap on a node without children is a choice and leaves the stack alone: the show-all
        // target is still 11, and the stack is still 0, 1, 11.
        QCOMPARE(menu.tapItem(111), QStringLiteral("select"));
        QCOMPARE(menu.showAllTarget().value<CategoryFlatModel>().id, 11);

        menu.tapCrumb(2);  // the last crumb: nothing
        QCOMPARE(menu.navStack(), (QList<qint64>{0, 1, 11}));
        // A crumb's index is its position in the stack, and the tap cuts everything after it:
        // index 1 turns 0, 1, 11 into 0, 1.
        menu.tapCrumb(1);
        QCOMPARE(menu.navStack(), (QList<qint64>{0, 1}));
        menu.tapCrumb(0);
        QCOMPARE(menu.navStack(), (QList<qint64>{0}));

        // Typing searches at once and keeps the level's title; a result with children jumps.
        menu.tapItem(1);
        menu.setSearchText("ab");
        QVERIFY(menu.isSearching());
        QCOMPARE(menu.title(), QStringLiteral("A"));
        // The search matches names anywhere in the tree, not just in level A: 111 is a grandchild
        // of A. The back row is gone while results are shown.
        QCOMPARE(ids(menu.rows(), "item"), (QList<qint64>{11, 111}));
        QCOMPARE(menu.rows().first().toMap().value("kind").toString(), QStringLiteral("item"));
        // A jump ends the search and leaves the full chain 0, 1, 11 on the stack, so goBack leads
        // to the parent and not back to the results.
        QCOMPARE(menu.tapItem(11), QStringLiteral("jump"));
        QCOMPARE(menu.searchText(), QString());
        QCOMPARE(menu.navStack(), (QList<qint64>{0, 1, 11}));
        menu.goBack();
        QCOMPARE(menu.navStack(), (QList<qint64>{0, 1}));

        // Emptying the field returns to the first level.
        menu.setSearchText("x");
        menu.setSearchText("");
        QCOMPARE(menu.navStack(), (QList<qint64>{0}));
    }

    // ---- City sheet -------------------------------------------------------------------------

    void locationSearchOnTheServiceTree_data()
    {
        // Here a zero-width non-joiner in the query does match a blank in the name, unlike in the
        // category sheet. A province and a city with the same name are separate places, so both
        // are found.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("arabic kaf") << QStringLiteral("كرج") << QStringList{"کرج"};
        QTest::newRow("zwnj finds a blank") << QStringLiteral("بندر\u200Cانزلی") << QStringList{"بندر انزلی"};
        QTest::newRow("doubled spaces") << QStringLiteral("خراسان   رضوی") << QStringList{"خراسان رضوی"};
        QTest::newRow("province and city") << QStringLiteral("اصفهان") << QStringList{"اصفهان", "اصفهان"};
    }

    void locationSearchOnTheServiceTree()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        Env env;
        auto controller = env.controller();
        controller->fetchLocationsFlat();
        QVERIFY(waitUntil([&] { return !controller->isLoadingLocations(); }));
        LocationFlatMenuState menu;
        menu.setItemList(controller->locationsFlat());
        menu.setRootId(*controller->locationsFlatRootId());
        QSignalSpy changed(&menu, &LocationFlatMenuState::changed);
        // Types the query one character at a time, as a user would. The loop never returns to the
        // event loop, so the search pause cannot run out between two characters, and only the
        // finished query may start a search.
        for (int i = 1; i <= query.size(); ++i)
            menu.onSearchChanged(query.left(i));
        QVERIFY(!menu.searching());
        QVERIFY(waitUntil([&] { return menu.searching(); }));
        QCOMPARE(changed.size(), 1);  // one search after the pause
        QStringList got;
        for (const auto &p : menu.results())
            got.append(p.name);
        QCOMPARE(got, found);
        // The row for the whole country stays on top of the search results too.
        QCOMPARE(menu.rows().first().toMap().value("kind").toString(), QStringLiteral("allIran"));
    }

    void locationWalk()
    {
        LocationFlatMenuState menu;
        // Even without a pause the search starts from the event loop and not inside the call,
        // which is why the test still waits for it below.
        menu.setSearchDelay(0);
        menu.setItemList({place(1, "ایران", 0, 0, true), place(2, "ب", 1, 1, true), place(3, "الف", 1, 1, true),
                          place(20, "شهر", 2, 0, false), place(30, "بی‌فرزند", 3, 0, true)});
        menu.setRootId(1);
        QCOMPARE(ids(menu.rows(), "place"), (QList<qint64>{3, 2}));  // equal order: by name
        QCOMPARE(menu.tapPlace(30), QStringLiteral("select"));       // children missing: a choice
        QCOMPARE(menu.tapPlace(2), QStringLiteral("open"));
        QCOMPARE(crumbTitles(menu.crumbs()), (QStringList{"خانه", "ایران", "ب"}));
        QCOMPARE(menu.rows().first().toMap().value("kind").toString(), QStringLiteral("back"));
        menu.tapCrumb(0);
        // The first crumb leads to the root id, 1, and empties the history, so nothing is left to
        // go back to.
        QCOMPARE(menu.currentParentId(), 1);
        QVERIFY(menu.history().isEmpty());

        // Blanks alone never start a search. The pause below gives a wrongly scheduled one time to
        // show itself.
        menu.onSearchChanged("  ");
        velmora::testing::allowStrayEffects();
        QVERIFY(!menu.searching());
        menu.onSearchChanged("ب");
        QVERIFY(waitUntil([&] { return menu.searching(); }));
        QCOMPARE(menu.tapPlace(2), QStringLiteral("jump"));
        QVERIFY(!menu.searching());
        // A jump in this sheet starts afresh at the place that was found: there is no way back,
        // and the crumbs are just home and the place, without the country between them. The
        // category sheet, by contrast, has the whole chain on its stack after a jump.
        QCOMPARE(menu.currentParentId(), 2);
        QVERIFY(!menu.canBack());
        QCOMPARE(crumbTitles(menu.crumbs()), (QStringList{"خانه", "ب"}));
    }
};

QTEST_MAIN(TestAdsNavigation)
#include "tst_ads_navigation.moc"
