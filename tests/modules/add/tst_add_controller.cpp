// The posting wizard's controller against the fake service: trees and their navigation,
// steps and form definitions, entered values, the edit and upgrade load of stored ads, the
// request bodies of create, edit and upgrade, and what a submission reports.
#include "modules/add/controllers/add_controller.h"

#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"
#include "support/traces_on.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmora;
using namespace velmora::add;
using nlohmann::ordered_json;
using velmora::testing::waitUntil;

namespace {

// The same token is registered with the fake service and put in the secure store by init(). Tests
// that need a refused session replace the stored one.
const QString kToken = QStringLiteral("tok-1");
const QString kCreate = QStringLiteral("frontend/ads/create");

// Wraps a body for FakeService::script(). The text is sent as it is, so it may also be no JSON at
// all. The delay holds the answer back by that many milliseconds, which the tests for late answers
// rely on.
fake::ScriptedAnswer json(const QString &text, int status = 200, int delayMs = 0)
{
    fake::ScriptedAnswer answer;
    answer.status = status;
    answer.body = text.toUtf8();
    answer.delayMs = delayMs;
    return answer;
}

// Keeps the keys in the order they are written, which the payload comparisons depend on. Malformed
// text throws.
ordered_json parse(const QString &text)
{
    return ordered_json::parse(text.toStdString());
}

// A small category tree: A (1) with the leaves A1 (11) and A2 (12), and B (2), which claims
// children it does not have.
const char *kCategories = R"({"data": [
  {"id": 1, "name": "A", "parent_id": null, "depth": 0, "order": 1, "has_children": true, "path": [{"id": 1, "name": "A"}]},
  {"id": 11, "name": "A1", "parent_id": 1, "depth": 1, "order": 1, "path": [{"id": 1, "name": "A"}, {"id": 11, "name": "A1"}]},
  {"id": 12, "name": "A2", "parent_id": 1, "depth": 1, "order": 2, "path": [{"id": 1, "name": "A"}, {"id": 12, "name": "A2"}]},
  {"id": 2, "name": "B", "parent_id": null, "depth": 0, "order": 2, "has_children": true, "path": []}
], "root_id": 0, "root_name": "همه"})";

// Locations without a named root: Iran (1) with Tehran (2, children not loaded) and Isfahan
// (3) with Kashan (31).
const char *kLocations = R"({"data": [
  {"id": 1, "name": "ایران", "parent_id": null, "depth": 0, "has_children": true, "path": [{"id": 1, "name": "ایران"}]},
  {"id": 2, "name": "تهران", "parent_id": 1, "depth": 1, "children_count": 3, "path": [{"id": 1, "name": "ایران"}, {"id": 2, "name": "تهران"}]},
  {"id": 3, "name": "اصفهان", "parent_id": 1, "depth": 1, "has_children": true, "path": []},
  {"id": 31, "name": "کاشان", "parent_id": 3, "depth": 2, "path": [{"id": 1, "name": "ایران"}, {"id": 3, "name": "اصفهان"}, {"id": 31, "name": "کاشان"}]}
]})";

// A small form definition whose answer names the category it was made for: definition(11) gives id
// 11 and the name "c11". With "rent" as the type of the price field the controller treats the
// category as a rent category; the default makes it a sale.
QString definition(qint64 categoryId, const QString &baseType = QStringLiteral("price"))
{
    return QStringLiteral(R"({"succeed": true, "data": {"category": {"id": %1, "name": "c%1"},
        "base_fields": [{"name": "name", "type": "text"}, {"name": "price", "type": "%2", "input_type": "custom"}],
        "custom_fields": [{"id": 1, "field_name": "rooms", "type": "selection"}],
        "pricing_rules": [{"id": 3, "price": 10}]}})")
        .arg(categoryId)
        .arg(baseType);
}

// Reduces nodes to their ids in list order, so a comparison checks the order of a level as well as
// its members.
QList<qint64> ids(const QList<ads::CategoryFlatModel> &nodes)
{
    QList<qint64> list;
    for (const auto &node : nodes)
        list.append(node.id);
    return list;
}

QList<qint64> ids(const QList<ads::LocationFlatModel> &nodes)
{
    QList<qint64> list;
    for (const auto &node : nodes)
        list.append(node.id);
    return list;
}

// Writes a path as "id:name" pairs split by spaces, for example "0:همه 1:A", so that one
// comparison covers length, order and names.
QString crumbs(const QList<ads::FlatBreadcrumb> &path)
{
    QStringList parts;
    for (const auto &crumb : path)
        parts.append(QString::number(crumb.id) + u':' + crumb.name);
    return parts.join(u' ');
}

// Two JSON values compared through their text, so a failure shows both.
#define JSON_COMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(ordered_json(actual).dump()), \
             QString::fromStdString(ordered_json(expected).dump()))

// The keys in the order they were inserted, because ordered_json does not sort them. Tests use
// this to check the order of fields as well as their presence.
QStringList keys(const ordered_json &object)
{
    QStringList list;
    for (auto it = object.begin(); it != object.end(); ++it)
        list.append(QString::fromStdString(it.key()));
    return list;
}

}  // namespace

// Every test gets a fresh fake service, messenger, secure store and controller. The controller
// talks to the service over real local requests and reads its session token from the secure store
// through the messenger. A test scripts the answers it needs, calls the controller, waits for the
// callback or flag, then checks the state and the requests the service received. What is not
// scripted is answered from the fake service's own data, which is where ads such as 1001 and
// categories such as 111 come from.
class TestAddController : public QObject
{
    Q_OBJECT

private:
    // Declared in order of dependence: the secure store and the controller hold a plain pointer to
    // the messenger, so the messenger has to be made before them and outlive them.
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    std::unique_ptr<AddController> m_controller;

    AddController &controller() { return *m_controller; }
    // Replaces the current controller. Without an address it uses the running fake service, so
    // listen() must have succeeded first. A test passes another address to provoke a connection
    // failure.
    void makeController(const QString &apiBase = QString())
    {
        m_controller = std::make_unique<AddController>(
            ApiService(apiBase.isEmpty() ? m_service->apiBase() : apiBase), m_messenger.get());
    }
    // Swaps the fake service's own trees for the two small ones above. It must run before
    // initAndWait(), and the ids known to the trees are then just 1, 2, 11 and 12 for categories
    // and 1, 2, 3 and 31 for locations.
    void scriptTrees()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(QString::fromUtf8(kCategories)));
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/locations/flat"),
                          json(QString::fromUtf8(kLocations)));
    }
    // Returns once both trees have been answered, whether they loaded or failed; the test for
    // failed loads relies on the callback coming in both cases.
    void initAndWait()
    {
        bool done = false;
        controller().init([&] { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
    }
    // Waits for the callback, which also comes after a failed load. A test that needs a successful
    // load has to check editFormError() itself.
    void loadEdit(qint64 adId)
    {
        bool done = false;
        controller().loadEditForm(adId, [&] { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
    }
    // Returns at once when nothing is loading. It can follow selectLeaf() directly because the
    // loading flag is already up when that call returns.
    void waitSchema()
    {
        QVERIFY(waitUntil([&] { return !controller().isLoadingSchema(); }));
    }
    // Sends the ad and returns what the callback reports. A function with a return value cannot
    // use QVERIFY, which leaves with a plain return, so a missing result ends the whole run
    // through qFatal().
    SubmitAdResult submit()
    {
        std::optional<SubmitAdResult> result;
        controller().submitAd([&](const SubmitAdResult &r) { result = r; });
        if (!waitUntil([&] { return result.has_value(); }))
            qFatal("no submission result");
        return *result;
    }
    // Finds a node in the loaded tree and ends the run if it is absent, since the test could not
    // go on. The result refers to an entry of the controller's list, so use it right away and not
    // across a reload.
    const ads::CategoryFlatModel &category(qint64 id)
    {
        for (const auto &node : controller().allCategories()) {
            if (node.id == id)
                return node;
        }
        qFatal("no category %lld", id);
    }
    const ads::LocationFlatModel &location(qint64 id)
    {
        for (const auto &node : controller().allLocationsFlat()) {
            if (node.id == id)
                return node;
        }
        qFatal("no location %lld", id);
    }
    // Counts the requests the service has received for a path. Tests use it to prove that
    // something was asked again, or was not asked at all.
    qsizetype requestsTo(const QString &path) { return m_service->requestsTo(path).size(); }
    // Compares key order first, then each value, so a failure names the key.
    static void compareKeyByKey(const ordered_json &actual, const ordered_json &expected)
    {
        // With equal key lists, each key looked up below is known to exist in the actual value.
        QCOMPARE(keys(actual), keys(expected));
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const std::string key = it.key();
            if (it.value().is_object() && actual.at(key).is_object())
                compareKeyByKey(actual.at(key), it.value());
            else
                QCOMPARE(QString::fromStdString(key + "=" + actual.at(key).dump()),
                         QString::fromStdString(key + "=" + it.value().dump()));
        }
    }

private slots:
    // Qt Test runs this before each test function and before each data row, so no state carries
    // over. The service has to listen before makeController() asks for its address, and the token
    // is in place before the first request can read it.
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_service->state(QStringLiteral("auth_tokens"))[kToken.toStdString()] = "9121234567";
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_secure->values.insert(QStringLiteral("auth_api_token"), kToken);
        makeController();
    }
    // Goes in the opposite order of init(). The controller goes first so that no answer still on
    // its way can reach it while the objects it uses are being taken down.
    void cleanup()
    {
        m_controller.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    // ---- Trees ---------------------------------------------------------------------------

    void initLoadsBothTreesAtTheirRoots()
    {
        scriptTrees();
        // The spy is attached before init() so that the signal cannot be missed.
        QSignalSpy finished(&controller(), &AddController::initFinished);
        controller().init();
        QVERIFY(finished.wait(velmora::testing::kWaitTimeoutMs));
        QVERIFY(!controller().isLoadingCategories() && !controller().isLoadingLocations());
        // Nodes without a parent form the first level. The single crumb comes from the answer's
        // root_id 0 and root_name; since it is the root itself, there is nowhere to go back to.
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{1, 2}));
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه"));
        QVERIFY(!controller().canGoBack());
        // No root named: every node at the top, no crumbs, the default title.
        QCOMPARE(ids(controller().visibleLocations()), (QList<qint64>{1}));
        QVERIFY(controller().currentLocationPath().isEmpty());
        QCOMPARE(controller().currentLocationParentId(), std::nullopt);
        QCOMPARE(controller().locationTitle(), QStringLiteral("انتخاب موقعیت"));
        // The small tree has nodes at depths 0, 1 and 2. The controller reports the number of
        // levels, so 3.
        QCOMPARE(controller().loadedLocationDepth(), 3);
    }

    void categoryNavigation()
    {
        scriptTrees();
        initAndWait();
        QSignalSpy changed(&controller(), &AddController::changed);

        // A node with children opens its level and adds a crumb; nothing is selected yet.
        controller().onCategoryTap(category(1));
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{11, 12}));
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه 1:A"));
        QVERIFY(controller().canGoBack());

        // A leaf is selected and joins the path, but the level on screen stays that of its
        // siblings. The label leaves out the root: "A / A1", not "همه / A / A1".
        controller().onCategoryTap(category(11));
        QCOMPARE(controller().selectedCategory()->id, 11);
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه 1:A 11:A1"));
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{11, 12}));
        QCOMPARE(controller().selectedCategoryLabel(), std::optional<QString>(QStringLiteral("A / A1")));
        // Choosing a leaf asks for its form. The test waits for that load to end so its change
        // signals are not counted with those of the navigation below.
        QVERIFY(waitUntil([&] { return requestsTo(kCreate) == 1; }));
        waitSchema();

        changed.clear();
        // No crumb has id 99, so the call is ignored and sends no signal.
        controller().goToBreadcrumb(ads::FlatBreadcrumb{99, {}});
        QCOMPARE(changed.size(), 0);
        // The overload for QML also takes a bare id. A jump sends exactly one signal, even though
        // path and level both change.
        controller().goToBreadcrumb(QVariant(qint64(0)));
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه"));
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{1, 2}));
        QCOMPARE(changed.size(), 1);

        // A node claiming children it does not have opens an empty level.
        controller().onCategoryTap(category(2));
        QVERIFY(controller().visibleCategories().isEmpty());
        QCOMPARE(controller().currentCategoryParentId(), std::optional<qint64>(2));
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه 2:B"));
        controller().goBackOneLevel();
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه"));
        controller().goBackOneLevel();  // one crumb: the root level again
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{1, 2}));
        QVERIFY(!controller().canGoBack());
        QCOMPARE(controller().selectedCategory()->id, 11);  // the choice stays
    }

    void locationNavigation()
    {
        scriptTrees();
        initAndWait();
        // With no named root the path starts at the opened node itself. One crumb is then the top,
        // so going back is not offered.
        controller().onLocationTap(location(1));
        QCOMPARE(ids(controller().visibleLocations()), (QList<qint64>{2, 3}));
        QCOMPARE(crumbs(controller().currentLocationPath()), QStringLiteral("1:ایران"));
        QVERIFY(!controller().canGoBackLocation());

        // Tehran has children, but none were loaded: it is chosen.
        controller().onLocationTap(location(2));
        QCOMPARE(controller().selectedLocation()->id, 2);
        QCOMPARE(ids(controller().visibleLocations()), (QList<qint64>{2, 3}));

        // Node 3 comes with an empty path in the answer, so its trail is just the node itself and
        // Iran is missing from it. The label of 31 further down is complete because that node
        // brings its own full path.
        controller().onLocationTap(location(3));
        QCOMPARE(ids(controller().visibleLocations()), (QList<qint64>{31}));
        QCOMPARE(crumbs(controller().currentLocationPath()), QStringLiteral("3:اصفهان"));
        controller().onLocationTap(QVariant(qint64(31)));
        QCOMPARE(controller().selectedLocationLabel(),
                 std::optional<QString>(QStringLiteral("ایران / اصفهان / کاشان")));
        QCOMPARE(controller().selectedLocation()->id, 31);
    }

    void locationLoadSkipsWhenLoaded()
    {
        scriptTrees();
        initAndWait();
        QSignalSpy changed(&controller(), &AddController::changed);
        // Already loaded and not forced: no request and no signal. allowStrayEffects() gives an
        // unwanted one the time to show up before the counts are checked.
        controller().loadLocations();
        velmora::testing::allowStrayEffects();
        QCOMPARE(changed.size(), 0);
        QCOMPARE(requestsTo(QStringLiteral("frontend/locations/flat")), 1);
        // Forcing asks again even though the list is filled.
        controller().loadLocations(true);
        QVERIFY(waitUntil([&] { return requestsTo(QStringLiteral("frontend/locations/flat")) == 2; }));
    }

    void failedTreeLoadsKeepTheirTextAndRetry()
    {
        // Both failures are scripted for one request. The retry below therefore gets the fake
        // service's own locations.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/locations/flat"),
                          json(R"({"message": "خطای سرور"})", 500), 1);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json("oops", 502), 1);
        initAndWait();
        // The error text keeps the status and the body. A JSON body is written without quotes, as
        // {message: ...}, while a body that is not JSON appears as it came.
        QCOMPARE(controller().locationsError(),
                 std::optional<QString>(QStringLiteral("Exception: API Error: 500 - {message: خطای سرور}")));
        QCOMPARE(controller().categoriesError(),
                 std::optional<QString>(QStringLiteral("Exception: API Error: 502 - oops")));
        QVERIFY(controller().allLocationsFlat().isEmpty());
        // Not loaded yet, so asking again without force does request.
        controller().loadLocations();
        QVERIFY(waitUntil([&] { return !controller().isLoadingLocations(); }));
        QCOMPARE(controller().locationsError(), std::nullopt);
        QVERIFY(!controller().allLocationsFlat().isEmpty());
    }

    // ---- Steps and definitions ----------------------------------------------------------

    void stepsOutOfRangeChangeNothing_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
        QTest::newRow("current") << 0;
    }
    void stepsOutOfRangeChangeNothing()
    {
        QFETCH(int, step);
        QSignalSpy changed(&controller(), &AddController::changed);
        controller().goToStep(step);
        QCOMPARE(controller().currentStep(), 0);
        QCOMPARE(changed.size(), 0);
    }

    void schemaStepWithoutCategoryLoadsNothing()
    {
        // The step changes even without a category, but there is no form to ask for. The pause
        // before the count lets a wrong request arrive.
        controller().goToSchemaStep();
        QCOMPARE(controller().currentStep(), 1);
        velmora::testing::allowStrayEffects();
        QCOMPARE(requestsTo(kCreate), 0);
    }

    // Follows the number of form requests: one for the first load, none for choosing the same leaf
    // again or entering step 1, a second for the forced reload that fails, and a third when step 1
    // is entered after that failure.
    void definitionLoadAndReuse()
    {
        scriptTrees();
        initAndWait();
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(11)));
        controller().selectLeaf(category(11));
        waitSchema();
        QCOMPARE(controller().formCategory()->id, 11);
        // Loading a definition creates an entry for each of its fields, in the definition's order,
        // before the user has entered anything.
        QCOMPARE(keys(controller().baseFieldValues()), (QStringList{"name", "price"}));
        QCOMPARE(keys(controller().customFieldValues()), (QStringList{"rooms"}));
        // The token travels as a query parameter behind the category id, so a change in the way
        // requests are signed shows up here.
        QCOMPARE(m_service->lastRequest().rawQuery, QByteArray("category_id=11&api_token=tok-1"));

        controller().selectLeaf(category(11));
        controller().goToSchemaStep();
        velmora::testing::allowStrayEffects();
        QCOMPARE(requestsTo(kCreate), 1);

        // A failed load is retried on entering step 1 again, keeping the earlier definition.
        m_service->script(QStringLiteral("GET"), kCreate, json(R"({"message": "x"})", 500), 1);
        controller().reloadSchema();
        waitSchema();
        QCOMPARE(controller().schemaError(), std::optional<QString>(QStringLiteral("Exception: API Error: 500 - {message: x}")));
        QCOMPARE(controller().formCategory()->id, 11);
        // Leaves step 1 first, because going to the step already shown changes nothing and might
        // not ask again.
        controller().goToBasicStep();
        controller().goToSchemaStep();
        waitSchema();
        QCOMPARE(requestsTo(kCreate), 3);
        QCOMPARE(controller().schemaError(), std::nullopt);
    }

    void definitionWithoutBaseFieldsIsAskedAgain()
    {
        scriptTrees();
        initAndWait();
        // The answer succeeds but has no base fields. The controller does not count it as a loaded
        // form, so choosing the same category a second time sends a second request instead of
        // reusing it.
        m_service->script(QStringLiteral("GET"), kCreate, json(R"({"data": {"category": {"id": 11}}})"));
        controller().selectLeaf(category(11));
        waitSchema();
        controller().selectLeaf(category(11));
        waitSchema();
        QCOMPARE(requestsTo(kCreate), 2);
    }

    // Fault mended: only the newest definition request for the selected category counts.
    void lateDefinitionForAnotherCategoryIsDropped()
    {
        scriptTrees();
        initAndWait();
        // The answer for 11 takes 300 ms and the one for 12 none, so they come back in the
        // opposite order of the requests.
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(11), 200, 300), 1);
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(12), 200, 0), 1);
        controller().selectLeaf(category(11));
        // The request for 11 must have arrived before 12 is chosen, since the scripted answers are
        // handed out in order of arrival.
        QVERIFY(waitUntil([&] { return requestsTo(kCreate) == 1; }));
        controller().selectLeaf(category(12));
        QVERIFY(waitUntil([&] { return controller().formCategory().has_value(); }));
        QCOMPARE(controller().formCategory()->id, 12);
        // The slow answer for 11 has gone out; the controller drops it.
        QVERIFY(waitUntil([&] { return m_service->answersSent() == m_service->requests().size(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(controller().formCategory()->id, 12);
        QVERIFY(!controller().isLoadingSchema());
    }

    void definitionAfterResetIsDropped()
    {
        scriptTrees();
        initAndWait();
        // The delay keeps the answer on its way while resetAll() empties the wizard. When it
        // comes, it must not fill the form again or leave the loading flag up.
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(11), 200, 200), 1);
        controller().selectLeaf(category(11));
        QVERIFY(waitUntil([&] { return requestsTo(kCreate) == 1; }));
        controller().resetAll();
        QVERIFY(waitUntil([&] { return m_service->answersSent() == m_service->requests().size(); }));
        velmora::testing::allowStrayEffects();
        QVERIFY(!controller().formCategory());
        QVERIFY(controller().baseFields().isEmpty());
        // An emptied form is an empty object, not null, so code that looks up or adds keys keeps
        // working.
        JSON_COMPARE(controller().baseFieldValues(), ordered_json::object());
        QVERIFY(!controller().isLoadingSchema());
    }

    // Fault mended: the definition of the selected category decides rent or sale.
    void saleAfterRentSendsTheSalePrice()
    {
        scriptTrees();
        initAndWait();
        // The "rent" type adds two flat keys to the values, ads[rent][price] and
        // ads[rent][mortage], on top of the definition's own fields. The spelling is that of the
        // request, so it must not be changed here alone.
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(12, QStringLiteral("rent"))), 1);
        controller().selectLeaf(category(12));
        waitSchema();
        QVERIFY(controller().isRentCategory());
        QCOMPARE(keys(controller().baseFieldValues()),
                 (QStringList{"name", "price", "ads[rent][price]", "ads[rent][mortage]"}));
        // Entered on purpose before the switch to a sale category: this rent value must not find
        // its way into the sale ad's body.
        controller().setBaseJson(QStringLiteral("ads[rent][price]"), "4000000");

        m_service->script(QStringLiteral("GET"), kCreate, json(definition(11)), 1);
        controller().selectLeaf(category(11));
        waitSchema();
        // The price is entered as text and sent as a number: "950000" becomes 950000.
        controller().setBaseJson(QStringLiteral("price"), "950000");
        QVERIFY(!controller().isRentCategory());
        const ordered_json base = controller().buildBaseFields();
        JSON_COMPARE(base.at("type"), "sale");
        JSON_COMPARE(base.at("price"), 950000);
        // Neither form of the rent data may remain: not the nested object that a rent ad sends,
        // nor the flat keys it is built from.
        QVERIFY(!base.contains("rent"));
        QVERIFY(!base.contains("ads[rent][price]"));
    }

    void valuesAndRules()
    {
        QSignalSpy changed(&controller(), &AddController::changed);
        controller().setBaseValue(QStringLiteral("negotiated"), QJSValue(true));
        // JavaScript numbers are doubles. A whole one is stored as an integer, so 3.0 is sent as
        // 3.
        controller().setCustomValue(QStringLiteral("rooms"), QJSValue(3.0));
        QCOMPARE(changed.size(), 2);
        JSON_COMPARE(controller().baseJson(QStringLiteral("negotiated")), true);
        QVERIFY(controller().customJson(QStringLiteral("rooms")).is_number_integer());
        // A key that does not exist reads as an invalid QVariant, which QML sees as undefined.
        QCOMPARE(controller().getBaseValue(QStringLiteral("missing")), QVariant());
        // Repeated ids are dropped and the first occurrence keeps its place: 3, 3, 5 becomes 3, 5.
        controller().setSelectedPricingRules(QList<qint64>{3, 3, 5});
        QCOMPARE(controller().selectedPricingRuleIds(), (QList<qint64>{3, 5}));
        // The list from QML may mix numbers and text. "8" is read as 8, and "x" is left out
        // because it is no number.
        controller().setSelectedPricingRules(QVariantList{7, QStringLiteral("8"), QStringLiteral("x")});
        QCOMPARE(controller().selectedPricingRuleIds(), (QList<qint64>{7, 8}));
    }

    // ---- Edit and upgrade load ---------------------------------------------------------

    void editLoadOfASaleAd()
    {
        initAndWait();
        QSignalSpy finished(&controller(), &AddController::editFormLoadFinished);
        // Starts away from step 0 to show that a successful load returns the wizard to its first
        // step.
        controller().goToFinalStep();
        controller().loadEditForm(1001);
        QVERIFY(finished.wait(velmora::testing::kWaitTimeoutMs));
        QCOMPARE(controller().editFormError(), std::nullopt);
        QVERIFY(controller().isEditMode());
        QCOMPARE(controller().editingAdId(), std::optional<qint64>(1001));
        QCOMPARE(controller().currentStep(), 0);
        QCOMPARE(controller().selectedCategory()->id, 111);
        QCOMPARE(controller().selectedLocation()->id, 1002);
        QCOMPARE(controller().formCategory()->id, 111);
        // The first seven keys are the form's own fields. The stored values without a field of
        // their own follow, so they are sent back unchanged when the ad is saved instead of being
        // lost.
        QCOMPARE(keys(controller().baseFieldValues()),
                 (QStringList{"name", "description", "price", "installment", "shop_name", "area_name",
                              "video_url", "negotiated", "discount_percent", "type",
                              "ads[installment][installment_status]", "ads[installment][initial_installment]",
                              "ads[installment][installment_count]", "ads[installment][installment_amount]",
                              "legacy_code"}));
        // The same rule for custom fields: the eight that the form defines come first, then
        // retired_field, which exists just in the stored ad.
        QCOMPARE(keys(controller().customFieldValues()),
                 (QStringList{"website", "area", "build_year", "monthly_charge", "rooms", "amenities",
                              "installment_terms", "floor", "retired_field"}));
        // Paid 1 and required 5 are chosen and locked; unpaid 2 and the listed ids are ignored.
        QCOMPARE(controller().selectedPricingRuleIds(), (QList<qint64>{1, 5}));
        QCOMPARE(controller().lockedPricingRuleIds(), (QList<qint64>{1, 5}));
        QCOMPARE(controller().primaryFileId(), std::optional<qint64>(501));
        const ordered_json files = controller().tmpFilesForPayload();
        QCOMPARE(files.size(), size_t(3));
        // The key order is part of the check because the files go into the request in this form.
        QCOMPARE(keys(files.at(0)), (QStringList{"id", "source", "is_primary", "title", "url"}));
        JSON_COMPARE(files.at(1).at("is_primary"), false);  // "is_primary" false beats "main" true
        // This file came with a content path instead of a url. The entry carries that path and has
        // no url key, and the missing title becomes an empty text.
        QCOMPARE(files.at(2).dump(),
                 std::string(R"({"id":503,"source":"tmp","is_primary":false,"title":"","content":"tmp/2024/503.png"})"));
        QVERIFY(!controller().isRentCategory());
    }

    // Each row describes a stored ad of the fake service in short texts. A location that ends in a
    // colon is compared by id alone; one with a name after the colon is also compared by its
    // label.
    void editLoadVariants_data()
    {
        QTest::addColumn<qint64>("adId");
        QTest::addColumn<QString>("category");   // id:label
        QTest::addColumn<QString>("location");   // id:label
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QString>("rent");       // the two rent values, or "-"
        QTest::addColumn<QString>("files");      // ids, primary marked *
        QTest::newRow("rent object with other names") << qint64(1004)
            << "121:املاک / اجاره مسکونی / آپارتمان" << "1003:" << "1 2 8" << "1 2 8"
            << R"("25000000" "300000000")" << "511* 512";
        // This ad is stored as rent without any rent amounts: both rent keys exist and are null.
        // Its chosen rules 2 and 1 are not locked, so the user may drop them, while 8 has to stay.
        QTest::newRow("rent by type alone") << qint64(1005)
            << "121:املاک / اجاره مسکونی / آپارتمان" << "1011:" << "2 1 8" << "8" << "null null" << "";
        QTest::newRow("category from the definition") << qint64(1017)
            << "211:وسایل نقلیه / خودرو / سواری" << "101:" << "1 5" << "5" << "-" << "521* 522";
        // The id and the name both come from the stored ad, since the location tree has no node to
        // take them from.
        QTest::newRow("location the tree lacks") << qint64(1031)
            << "311:کالای دیجیتال / موبایل و تبلت / گوشی موبایل" << "99001:منطقه ۲۲ (بایگانی)"
            << "5" << "5" << "-" << "531*";
        QTest::newRow("category the tree lacks") << qint64(1013)
            << "999:زمین کشاورزی (بایگانی)" << "104:" << "5" << "5" << "-" << "";
    }
    void editLoadVariants()
    {
        QFETCH(qint64, adId);
        initAndWait();
        loadEdit(adId);
        QCOMPARE(controller().editFormError(), std::nullopt);
        // Writes "id:label", or "id:" when the row does not expect a label, so both cases can be
        // compared as one text.
        const auto labelled = [](qint64 id, const std::optional<QString> &label, bool withLabel) {
            return QString::number(id) + u':' + (withLabel ? label.value_or(QString()) : QString());
        };
        QFETCH(QString, category);
        QCOMPARE(labelled(controller().selectedCategory()->id, controller().selectedCategoryLabel(), true), category);
        QFETCH(QString, location);
        const bool kept = !location.endsWith(u':');
        QCOMPARE(labelled(controller().selectedLocation()->id, controller().selectedLocationLabel(), kept), location);
        auto join = [](const QList<qint64> &list) {
            QStringList parts;
            for (qint64 id : list)
                parts.append(QString::number(id));
            return parts.join(u' ');
        };
        QTEST(join(controller().selectedPricingRuleIds()), "chosen");
        QTEST(join(controller().lockedPricingRuleIds()), "locked");
        // Shows whether the ad counts as rent: the two flat keys exist just then. The values are
        // compared as JSON text, so a quoted amount, a number and null remain distinguishable.
        const ordered_json &base = controller().baseFieldValues();
        QTEST(base.contains("ads[rent][price]")
                  ? QString::fromStdString(base.at("ads[rent][price]").dump() + " " + base.at("ads[rent][mortage]").dump())
                  : QStringLiteral("-"),
              "rent");
        QStringList files;
        // Turns the files into ids with a star behind the primary one, so "511* 512" also proves
        // that there is one primary file and no more.
        for (const ordered_json &file : controller().tmpFilesForPayload())
            files.append(QString::number(file.at("id").get<qint64>()) + (file.at("is_primary").get<bool>() ? "*" : ""));
        QTEST(files.join(u' '), "files");
    }

    // Two values in the error column steer the test itself: "type" stands for the controller's
    // technical text for an answer of the wrong shape, and a text containing 401 makes the test
    // replace the token with a stale one.
    void editLoadFailures_data()
    {
        QTest::addColumn<qint64>("adId");
        QTest::addColumn<QString>("answer");  // "" uses the fake service's stored ads
        QTest::addColumn<QString>("error");
        QTest::newRow("files given as an object") << qint64(1040) << "" << "type";
        QTest::newRow("unknown ad") << qint64(424242) << "" << "Exception: آگهی مورد نظر یافت نشد.";
        QTest::newRow("refusal without message") << qint64(5) << R"({"succeed": false})"
                                                 << "Exception: خطا در دریافت فرم ویرایش";
        // Success has to be the JSON value true. The text "true" counts as a refusal, and the
        // message that came with it is shown.
        QTest::newRow("succeed as text") << qint64(5) << R"({"succeed": "true", "message": "نه"})"
                                         << "Exception: نه";
        QTest::newRow("service failure") << qint64(5) << "" << "Exception: API Error: 401 - {succeed: false, status: 401, message: توکن نامعتبر}";
    }
    // First builds up a form with a category and an entered name, then lets the edit load fail, to
    // prove that a failed load overwrites none of it.
    void editLoadFailures()
    {
        QFETCH(qint64, adId);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        scriptTrees();
        initAndWait();
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(11)), 1);
        controller().selectLeaf(category(11));
        waitSchema();
        controller().setBaseJson(QStringLiteral("name"), "kept");
        if (!answer.isEmpty())
            m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"), json(answer));
        // Replaced after the first form has loaded, so that the edit request is the one the
        // service refuses.
        if (error.contains(QLatin1String("401")))
            m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("stale"));
        loadEdit(adId);
        QVERIFY(controller().editFormError());
        if (error == QLatin1String("type"))
            QCOMPARE(*controller().editFormError(),
                     QStringLiteral("Exception: ") + ApiException::technicalText(ApiException::Kind::Type));
        else
            QCOMPARE(*controller().editFormError(), error);
        // Nothing else changed; edit mode stays.
        QVERIFY(controller().isEditMode());
        QVERIFY(!controller().isLoadingEditForm());
        QCOMPARE(controller().formCategory()->id, 11);
        JSON_COMPARE(controller().baseJson(QStringLiteral("name")), "kept");
        QCOMPARE(controller().selectedCategory()->id, 11);
    }

    void paidRulesWinOverListedOnes()
    {
        scriptTrees();
        initAndWait();
        // Rule 4 is paid, 5 is stored but unpaid, and 6 is required by the definition. The result
        // is 4 and 6, both locked. The separate id list names 5, but it is not consulted when
        // stored rules are present.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"), json(R"({"succeed": true, "data": {
            "category": {"id": 11},
            "pricing_rules": [{"id": 4}, {"id": 5}, {"id": 6, "required": true}],
            "values": {"pricing_rules": [{"id": 4, "paid": 1}, {"id": 5, "paid": 0}], "selected_pricing_rule_ids": [5],
                       "base_fields": {"type": "rent"}}}})"));
        loadEdit(9);
        QCOMPARE(controller().selectedPricingRuleIds(), (QList<qint64>{4, 6}));
        QCOMPARE(controller().lockedPricingRuleIds(), (QList<qint64>{4, 6}));
        QCOMPARE(controller().selectedCategory()->id, 11);  // from the definition's category
        // A locked id can never be dropped from the choice.
        controller().setSelectedPricingRules(QList<qint64>{3, 3, 5});
        QCOMPARE(controller().selectedPricingRuleIds(), (QList<qint64>{3, 5, 4, 6}));
        QVERIFY(controller().isPricingRuleLocked(6));
        QVERIFY(!controller().isPricingRuleLocked(5));
        // The stored "type" makes it a rent ad with both rent keys present and empty.
        QVERIFY(controller().isRentCategory());
        // Both keys are sent as null rather than left out, so a rent ad has the same shape whether
        // or not its amounts are known.
        QCOMPARE(controller().buildBaseFields().at("rent").dump(), std::string(R"({"price":null,"mortage":null})"));
    }

    void listedRulesWhenNoneStored()
    {
        scriptTrees();
        initAndWait();
        // With no stored rules the id list is used, and each entry is read leniently: "5" and " 6
        // " become 5 and 6, 7.9 is cut to 7, while the empty text, null and true are left out.
        // Nothing is paid or required here, so nothing is locked.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"), json(R"({"succeed": true, "data": {
            "values": {"pricing_rules": [], "selected_pricing_rule_ids": ["5", " 6 ", "", 7.9, null, true]}}})"));
        loadEdit(9);
        QCOMPARE(controller().selectedPricingRuleIds(), (QList<qint64>{5, 6, 7}));
        QVERIFY(controller().lockedPricingRuleIds().isEmpty());
    }

    // ---- Request bodies and results -----------------------------------------------------

    void createPayloadAndResult()
    {
        initAndWait();
        controller().onLocationTap(location(1002));
        controller().selectLeaf(category(111));
        waitSchema();
        QCOMPARE(controller().baseFields().size(), 7);
        // The outer spaces are removed when the body is built.
        controller().setBaseJson(QStringLiteral("name"), "  آپارتمان ۸۰ متری  ");
        controller().setBaseJson(QStringLiteral("description"), "نورگیر، دو خوابه، با پارکینگ و انباری");
        // Amounts are entered as text and sent as numbers. This one exceeds 2147483647, so it
        // would not survive a 32-bit integer on the way.
        controller().setBaseJson(QStringLiteral("price"), "2500000000");
        // Sent as 0, because the body carries this flag as a number and not as true or false.
        controller().setBaseJson(QStringLiteral("negotiated"), false);
        controller().setBaseJson(QStringLiteral("discount_percent"), "10");
        // Unlike the price and the discount, the flat instalment values keep their text form, so
        // "0" is sent as "0".
        controller().setBaseJson(QStringLiteral("ads[installment][installment_status]"), "0");
        controller().setCustomJson(QStringLiteral("area"), 95);
        controller().setCustomJson(QStringLiteral("rooms"), 2);
        controller().setCustomJson(QStringLiteral("amenities"), parse("[1, 3]"));
        controller().updateTmpFilesPayload(
            parse(R"([{"id": 7001, "source": "tmp", "is_primary": true, "title": "a.jpg", "url": "http:\/\/x/a.jpg"}])"), 7001);
        controller().setSelectedPricingRules(QList<qint64>{1, 3});

        // Fields that were not filled in are sent as null instead of being left out. The "type"
        // key is not entered by anyone; the controller adds it at the end.
        const ordered_json expected = parse(R"({
          "category_id": 111,
          "location_id": 1002,
          "base_fields": {"name": "آپارتمان ۸۰ متری", "description": "نورگیر، دو خوابه، با پارکینگ و انباری",
                          "price": 2500000000, "installment": null, "shop_name": null, "area_name": null,
                          "video_url": null, "negotiated": 0, "discount_percent": 10,
                          "ads[installment][installment_status]": "0", "type": "sale"},
          "custom_fields": {"website": null, "area": 95, "build_year": null, "monthly_charge": null, "rooms": 2,
                            "amenities": [1, 3], "installment_terms": null, "floor": null},
          "files": [{"id": 7001, "source": "tmp", "is_primary": true, "title": "a.jpg", "url": "http:\/\/x/a.jpg"}],
          "selected_pricing_rule_ids": [1, 3]})");
        compareKeyByKey(controller().buildRequestPayload(), expected);

        const SubmitAdResult result = submit();
        QCOMPARE(m_service->lastRequest().path, QStringLiteral("frontend/ads/store"));
        // Compared byte for byte, so key order, number format and the compact layout all count.
        // The comparison above checks the same content but names the key that differs.
        QCOMPARE(m_service->lastRequest().body, QByteArray::fromStdString(expected.dump()));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("آگهی شما ثبت شد و پس از بررسی منتشر می‌شود."));
        // A payment link comes back because the chosen rules 1 and 3 include something to pay for.
        // It is built on the service's own address, which differs from run to run.
        QCOMPARE(result.payLink, std::optional<QString>(m_service->origin() + QStringLiteral("/pay/5001")));
        // The wizard keeps its state after a submission.
        QCOMPARE(controller().selectedCategory()->id, 111);

        // Only a free service chosen: no payment link.
        controller().setSelectedPricingRules(QList<qint64>{5});
        const SubmitAdResult free = submit();
        QVERIFY(free.success);
        QCOMPARE(free.payLink, std::nullopt);
    }

    // An untouched ad must be sent back as it was stored, including fields that the form no longer
    // has. The same loaded ad is then sent again with more services, which is what an upgrade
    // does.
    void editAndUpgradePayloads()
    {
        initAndWait();
        loadEdit(1001);
        const QString name = QStringLiteral("آپارتمان ۹۵ متری نوساز در سعادت‌آباد");
        ordered_json expected = parse(R"({
          "category_id": 111,
          "location_id": 1002,
          "base_fields": {"name": "", "description": "", "price": 14500000000, "installment": null,
                          "shop_name": "املاک پارسیان", "area_name": "سعادت‌آباد", "video_url": null, "negotiated": 0,
                          "discount_percent": 5, "type": "sale",
                          "ads[installment][installment_status]": "yes", "ads[installment][initial_installment]": "4000000000",
                          "ads[installment][installment_count]": "24", "ads[installment][installment_amount]": "450000000",
                          "legacy_code": "A-1001"},
          "custom_fields": {"website": "https:\/\/parsian.example.ir", "area": 95, "build_year": "1401",
                            "monthly_charge": "850000", "rooms": 2, "amenities": [1, 2, 3],
                            "installment_terms": {"installment_status": "yes", "installment_count": "12"},
                            "floor": "3 از 5", "retired_field": "قدیمی"},
          "files": [],
          "selected_pricing_rule_ids": [1, 5]})");
        // Filled in after parsing. The keys are already there with empty texts, so assigning to
        // them keeps their place in the order.
        expected["base_fields"]["name"] = name.toStdString();
        expected["base_fields"]["description"] =
            "آپارتمان 95 متری، ۲ خوابه، نورگیر و دلباز. ساخت ۱۴۰۱، طبقه ۳ از ۵. سند تک‌برگ.";
        // Taken from the controller, so this test covers the number of files and that they are
        // passed on; their content is checked in editLoadOfASaleAd().
        expected["files"] = controller().tmpFilesForPayload();
        QCOMPARE(expected["files"].size(), size_t(3));
        compareKeyByKey(controller().buildRequestPayload(), expected);

        const SubmitAdResult edited = submit();
        QCOMPARE(m_service->lastRequest().path, QStringLiteral("frontend/ads/update/1001"));
        JSON_COMPARE(m_service->lastRequest().jsonBody(), expected);
        QVERIFY(edited.success);
        // Rule 1 is already paid and nothing was added, so there is nothing to pay for.
        QCOMPARE(edited.payLink, std::nullopt);

        // Upgrade: more services on top of the paid and required ones.
        controller().setSelectedPricingRules(QList<qint64>{4, 2});
        // The new choice comes first, in the order it was made, and the locked 1 and 5 follow.
        expected["selected_pricing_rule_ids"] = parse("[4, 2, 1, 5]");
        compareKeyByKey(controller().buildRequestPayload(), expected);
        const SubmitAdResult upgraded = submit();
        QVERIFY(upgraded.success);
        QCOMPARE(upgraded.message, QStringLiteral("تغییرات آگهی ذخیره شد و پس از بررسی منتشر می‌شود."));
        // The added services cost something, so this time the edit answer brings a payment link.
        QCOMPARE(upgraded.payLink,
                 std::optional<QString>(m_service->origin() + QStringLiteral("/pay/upgrade-1001")));
    }

    void rentEditPayload()
    {
        initAndWait();
        loadEdit(1004);
        const ordered_json base = controller().buildBaseFields();
        // The flat ads[rent] keys are gone from the body; their values are in the nested "rent"
        // object. "price" comes last because the controller adds it for a rent ad.
        QCOMPARE(keys(base), (QStringList{"name", "description", "rent", "shop_name", "type", "negotiated",
                                          "discount_percent", "price"}));
        JSON_COMPARE(base.at("type"), "rent");
        // A rent ad repeats its rent amount as the top-level price. Both copies are numbers
        // although the ad stores them as text.
        JSON_COMPARE(base.at("price"), 25000000);
        QCOMPARE(base.at("rent").dump(), std::string(R"({"price":25000000,"mortage":300000000})"));
        JSON_COMPARE(controller().buildRequestPayload().at("category_id"), 121);
    }

    // Fault mended: an edited ad whose location the tree lacks keeps its id.
    void keptIdsAreSent()
    {
        initAndWait();
        loadEdit(1031);
        JSON_COMPARE(controller().buildRequestPayload().at("location_id"), 99001);
        // The second load runs on the same controller, so it also shows that the ids kept for the
        // first ad do not linger.
        loadEdit(1013);
        JSON_COMPARE(controller().buildRequestPayload().at("category_id"), 999);
    }

    // A kept category or location that the answer does not name is labelled by its id, so it
    // reads as chosen (it is sent) and never blocks the basic step's "ادامه".
    void keptIdsWithoutNamesAreLabelledByTheirIds()
    {
        scriptTrees();
        initAndWait();
        // Neither id is in the small trees. The category's name is empty and the location's is
        // just spaces, and both count as no name. The location id comes as text and has to be sent
        // as a number.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/edit"), json(R"({"succeed": true, "data": {
            "category": {"id": 999, "name": ""},
            "base_fields": [{"name": "name", "type": "text"}], "custom_fields": [], "pricing_rules": [],
            "values": {"category_id": 999, "location_id": "99001", "location_name": "  ",
                       "base_fields": {"name": "زمین"}}}})"));
        loadEdit(77);
        QCOMPARE(controller().editFormError(), std::nullopt);
        // The label is the id in Persian digits, while the body below carries the plain number.
        QCOMPARE(controller().selectedCategoryLabel(), std::optional<QString>(QStringLiteral("۹۹۹")));
        QCOMPARE(controller().selectedLocationLabel(), std::optional<QString>(QStringLiteral("۹۹۰۰۱")));
        JSON_COMPARE(controller().buildRequestPayload().at("category_id"), 999);
        JSON_COMPARE(controller().buildRequestPayload().at("location_id"), 99001);
    }

    // Each row is an answer and what the user is told about it. Where the answer gives no message,
    // the text depends on whether the ad was new or edited. "none" in the last column stands for
    // no payment link.
    void submissionResults_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("answer");   // scripted; "" for the fake service's own
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("payLink");
        QTest::newRow("success without message") << false << R"({"succeed": true})" << 200 << true
                                                 << "آگهی با موفقیت ثبت شد." << "none";
        QTest::newRow("edit success without message") << true << R"({"succeed": true, "data": []})" << 200 << true
                                                      << "آگهی با موفقیت ویرایش شد." << "none";
        QTest::newRow("refusal in a 2xx answer") << false << R"({"succeed": false, "message": "سقف پر شده"})"
                                                 << 200 << false << "سقف پر شده" << "none";
        QTest::newRow("refusal without message") << true << R"({"succeed": "true"})" << 200 << false
                                                 << "ویرایش آگهی با خطا مواجه شد." << "none";
        // A pay_link that is present but blank settles the matter: the second spelling, payLink,
        // is not consulted. The next row shows that null does fall back to it and that the spaces
        // around the link are removed.
        QTest::newRow("blank pay_link hides payLink")
            << false << R"({"succeed": true, "message": "ok", "data": {"pay_link": "  ", "payLink": "https:\/\/p"}})"
            << 200 << true << "ok" << "none";
        QTest::newRow("null pay_link falls back")
            << false << R"({"succeed": true, "message": "ok", "data": {"pay_link": null, "payLink": " https:\/\/p/1 "}})"
            << 200 << true << "ok" << "https:" "//p/1";
        QTest::newRow("numeric pay link") << false << R"({"succeed": true, "data": {"pay_link": 5}})" << 200
                                          << true << "آگهی با موفقیت ثبت شد." << "none";
        QTest::newRow("service message") << false << R"({"succeed": false, "message": "عنوان تکراری است"})"
                                         << 422 << false << "عنوان تکراری است" << "none";
        // The body is not JSON, so there is no message to read from it. The status 401 alone leads
        // to the text about the session.
        QTest::newRow("invalid token as text") << false << "توکن نامعتبر" << 401 << false
                                               << "توکن نامعتبر یا کاربر یافت نشد." << "none";
        // A 200 whose body cannot be read as JSON is not taken for success.
        QTest::newRow("non-json success") << true << "<html>" << 200 << false
                                          << "ویرایش آگهی با خطا مواجه شد." << "none";
        // Nothing has been chosen in this test, so the fake service itself refuses the empty ad.
        // The status column is not used in this row.
        QTest::newRow("fake service validation") << false << "" << 0 << false
                                                 << "دسته‌بندی آگهی را انتخاب کنید." << "none";
    }
    void submissionResults()
    {
        QFETCH(bool, edit);
        QFETCH(QString, answer);
        QFETCH(int, status);
        const QString path = edit ? QStringLiteral("frontend/ads/update/77") : QStringLiteral("frontend/ads/store");
        if (!answer.isEmpty()) {
            fake::ScriptedAnswer scripted = json(answer, status);
            // A body that is not JSON is also announced as plain text, as a real server would send
            // it.
            if (!answer.startsWith(u'{'))
                scripted.contentType = "text/plain; charset=utf-8";
            m_service->script(QStringLiteral("POST"), path, scripted);
        }
        // Switches the target of the submission without loading the ad. The id 77 has to match the
        // path scripted above.
        if (edit)
            controller().enableEditMode(77);
        const SubmitAdResult result = submit();
        QCOMPARE(m_service->lastRequest().path, path);
        QTEST(result.success, "success");
        QTEST(result.message, "message");
        QTEST(result.payLink.value_or(QStringLiteral("none")), "payLink");
    }

    void invalidSessionAndTransportFailures()
    {
        // The service does not know this token and answers with its own message, which reaches the
        // user unchanged.
        m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("expired"));
        SubmitAdResult result = submit();
        QVERIFY(!result.success);
        QCOMPARE(result.message, QStringLiteral("توکن نامعتبر"));

        // Points at a local port where no service is expected to listen, so the request fails
        // without any answer. The user then gets the general text for a new ad or, after
        // enableEditMode(), for an edited one.
        makeController(QStringLiteral("http://127.0.0.1:1/api/v1/"));
        result = submit();
        QVERIFY(!result.success);
        QCOMPARE(result.message, QStringLiteral("ثبت آگهی با خطا مواجه شد."));
        controller().enableEditMode(3);
        result = submit();
        QCOMPARE(result.message, QStringLiteral("ویرایش آگهی با خطا مواجه شد."));
    }

    // No chosen picture is left out without the user's word, whoever submits: a submission
    // waits while pictures are on their way and leaves with all of them; one with a failed
    // picture is not sent but names it; the user's agreement to send without it holds for that
    // one submission only, not for the next ad whose picture fails at the same place with the
    // same file name.
    void submissionsLeaveNoChosenPictureOut()
    {
        const QString store = QStringLiteral("frontend/ads/store");
        const QStringList failed{QStringLiteral("تصویر ۳: c.png")};
        std::optional<SubmitAdResult> result;
        // The same callback serves every submission below, so result has to be emptied before each
        // one; otherwise the wait would end at once with the earlier answer.
        const auto keep = [&result](const SubmitAdResult &r) { result = r; };

        // Busy: nothing leaves until the pictures are done.
        controller().setPictureProgress(2, {});
        controller().submitAd(keep);
        QVERIFY(controller().awaitingPictures());
        // Going from two to one does not release the waiting submission; just zero does.
        controller().setPictureProgress(1, {});
        velmora::testing::allowStrayEffects();
        QCOMPARE(requestsTo(store), 0);
        QVERIFY(!result);
        controller().setPictureProgress(0, {});
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!controller().awaitingPictures());
        QCOMPARE(requestsTo(store), 1);
        QVERIFY(result->failedPictures.isEmpty());

        // The last one on its way fails: not sent, the failure named.
        result.reset();
        controller().setPictureProgress(1, {});
        controller().submitAd(keep);
        // The submission that was waiting is ended by this call. It reports the failed picture and
        // sends nothing, so the request count stays at one.
        controller().setPictureProgress(0, failed);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(result->failedPictures, failed);
        QVERIFY(!result->success);
        QCOMPARE(requestsTo(store), 1);

        // Agreed to leave out a picture other than the one that failed: not sent either.
        result.reset();
        // The agreement is matched by name against what actually failed, so agreeing to lose b.png
        // does not cover c.png.
        controller().submitAdLeavingOut({QStringLiteral("تصویر ۲: b.png")}, keep);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QCOMPARE(result->failedPictures, failed);
        QCOMPARE(requestsTo(store), 1);

        // Agreed for this one: it leaves without it.
        result.reset();
        controller().submitAdLeavingOut(failed, keep);
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(result->failedPictures.isEmpty());
        QCOMPARE(requestsTo(store), 2);

        // A later submission, and the next ad whose picture fails the same way, ask again.
        for (const bool nextAd : {false, true}) {
            // The first round repeats the submission for the same ad; the second empties the
            // wizard and reports the same failure for a new one. Neither may profit from the
            // agreement given above.
            if (nextAd) {
                controller().resetAll();
                controller().setPictureProgress(0, failed);
            }
            result.reset();
            controller().submitAd(keep);
            QVERIFY(waitUntil([&] { return result.has_value(); }));
            QCOMPARE(result->failedPictures, failed);
            QCOMPARE(requestsTo(store), 2);
        }

        // Emptying the wizard while a submission waits for its pictures ends it unsent.
        result.reset();
        controller().setPictureProgress(1, {});
        controller().submitAd(keep);
        // The waiting callback is still called, marked as cancelled, so the caller is not left
        // waiting for a result that would never come.
        controller().resetAll();
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(result->cancelled);
        QVERIFY(!controller().awaitingPictures());
        velmora::testing::allowStrayEffects();
        QCOMPARE(requestsTo(store), 2);
    }

    void resetReturnsToAnEmptyNewForm()
    {
        scriptTrees();
        initAndWait();
        // Ad 1001 uses category 111 and location 1002, which the small trees lack, so the
        // controller holds their ids without a node. The null ids checked at the end prove that
        // the reset clears those as well.
        loadEdit(1001);
        // Moves below the top level so that the return to the root crumb is a real change.
        controller().onCategoryTap(category(1));
        controller().goToFinalStep();
        controller().resetAll();
        QVERIFY(!controller().isEditMode());
        QCOMPARE(controller().editingAdId(), std::nullopt);
        QCOMPARE(controller().currentStep(), 0);
        QVERIFY(!controller().selectedCategory() && !controller().selectedLocation());
        QVERIFY(!controller().formCategory());
        JSON_COMPARE(controller().baseFieldValues(), ordered_json::object());
        QVERIFY(!controller().hasTmpFiles());
        QVERIFY(controller().selectedPricingRuleIds().isEmpty());
        QVERIFY(controller().lockedPricingRuleIds().isEmpty());
        QCOMPARE(crumbs(controller().currentPath()), QStringLiteral("0:همه"));
        // The reset empties the form, not the loaded trees, so a new ad can start without asking
        // for them again.
        QVERIFY(!controller().allCategories().isEmpty());
        const ordered_json payload = controller().buildRequestPayload();
        QVERIFY(payload.at("category_id").is_null() && payload.at("location_id").is_null());
    }

    // What the views bind to: tree items, crumbs and definitions read as values, and values
    // written from QML keep their kind and key order.
    void qmlReadsAndWritesTheWizardState()
    {
        scriptTrees();
        initAndWait();
        m_service->script(QStringLiteral("GET"), kCreate, json(definition(11)));
        controller().selectLeaf(category(11));
        waitSchema();
        QQmlEngine engine;
        // An object without a parent that is handed to a QML engine may be deleted by its garbage
        // collector. The controller belongs to m_controller, so ownership is fixed in C++ before
        // the engine sees it.
        QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("controller"), engine.newQObject(m_controller.get()));
        // A script error is returned as text that starts with "error: ", so a broken expression
        // fails its comparison and shows the reason.
        const auto eval = [&](const QString &code) {
            const QJSValue value = engine.evaluate(code);
            return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
        };
        QCOMPARE(eval("controller.currentPath.map(c => c.id + ':' + c.name).join(' ')"), QStringLiteral("0:همه 1:A 11:A1"));
        // selectLeaf() set the path to A1 without opening a level, so the list still shows the
        // roots. This differs from tapping through the tree, which opens A first.
        QCOMPARE(eval("controller.visibleCategories.map(c => c.name + (c.hasChildren ? '+' : '')).join(',')"), QStringLiteral("A+,B+"));
        QCOMPARE(eval("controller.selectedCategory.path.length + ' ' + controller.selectedCategoryLabel"), QStringLiteral("2 A / A1"));
        QCOMPARE(eval("controller.baseFields.map(f => f.name + '/' + f.type).join(',')"), QStringLiteral("name/text,price/price"));
        // An optional that is empty in C++ reads as undefined in QML, here for a field without a
        // length limit and below for the id of the edited ad.
        QCOMPARE(eval("String(controller.baseFields[0].maxLength) + ' ' + controller.pricingRules[0].price"), QStringLiteral("undefined 10"));
        QCOMPARE(eval("controller.categoryTitle + ' ' + controller.currentStep + ' ' + controller.editingAdId"), QStringLiteral("همه 0 undefined"));
        eval("controller.setCustomValue('rooms', 3)");
        // The keys are deliberately not in alphabetical order, and the values mix text, a whole
        // number, a fraction and null. All of it must come back in the same order and with the
        // same kinds.
        eval("controller.setBaseValue('installment', {z: '1', a: [1, 2.5], m: null})");
        eval("controller.updateTmpFilesPayload([{id: 9, source: 'tmp', is_primary: true, title: 't'}], 9)");
        // Hands a node read from the controller straight back to it, as a delegate would. Index 3
        // is the leaf 31, so it is selected rather than opened.
        eval("controller.onLocationTap(controller.allLocationsFlat[3])");
        QCOMPARE(controller().customJson(QStringLiteral("rooms")).dump(), std::string("3"));
        QCOMPARE(controller().baseJson(QStringLiteral("installment")).dump(), std::string(R"({"z":"1","a":[1,2.5],"m":null})"));
        QCOMPARE(controller().tmpFilesForPayload().dump(), std::string(R"([{"id":9,"source":"tmp","is_primary":true,"title":"t"}])"));
        QCOMPARE(controller().primaryFileId(), std::optional<qint64>(9));
        QCOMPARE(controller().selectedLocation()->id, 31);
        QCOMPARE(eval("controller.getBaseValue('installment').a[1] + ' ' + controller.hasTmpFiles"), QStringLiteral("2.5 true"));
        eval("controller.onCategoryTap(controller.visibleCategories[0])");
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{11, 12}));
        eval("controller.goToBreadcrumb(controller.currentPath[0])");
        QCOMPARE(ids(controller().visibleCategories()), (QList<qint64>{1, 2}));
    }

    // A failure answered after the controller is gone reaches nothing: the controller would
    // log it first thing. A second request answered later than the first marks the moment
    // the first answer has come and gone.
    void lateAnswerForDisposedControllerIsDropped()
    {
        // Static because the message handler is a plain function pointer and its lambda cannot
        // capture anything. It outlives the test function, hence the clearing before use.
        static QStringList logged;
        logged.clear();
        const velmora::testing::TracesOn traces;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) {
                if (text.contains(QLatin1String("[AddController]")))
                    logged.append(text);
            });
        const QString path = QStringLiteral("frontend/ads/categories/flat");
        m_service->script(QStringLiteral("GET"), path, json(QStringLiteral(R"({"message": "late"})"), 500, 150), 1);
        controller().loadCategories();
        // The controller may be destroyed only once its request has reached the service; the
        // answer is then certain to be still to come.
        QVERIFY(waitUntil([&] { return !m_service->requests().isEmpty(); }));
        m_controller.reset();
        // Drops whatever was logged while the request started and the controller was taken down,
        // so just lines from after its end count.
        logged.clear();

        // Sent after the first request and delayed for twice as long, 300 ms against 150, so its
        // arrival means that the failed answer has already been dealt with.
        m_service->script(QStringLiteral("GET"), path, json(QString::fromUtf8(kCategories), 200, 300), 1);
        std::optional<bool> later;
        // Receives the second answer in place of the controller, which no longer exists.
        QObject context;
        const ApiService api(m_service->apiBase());
        api.get(path, &context, [&](const ApiResult &result) { later = result.ok(); });
        const bool answered = waitUntil([&] { return later.has_value(); });
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // would otherwise leave the handler installed for the tests that follow.
        qInstallMessageHandler(previous);
        QVERIFY(answered);
        QVERIFY(*later);
        QCOMPARE(logged, QStringList());
    }
};

// Runs the tests with an event loop for the network but without a GUI application, so no display
// is needed. The include after it brings in the meta-object code for the class, which is declared
// in a source file rather than a header.
QTEST_GUILESS_MAIN(TestAddController)
#include "tst_add_controller.moc"
