// The filters bar and the filter sheet on the ads page, in a QML engine against the fake
// service: a chip opens the sheet for its filter, and applying a typed value reloads the list
// with it and marks the chip as applied.

#include "ads_view_env.h"
#include "support/key_input.h"

#include <QGuiApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QTest>

#include <optional>

using namespace adstest;
using velmora::testing::tap;
using velmora::testing::waitUntil;

namespace {

// Types the text into the focused item as key presses carrying their characters.
void typeText(QWindow *window, const QString &text)
{
    // The key code is 0 and the character travels as the event's text, so no keyboard layout has
    // to know Persian letters.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        // sendEvent delivers before it returns, so the event can live on the stack, and the
        // characters arrive in order.
        QGuiApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QGuiApplication::sendEvent(window, &release);
    }
    // Lets queued work run before the caller reads the field or the button state that depends on
    // it.
    QCoreApplication::processEvents();
}

// The decoded filter parameters in the order sent, or an empty list when the request carries none.
// Decoding lets the tests compare brackets and Persian text in readable form.
QStringList filterParams(const fake::RecordedRequest &request)
{
    QStringList params;
    for (const QByteArray &pair : request.rawQuery.split('&')) {
        QByteArray plain = pair;
        plain.replace('+', ' ');
        const QString decoded = QUrl::fromPercentEncoding(plain);
        if (decoded.startsWith(QLatin1String("filter[")))
            params.append(decoded);
    }
    return params;
}

// Gives null when no visible chip has the label, so it can be polled inside waitUntil. The chips
// are looked up again after each change, because applying a filter moves it from one kind to the
// other.
QQuickItem *chipLabelled(QQuickItem *page, const QString &kind, const QString &label)
{
    for (QQuickItem *chip : visibleItems(page, kind)) {
        if (chip->property("label").toString() == label)
            return chip;
    }
    return nullptr;
}

// The ads page at the apartment level: price (a range whose limits reach beyond its slider)
// and the floor area (typed text) among its filters.
QQuickItem *openPageAtApartmentLevel(ViewEnv &env)
{
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    if (!page)
        return nullptr;
    QObject *controller = controllerOf(page);
    // The page's first list has to be in before the level changes; otherwise the next wait could
    // mistake that load for the level's own.
    if (!waitUntil([&] { return controller->property("count").toInt() > 0
                                && !controller->property("isLoading").toBool(); }))
        return nullptr;
    QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(111)));
    // The idle flags alone could still describe the old level; the filter count shows that the new
    // level's answer has arrived.
    if (!waitUntil([&] { return !controller->property("isNavigating").toBool()
                                && !controller->property("isLoading").toBool()
                                && controller->property("filters").toList().size() > 2; }))
        return nullptr;
    // Keys and taps go to the window, so it has to be on screen first.
    if (!QTest::qWaitForWindowExposed(env.view.get()))
        return nullptr;
    // While the stack is busy the page may still be moving, and a tap aimed at a chip's position
    // could miss it.
    if (!waitUntil([&] { return !env.stack->property("busy").toBool(); }))
        return nullptr;
    return page;
}

QObject *waitForSheet(ViewEnv &env)
{
    QObject *drawer = nullptr;
    // Looked up again on each poll, because the drawer exists only while a sheet is up and an
    // earlier pointer may belong to a closed one.
    waitUntil([&] {
        drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
        return drawer && drawer->property("opened").toBool();
    });
    return drawer;
}

// The ads page at a car level, which offers the colour filter (typed text).
QQuickItem *openPageAtCarLevel(ViewEnv &env)
{
    QQuickItem *page = env.push(QStringLiteral("AdsPage"));
    if (!page)
        return nullptr;
    QObject *controller = controllerOf(page);
    // The categories are waited for as well as the list, so both first loads are over before the
    // level changes.
    if (!waitUntil([&] { return controller->property("count").toInt() > 0
                                && controller->property("categories").toList().size() > 0
                                && !controller->property("isLoading").toBool(); }))
        return nullptr;
    QMetaObject::invokeMethod(controller, "goToBreadcrumb", Q_ARG(QVariant, QVariant(211)));
    // The exact count ties this helper to the fake service's data: the car level offers eight
    // filters, the number barShowsTheLevelsFilters expects as chips.
    if (!waitUntil([&] { return !controller->property("isNavigating").toBool()
                                && !controller->property("isLoading").toBool()
                                && controller->property("filters").toList().size() == 8; }))
        return nullptr;
    return page;
}

}  // namespace

// The tests reach the controller by property and method names. A renamed property still compiles
// and reads as an invalid QVariant, that is 0, false or empty, so it shows up as a failed wait or
// comparison.
class TestAdsFiltersViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void barShowsTheLevelsFilters()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QQuickItem *bar = findItem(page, QStringLiteral("adsFiltersBar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(findItem(page, QStringLiteral("filterButtonLabel"))->property("text").toString(),
                 QStringLiteral("فیلتر"));
        // With nothing applied, each of the level's filters has an inactive chip and no active one
        // exists.
        QCOMPARE(visibleItems(page, QStringLiteral("inactiveFilterChip")).size(), 8);
        QVERIFY(visibleItems(page, QStringLiteral("activeFilterChip")).isEmpty());
    }

    // A busy applied chip takes no tap, but its clear button still clears and reloads.
    void busyChipStillClears()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Applied on the controller directly, which gives an active chip without going through the
        // sheet.
        QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_ARG(QString, QStringLiteral("ارزان")),
                                  Q_ARG(QString, QStringLiteral("price")), Q_ARG(qint64, 1),
                                  Q_ARG(QString, QStringLiteral("1|5")), Q_ARG(QJSValue, QJSValue()));
        QQuickItem *chip = nullptr;
        QVERIFY(waitUntil([&] {
            // An applied chip carries the label given when applying, not the name of its filter.
            chip = chipLabelled(page, QStringLiteral("activeFilterChip"), QStringLiteral("ارزان"));
            return chip && !controller->property("isLoading").toBool();
        }));
        QCOMPARE(findItem(page, QStringLiteral("filterButtonLabel"))->property("text").toString(),
                 QStringLiteral("1 فیلتر"));
        // The mark is set by hand so that the chip stays busy as long as the test needs; after a
        // real tap it would go once the sheet is up.
        QMetaObject::invokeMethod(controller, "setOpeningFilterChip", Q_ARG(qint64, 1), Q_ARG(bool, true));
        QVERIFY(chip->property("busy").toBool());
        const qsizetype lists = env.indexRequests().size();

        // The tap reports success although the chip ignores it, so the proof is the absent drawer
        // below, not this result.
        QVERIFY(tap(chip));  // ignored: the sheet of this filter is being prepared
        velmora::testing::allowStrayEffects();
        QVERIFY(!velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer")));

        // The clear button sits inside the busy chip, so the busy state must block the chip's own
        // tap without covering its children.
        QVERIFY(tap(findItem(chip, QStringLiteral("activeFilterChipClear"))));
        QVERIFY(waitUntil([&] { return env.indexRequests().size() > lists
                                       && !controller->property("isLoading").toBool(); }));
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList());
        // Once cleared, the filter is back among the inactive chips under its own name, no longer
        // under the label it was applied with.
        QVERIFY(waitUntil([&] {
            return chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("قیمت"));
        }));
    }

    // Show-all of the category sheet with filters applied: one reload of all ads, unfiltered.
    void showAllClearsTheFilters()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_ARG(QString, QString()),
                                  Q_ARG(QString, QStringLiteral("color")), Q_ARG(qint64, 14),
                                  Q_ARG(QString, QStringLiteral("سفید")), Q_ARG(QJSValue, QJSValue()));
        QVERIFY(waitUntil([&] { return controller->property("activeFilterCount").toInt() == 1
                                       && !controller->property("isLoading").toBool(); }));
        const qsizetype lists = env.indexRequests().size();
        // Calls the page's handler directly, so the category sheet does not have to be opened.
        QMetaObject::invokeMethod(page, "onCategoryShowAll");
        // First waits for one reload, then gives a second one time to appear. Dropping the filters
        // and leaving the level are each a reason to reload, and the exact count shows that they
        // share one request.
        QVERIFY(waitUntil([&] { return env.indexRequests().size() > lists
                                       && !controller->property("isLoading").toBool(); }));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), lists + 1);
        QCOMPARE(controller->property("activeFilterCount").toInt(), 0);
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList());
        // No category is sent either, so the list covers all ads and not just the car level.
        QCOMPARE(env.lastIndexParam(QStringLiteral("category_id")), QString());
    }

    void chipOpensSheetAndApplyingReloads()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Taken after the page has loaded, so each reload below is counted from here: the apply
        // makes it one more and the clear two more.
        const qsizetype lists = env.indexRequests().size();

        QQuickItem *colour = chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("رنگ"));
        QVERIFY(colour);
        QVERIFY(tap(colour));
        QObject *drawer = nullptr;
        // Opening takes several steps, as the definition has to be loaded first, so the drawer is
        // polled until it reports being opened.
        QVERIFY(waitUntil([&] {
            drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
            return drawer && drawer->property("opened").toBool();
        }));
        // The chip's opening mark is gone once the sheet is up.
        QVERIFY(waitUntil([&] {
            // The map's keys are strings, hence "14". A missing key reads as false, so the wait
            // ends whether the mark was removed or set to false.
            return !controller->property("openingFilterChips").toMap().value("14").toBool();
        }));
        QQuickItem *title = findItem(drawer, QStringLiteral("adFilterSheetTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("رنگ"));
        QQuickItem *apply = findItem(drawer, QStringLiteral("adFilterSheetApply"));
        // An empty value cannot be applied; the button comes alive only after the typing below.
        QVERIFY(!apply->isEnabled());

        QQuickItem *input = findItem(drawer, QStringLiteral("filterTextInput"));
        QVERIFY(input);
        // typeText sends its keys to the window, which passes them to the focused item, so the
        // focus has to be set first.
        input->forceActiveFocus();
        typeText(env.view.get(), QStringLiteral("قرمز"));
        QCOMPARE(input->property("text").toString(), QStringLiteral("قرمز"));
        QVERIFY(apply->isEnabled());
        // The button shows a count only for location filters, so a text filter keeps the plain
        // label even with a value.
        QCOMPARE(apply->property("text").toString(), QStringLiteral("اعمال فیلتر"));
        QVERIFY(tap(apply));

        QVERIFY(waitUntil([&] { return env.indexRequests().size() > lists
                                       && !controller->property("isLoading").toBool(); }));
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList{QStringLiteral("filter[color]=قرمز")});
        QCOMPARE(env.lastIndexParam(QStringLiteral("page")), QStringLiteral("1"));
        // The sheet closes after the reload; the chip is applied and counted.
        QVERIFY(waitUntil([&] {
            return !velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
        }));
        QVERIFY(waitUntil([&] {
            return chipLabelled(page, QStringLiteral("activeFilterChip"), QStringLiteral("قرمز"));
        }));
        QCOMPARE(findItem(page, QStringLiteral("filterButtonLabel"))->property("text").toString(),
                 QStringLiteral("1 فیلتر"));
        // The filter has moved from one kind of chip to the other and is not shown twice.
        QVERIFY(!chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("رنگ")));

        // Reopened, the sheet starts from the applied value; its clear button removes it.
        QVERIFY(tap(chipLabelled(page, QStringLiteral("activeFilterChip"), QStringLiteral("قرمز"))));
        // The drawer of the first opening is gone, so the pointer has to be fetched again before
        // its children are searched.
        QVERIFY(waitUntil([&] {
            drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
            return drawer && drawer->property("opened").toBool();
        }));
        QCOMPARE(findItem(drawer, QStringLiteral("filterTextInput"))->property("text").toString(),
                 QStringLiteral("قرمز"));
        QVERIFY(tap(findItem(drawer, QStringLiteral("adFilterSheetClear"))));
        // The apply already accounts for one request beyond the baseline, so only a second one
        // proves that the clear button reloaded the list.
        QVERIFY(waitUntil([&] { return env.indexRequests().size() > lists + 1
                                       && !controller->property("isLoading").toBool(); }));
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList());
        QVERIFY(waitUntil([&] {
            return findItem(page, QStringLiteral("filterButtonLabel"))->property("text").toString()
                   == QStringLiteral("فیلتر");
        }));
    }

    // Typed on a Persian keyboard and applied with Enter: a price beyond the slider's end (but
    // within the limits the hint names) is applied exactly as typed and shown so on the chip;
    // the floor area's digits reach the service as the same number.
    void typedValuesAreAppliedAsTyped_data()
    {
        // The expected parameters are in sorted order, max before min, because the test sorts what
        // it receives.
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("label");
        // Only the upper bound is typed, yet both are sent, the lower one as 0. The request
        // carries ASCII digits, while the chip shows Persian digits with grouping and the
        // currency.
        QTest::newRow("price beyond the slider")
            << "قیمت" << "filterRangeInput_max" << "۳۰۰۰۰۰۰۰۰۰۰"
            << QStringList{"filter[price][max]=30000000000", "filter[price][min]=0"}
            << "۰ تومان تا ۳۰,۰۰۰,۰۰۰,۰۰۰ تومان";
        // The same digits take two forms: ASCII 120 in the request and the Persian digits as typed
        // on the chip.
        QTest::newRow("floor area in Persian digits")
            << "متراژ" << "filterTextInput" << "۱۲۰"
            << QStringList{"filter[area]=120"} << "۱۲۰";
    }

    void typedValuesAreAppliedAsTyped()
    {
        QFETCH(QString, chip);
        QFETCH(QString, input);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QFETCH(QString, label);
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtApartmentLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        const qsizetype lists = env.indexRequests().size();
        QVERIFY(tap(chipLabelled(page, QStringLiteral("inactiveFilterChip"), chip)));
        QObject *drawer = waitForSheet(env);
        QVERIFY(drawer);
        QQuickItem *field = findItem(drawer, input);
        QVERIFY(field);
        field->forceActiveFocus();
        // The qualified name picks the typing helper of the test support, not the one defined
        // above in this file.
        velmora::testing::typeText(env.view.get(), typed);
        // Return has to apply the value by itself; the apply button is not touched in this test.
        QTest::keyClick(env.view.get(), Qt::Key_Return);

        QVERIFY(waitUntil([&] { return env.indexRequests().size() > lists
                                       && !controller->property("isLoading").toBool(); }));
        QStringList params = filterParams(env.indexRequests().last());
        // Sorted so that the comparison does not depend on which bound is sent first.
        params.sort();
        QCOMPARE(params, sent);
        QVERIFY(waitUntil([&] { return chipLabelled(page, QStringLiteral("activeFilterChip"), label); }));
    }

    // The filter button lists every filter of the level, the applied ones first with their
    // values; a row opens that filter's sheet as its chip does.
    void filterButtonListsTheFilters()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Colour is not the first filter of the level by itself; applying it gives the list a
        // reason to move its row to the top.
        QMetaObject::invokeMethod(controller, "applyCategoryFilter", Q_ARG(QString, QStringLiteral("سفید")),
                                  Q_ARG(QString, QStringLiteral("color")), Q_ARG(qint64, 14),
                                  Q_ARG(QString, QStringLiteral("سفید")), Q_ARG(QJSValue, QJSValue()));
        QVERIFY(waitUntil([&] { return controller->property("activeFilterCount").toInt() == 1
                                       && !controller->property("isLoading").toBool(); }));
        QVERIFY(tap(findItem(page, QStringLiteral("filterButton"))));
        QObject *list = nullptr;
        QVERIFY(waitUntil([&] {
            list = velmora::testing::findNamed(env.root, QStringLiteral("adFilterListDrawer"));
            return list && list->property("opened").toBool();
        }));
        // The contentItem property comes as a QObject pointer and is cast, because the search for
        // visible rows starts from an item.
        QList<QQuickItem *> rows = visibleItems(qobject_cast<QQuickItem *>(list->property("contentItem").value<QObject *>()),
                                                QStringLiteral("adFilterListRow"));
        // The order in the item tree need not be the order on screen, so the rows are sorted by
        // their vertical scene position before first and second mean anything.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        // Applied and unapplied filters together make up the whole level, with none missing and
        // none listed twice.
        QCOMPARE(rows.size(), controller->property("filters").toList().size());
        QCOMPARE(rows.first()->property("filterId").toLongLong(), 14);
        QCOMPARE(findItem(rows.first(), QStringLiteral("adFilterListRowValue"))->property("text").toString(),
                 QStringLiteral("سفید"));
        QCOMPARE(findItem(rows.first(), QStringLiteral("adFilterListRowLabel"))->property("text").toString(),
                 QStringLiteral("رنگ"));

        // The second row (the first filter not applied) opens its own sheet.
        const qint64 second = rows.at(1)->property("filterId").toLongLong();
        QVERIFY(tap(rows.at(1)));
        QObject *drawer = waitForSheet(env);
        QVERIFY(drawer);
        QCOMPARE(drawer->property("filter").toMap().value("id").toLongLong(), second);
        // The list makes way for the sheet; the two drawers do not stay open together.
        QVERIFY(waitUntil([&] { return !velmora::testing::findNamed(env.root, QStringLiteral("adFilterListDrawer")); }));
    }

    // A location filter needs the depth-3 place tree: with the city sheet's depth-2 tree held,
    // it is loaded before the sheet opens. A second tap while the chip prepares does nothing.
    void locationFilterLoadsItsTreeFirst()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Puts the controller in the state the city sheet leaves behind, a tree of depth 2, so the
        // location filter finds a tree that is too shallow.
        QMetaObject::invokeMethod(controller, "fetchLocationsFlat", Q_ARG(QJSValue, QJSValue()));
        QVERIFY(waitUntil([&] { return controller->property("locationsDepth").toInt() == 2; }));
        const QString locations = QStringLiteral("frontend/locations/flat");
        // The depth-3 tree as the service sends it, held until the second tap has gone out:
        // a tap waits for a still window, and the sheet would otherwise be open by then.
        std::optional<velmora::ApiResult> tree;
        QObject context;
        // Fetched apart from the controller, whose own tree therefore stays at depth 2. The answer
        // is then replayed below as the held one.
        velmora::ApiService(env.service->apiBase()).get(locations + QStringLiteral("?depth=3"), &context,
                                                        [&](const velmora::ApiResult &result) { tree = result; });
        QVERIFY(waitUntil([&] { return tree.has_value(); }));
        QVERIFY(tree->ok());
        fake::ScriptedAnswer heldTree{200, QByteArray::fromStdString(tree->value().dump())};
        heldTree.held = true;
        env.service->script(QStringLiteral("GET"), locations, heldTree, 1);
        // Counted after the test's own fetch of the tree, so the difference at the end covers only
        // what the tap caused.
        const qsizetype treeLoads = env.service->requestsTo(locations).size();
        const QString definitions = QStringLiteral("frontend/ads/categories/filter");

        QQuickItem *chip = chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("محله یا شهر"));
        QVERIFY(chip);
        QVERIFY(tap(chip));
        // The chip turns busy with the tap itself, before any answer has come.
        QVERIFY(chip->property("busy").toBool());
        // One held answer means that the tree request has reached the service and the sheet cannot
        // open yet.
        QVERIFY(waitUntil([&] { return env.service->heldCount() == 1; }));
        // Sent while the tree is held, so the chip is certainly still preparing. A second
        // preparation would show up below as an extra tree or definition request or a second
        // drawer.
        QVERIFY(tap(chip));
        QVERIFY(chip->property("busy").toBool());
        env.service->releaseHeld();
        QObject *drawer = nullptr;
        QVERIFY(waitUntil([&] {
            drawer = velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer"));
            return drawer && drawer->property("opened").toBool();
        }));
        // The sheet opens only with the deeper tree in place, so its location view has all three
        // levels to show.
        QCOMPARE(controller->property("locationsDepth").toInt(), 3);
        QCOMPARE(env.service->requestsTo(locations).size(), treeLoads + 1);
        QCOMPARE(env.service->requestsTo(definitions).size(), 1);
        QCOMPARE(velmora::testing::findAllNamed(env.root, QStringLiteral("adFilterSheetDrawer")).size(), 1);
    }

    // The definition's type, compared exactly, chooses the field view; the title falls back to
    // the chip's label.
    void sheetChoosesTheFieldViewByType_data()
    {
        // Each row names a definition type and the object name of the view expected for it.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("view");
        QTest::newRow("text") << "text" << "filterTextField";
        QTest::newRow("textarea") << "textarea" << "filterTextareaField";
        QTest::newRow("slider") << "slider" << "filterSliderField";
        QTest::newRow("order") << "order" << "filterOrderField";
        QTest::newRow("category") << "category" << "filterCategoryField";
        QTest::newRow("range") << "range" << "filterRangeField";
        QTest::newRow("selection") << "selection" << "filterSelectionField";
        QTest::newRow("badge") << "badge" << "filterBadgeField";
        QTest::newRow("location") << "location" << "filterLocationField";
        // The comparison neither folds case nor trims, so this type and the next one fall back to
        // the text field, as an unknown type does.
        QTest::newRow("type in another case") << "Range" << "filterTextField";
        QTest::newRow("type with a blank") << "range " << "filterTextField";
        QTest::newRow("unknown type") << "color" << "filterTextField";
    }

    void sheetChoosesTheFieldViewByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, view);
        ViewEnv env;
        QQmlComponent component(env.view->engine());
        // The sheet is built alone, without the page. The parentheses make QML read the braces as
        // object literals and not as code blocks, and the schema's empty label forces the title to
        // come from the filter.
        component.setData(QStringLiteral(R"(
import QtQuick
import Velmora.Ads
AdFilterSheet {
    width: 400
    screenHeight: 800
    filter: ({ id: 3, label: "برچسب چیپ" })
    schema: ({ type: "%1", label: "", fieldName: "f", inputType: null, options: [] })
    controller: AdsController {}
})").arg(type).toUtf8(), QUrl());
        // An object created without a parent belongs to the caller, hence the unique_ptr. It is
        // null when the QML does not compile, and the message then shows the component's errors.
        std::unique_ptr<QObject> sheet(component.create());
        QVERIFY2(sheet, qPrintable(component.errorString()));
        auto *fieldView = qvariant_cast<QQuickItem *>(sheet->property("fieldView"));
        QVERIFY(fieldView);
        QCOMPARE(fieldView->objectName(), view);
        QCOMPARE(findItem(sheet.get(), QStringLiteral("adFilterSheetTitle"))->property("text").toString(),
                 QStringLiteral("برچسب چیپ"));
    }

    void failedDefinitionTellsTheUser()
    {
        ViewEnv env(QSize(1400, 860));
        QQuickItem *page = openPageAtCarLevel(env);
        QVERIFY(page);
        QObject *controller = controllerOf(page);
        // Set up once the page has loaded, so it is the definition request of the tap that gets
        // the error.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/filter"),
                            answer(500, R"({"succeed":false,"message":"x"})"));
        QVERIFY(tap(chipLabelled(page, QStringLiteral("inactiveFilterChip"), QStringLiteral("قیمت"))));
        // The message appears only after the failed answer, so it is polled. The text comes back
        // as a QVariant because the helper is a QML function without a declared type.
        QVERIFY(waitUntil([&] {
            QVariant text;
            QMetaObject::invokeMethod(env.helper(), "snackText", Q_RETURN_ARG(QVariant, text));
            return text.toString() == QStringLiteral("خطا در دریافت اطلاعات فیلتر");
        }));
        QVERIFY(!velmora::testing::findNamed(env.root, QStringLiteral("adFilterSheetDrawer")));
        // The opening mark has to go on failure too; otherwise the chip would stay busy and take
        // no further tap.
        QVERIFY(!controller->property("openingFilterChips").toMap().value("1").toBool());
    }
};

// Supplies main with the application object that the QML engine and window need; the moc include
// follows because the test class is declared in this .cpp file.
QTEST_MAIN(TestAdsFiltersViews)
#include "tst_ads_filters_views.moc"
