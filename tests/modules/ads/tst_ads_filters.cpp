// Applied category filters against the fake service's ads data: what each list load sends,
// how applying and clearing reload the list, the pruning by a new category level, the field
// definition loads, and the rules of the filter sheet's apply button.

#include "ads_test_env.h"
#include "modules/ads/controllers/ad_filter_sheet_state.h"

#include <QJSValue>
#include <QSignalSpy>
#include <QTest>

using namespace adstest;
using nlohmann::ordered_json;
using velmora::ads::AdCategoryFilterFieldModel;
using velmora::ads::AdFilterSheetState;
using velmora::ads::AdsController;
using velmora::testing::waitUntil;

namespace {

// The filter parameters of a list request, decoded, in the order sent.
QStringList filterParams(const fake::RecordedRequest &request)
{
    QStringList params;
    // Split from the raw query, so repeated names such as filter[brand][]=3 and filter[brand][]=17
    // stay separate entries in the order sent.
    for (const QByteArray &pair : request.rawQuery.split('&')) {
        QByteArray plain = pair;
        // Plus signs become spaces before the percent decoding, which leaves them alone; an
        // encoded plus (%2B) is decoded only afterwards and so stays a plus.
        plain.replace('+', ' ');
        const QString decoded = QUrl::fromPercentEncoding(plain);
        // Tested on the decoded text, because the brackets may arrive as %5B and %5D. Parameters
        // such as page drop out, and a request without filters gives an empty list.
        if (decoded.startsWith(QLatin1String("filter[")))
            params.append(decoded);
    }
    return params;
}

// A missing parameter gives the marker <absent>, so a comparison can tell it from one sent with an
// empty value.
QString param(const fake::RecordedRequest &request, const QString &name)
{
    const QUrlQuery query = request.query();
    return query.hasQueryItem(name) ? query.queryItemValue(name, QUrl::FullyDecoded)
                                    : QStringLiteral("<absent>");
}

// Keeps the order in which the controller returns its entries, so a comparison checks positions as
// well as membership.
QList<qint64> appliedIds(const AdsController &controller)
{
    QList<qint64> ids;
    for (const auto &entry : controller.appliedFilterEntries())
        ids.append(entry.first);
    return ids;
}

QList<qint64> ids(const QList<velmora::ads::AdFilterModel> &filters)
{
    QList<qint64> list;
    for (const auto &filter : filters)
        list.append(filter.id);
    return list;
}

// True means only that the load came to an end: the callback also runs after an error answer,
// which the last step of newLevelPrunesAppliedFilters needs. Callers check the filters themselves.
bool loadLevel(AdsController &controller, std::optional<qint64> parent)
{
    bool done = false;
    controller.fetchCategories(true, parent, [&] { done = true; });
    return waitUntil([&] { return done; });
}

}  // namespace

// Each test that talks to the service builds its own Env and controller, so request counts and
// applied filters start from nothing. The value and sheet rules are tested without a service.
class TestAdsFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix an order of interpretation: a valid JSON list or object first, then a comma
    // list with at least two non-blank parts, then two whole numbers around a bar, and otherwise
    // the trimmed text.
    void normalizeFilterValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");  // the request value as compact JSON

        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("blanks") << "   " << "\"\"";
        QTest::newRow("plain text trimmed") << "  5 " << "\"5\"";
        // Range bounds go out as JSON numbers, while choices stay strings even when they are
        // digits.
        QTest::newRow("range") << "100|900" << "{\"min\":100,\"max\":900}";
        QTest::newRow("range reversed") << "900|100" << "{\"min\":100,\"max\":900}";
        // Only the first two parts of a barred value count; each is trimmed, and the 7 is ignored.
        QTest::newRow("range with blanks and a third part") << " 900 | 100 |7" << "{\"min\":100,\"max\":900}";
        QTest::newRow("negative bound") << "-5|3" << "{\"min\":-5,\"max\":3}";
        // Without two whole numbers there is no range, so this value and the next two go out
        // unchanged as text.
        QTest::newRow("range missing a bound") << "5|" << "\"5|\"";
        QTest::newRow("range of words") << "a|b" << "\"a|b\"";
        QTest::newRow("range of fractions") << "1.5|3" << "\"1.5|3\"";
        QTest::newRow("range of Persian digits") << "۱۰|۲۰" << "{\"min\":10,\"max\":20}";
        // The digits are converted before the bounds are compared, so 50 and 3 are ordered as
        // numbers and swapped.
        QTest::newRow("range of Arabic-Indic digits") << "٥٠|٣" << "{\"min\":3,\"max\":50}";
        QTest::newRow("a number in Persian digits") << " ۱۲۰ " << "\"120\"";
        // Digits are converted only where the whole value is a number; a name that contains one
        // goes out as typed.
        QTest::newRow("words keep their digits") << "پژو ۲۰۶" << "\"پژو ۲۰۶\"";
        QTest::newRow("choices") << "3,17" << "[\"3\",\"17\"]";
        QTest::newRow("choices with blanks") << " 3, ,17," << "[\"3\",\"17\"]";
        // One non-blank part is not a list, so the text keeps its comma. In the row above two
        // parts are left once the blanks are dropped, and they make a list.
        QTest::newRow("one choice and a comma") << "5," << "\"5,\"";
        // The comma is looked at before the bar; otherwise this would be taken for a range from 1
        // to something that is no number.
        QTest::newRow("bar before a comma") << "1|2,3" << "[\"1|2\",\"3\"]";
        QTest::newRow("JSON list") << "[3, 17]" << "[\"3\",\"17\"]";
        // Nulls and blank strings are dropped, and the rest becomes trimmed text: the number 4
        // turns into "4" and true into "true".
        QTest::newRow("JSON list of mixed items")
            << "[null, \" \", 4, \" x \", true]" << "[\"4\",\"x\",\"true\"]";
        // An empty list stays a list and does not become the text "[]"; that is why
        // emptyListsAndObjectsSendNothing finds no parameter for it.
        QTest::newRow("empty JSON list") << "[]" << "[]";
        // Text that does not parse falls through to the comma rule, so the opening bracket stays
        // in the first choice.
        QTest::newRow("broken JSON list") << "[3, 17" << "[\"[3\",\"17\"]";
        QTest::newRow("broken JSON list with a bar") << "[1|2]" << "\"[1|2]\"";
        QTest::newRow("empty object") << "{}" << "{}";
        // With two numeric bounds, text is turned into a number before ordering: "1000" and 10
        // become 10 and 1000.
        QTest::newRow("bounds out of order, text and number")
            << "{\"min\":\"1000\",\"max\":10}" << "{\"min\":10,\"max\":1000}";
        QTest::newRow("one bound") << "{\"min\":5}" << "{\"min\":5}";
        // One bound that is no number switches off both ordering and conversion, and the object
        // goes out as stored.
        QTest::newRow("bound that is no number")
            << "{\"min\":\"a\",\"max\":3}" << "{\"min\":\"a\",\"max\":3}";
        // Only lists and objects are read as JSON. A quoted string keeps its quotes as part of the
        // value, and the dump escapes them.
        QTest::newRow("JSON text is plain text") << "\"x\"" << "\"\\\"x\\\"\"";
        // Digits typed on a Persian keyboard go out in ASCII in every form, not only alone.
        QTest::newRow("choices in Persian digits") << "۳,۱۷" << "[\"3\",\"17\"]";
        QTest::newRow("JSON list of Persian digits") << "[\"۳\", \"٤\", 5]" << "[\"3\",\"4\",\"5\"]";
        // A lone bound gets ASCII digits but stays a string, unlike a full pair, whose bounds
        // become numbers.
        QTest::newRow("one bound in Persian digits") << "{\"min\":\"۱۰۰۰\"}" << "{\"min\":\"1000\"}";
        QTest::newRow("words among Persian choices keep their digits")
            << "پژو ۲۰۶,۱۲" << "[\"پژو ۲۰۶\",\"12\"]";
    }

    void normalizeFilterValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        // Comparing the dumped JSON also checks types and key order: "5" differs from 5, and min
        // has to come before max.
        QCOMPARE(QString::fromStdString(AdsController::normalizeFilterValue(stored).dump()), sent);
    }

    // Each change reloads the list from page 1 with the applied set; the request carries
    // every applied filter by field name, the later one winning a shared name.
    void applyAndClearReloadWithTheirParameters()
    {
        Env env;
        auto controller = env.controller();
        QSignalSpy changed(controller.get(), &AdsController::changed);

        // Waits for the callback, not for a request, so the helper also works for an apply that
        // has nothing to send.
        auto apply = [&](const QString &label, const QString &field, qint64 id, const QString &value) {
            bool done = false;
            controller->applyCategoryFilter(label, field, id, value, [&] { done = true; });
            return waitUntil([&] { return done; });
        };
        auto lastFilters = [&] { return filterParams(env.indexRequests().last()); };

        QVERIFY(apply(QStringLiteral("قیمت"), QStringLiteral("price"), 1, QStringLiteral(" 900|100 ")));
        QCOMPARE(env.indexRequests().size(), 1);
        QCOMPARE(param(env.indexRequests().last(), QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(lastFilters(), (QStringList{"filter[price][min]=100", "filter[price][max]=900"}));
        // The stored value is trimmed but not reordered; the bounds are swapped only when the
        // request is built.
        QCOMPARE(controller->activeFilter(1)->value, QStringLiteral("900|100"));

        // A blank label shows the value.
        QVERIFY(apply(QStringLiteral("  "), QStringLiteral("brand"), 4, QStringLiteral("3,17")));
        QCOMPARE(controller->activeFilter(4)->label, QStringLiteral("3,17"));
        // Each choice goes out as its own filter[brand][] pair, after the range of the filter
        // applied earlier.
        QCOMPARE(lastFilters(), (QStringList{"filter[price][min]=100", "filter[price][max]=900",
                                             "filter[brand][]=3", "filter[brand][]=17"}));

        // Applied again: new value and label, same place.
        QVERIFY(apply(QStringLiteral(" ارزان "), QStringLiteral("price"), 1, QStringLiteral("200|300")));
        QCOMPARE(appliedIds(*controller), (QList<qint64>{1, 4}));
        QCOMPARE(controller->activeFilter(1)->label, QStringLiteral("ارزان"));
        QCOMPARE(lastFilters(), (QStringList{"filter[price][min]=200", "filter[price][max]=300",
                                             "filter[brand][]=3", "filter[brand][]=17"}));
        QCOMPARE(controller->activeFilterCount(), 2);

        // Another filter over the same field name: only the later applied value goes out.
        QVERIFY(apply(QStringLiteral("دیگر"), QStringLiteral("price"), 9, QStringLiteral("5")));
        // The later value takes over the place of the shared name, so price still comes before
        // brand although filter 9 was applied last. Filter 1 stays applied, merely unsent.
        QCOMPARE(lastFilters(), (QStringList{"filter[price]=5", "filter[brand][]=3", "filter[brand][]=17"}));

        // Nothing to do: no change, no notification, no request.
        const qsizetype requests = env.indexRequests().size();
        // Drops the notifications of the earlier applies, so the zero below counts only what the
        // next calls emit.
        changed.clear();
        QVERIFY(apply(QStringLiteral("x"), QStringLiteral("color"), 14, QStringLiteral("   ")));
        bool cleared = false;
        controller->clearCategoryFilter(77, [&] { cleared = true; });
        // Checked without waiting: clearing an id that is not applied runs the callback before the
        // call returns.
        QVERIFY(cleared);
        // The counts are read only after this pause, so a request or signal that comes late would
        // still be noticed.
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), requests);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(appliedIds(*controller), (QList<qint64>{1, 4, 9}));

        // Clearing the later one gives the field name back to the earlier one.
        cleared = false;
        controller->clearCategoryFilter(9, [&] { cleared = true; });
        QVERIFY(waitUntil([&] { return cleared; }));
        QCOMPARE(env.indexRequests().size(), requests + 1);
        // Filter 1 kept its value 200|300 while filter 9 covered it, so nothing has to be applied
        // again.
        QCOMPARE(lastFilters(), (QStringList{"filter[price][min]=200", "filter[price][max]=300",
                                             "filter[brand][]=3", "filter[brand][]=17"}));

        cleared = false;
        controller->clearAllFilters([&] { cleared = true; });
        QVERIFY(waitUntil([&] { return cleared; }));
        QCOMPARE(env.indexRequests().size(), requests + 2);
        QCOMPARE(lastFilters(), QStringList());
        QCOMPARE(controller->activeFilterCount(), 0);

        // With nothing applied, clearing everything runs its callback at once and sends no
        // request.
        cleared = false;
        controller->clearAllFilters([&] { cleared = true; });
        QVERIFY(cleared);
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), requests + 2);
    }

    // A definition that names no field could never be sent: applying it is refused (the sheet
    // then tells the user the definition failed); nothing is counted, shown or reloaded.
    void aFilterWithoutFieldNameIsRefused_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("  ");
    }

    void aFilterWithoutFieldNameIsRefused()
    {
        QFETCH(QString, fieldName);
        Env env;
        auto controller = env.controller();
        QSignalSpy changed(controller.get(), &AdsController::changed);
        // As the filter sheet calls it; the answer tells the sheet to show the failure.
        const auto apply = [&](QGenericReturnArgument answer) {
            return QMetaObject::invokeMethod(controller.get(), "applyCategoryFilter", answer,
                                             Q_ARG(QString, QStringLiteral("قرمز")), Q_ARG(QString, fieldName),
                                             Q_ARG(qint64, 14), Q_ARG(QString, QStringLiteral("3")),
                                             Q_ARG(QJSValue, QJSValue()));
        };
        // The returned true says only that the method was found and called; the refusal itself
        // shows in the unchanged state and in the answer read further down.
        QVERIFY(apply(QGenericReturnArgument()));
        QCOMPARE(controller->activeFilterCount(), 0);
        QVERIFY(!controller->activeFilter(14));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!controller->isLoading());  // no reload started
        // Starts as true, so the test fails if the call never writes its answer.
        bool accepted = true;
        QVERIFY(apply(Q_RETURN_ARG(bool, accepted)));
        QVERIFY(!accepted);
    }

    // Stored values that send nothing still count as applied, and the request simply lacks them.
    void emptyListsAndObjectsSendNothing()
    {
        Env env;
        auto controller = env.controller();
        bool done = false;
        // The second apply follows without waiting for the first, so the wait below needs both its
        // callback and an idle controller.
        controller->applyCategoryFilter(QString(), QStringLiteral("badge"), 6, QStringLiteral("[]"), [] {});
        controller->applyCategoryFilter(QString(), QStringLiteral("year"), 2, QStringLiteral("{}"),
                                        [&] { done = true; });
        QVERIFY(waitUntil([&] { return done && !controller->isLoading(); }));
        QCOMPARE(controller->activeFilterCount(), 2);
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList());
    }

    // A new category level keeps only the applied filters it still offers. The list was
    // loaded with the dropped one, so it is loaded again, once, from page 1 without it; a
    // level that drops nothing reloads nothing.
    void newLevelPrunesAppliedFilters()
    {
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, 211));  // a car level: colour and price are offered
        QVERIFY(ids(controller->filters()).contains(14));
        bool done = false;
        controller->applyCategoryFilter(QStringLiteral("قرمز"), QStringLiteral("color"), 14,
                                        QStringLiteral("قرمز"), [&] { done = true; });
        QVERIFY(waitUntil([&] { return done; }));
        // Reset before reuse; otherwise the next wait would end at once on the result of the
        // previous apply.
        done = false;
        controller->applyCategoryFilter(QStringLiteral("قیمت"), QStringLiteral("price"), 1,
                                        QStringLiteral("1|2"), [&] { done = true; });
        QVERIFY(waitUntil([&] { return done && !controller->isLoading(); }));
        // The colour was applied first, yet price comes first here: activeFilters does not follow
        // the order of applying.
        QCOMPARE(ids(controller->activeFilters()), (QList<qint64>{1, 14}));
        const qsizetype requests = env.indexRequests().size();

        QVERIFY(loadLevel(*controller, 31));  // a digital goods level: no colour
        QVERIFY(!ids(controller->filters()).contains(14));
        QCOMPARE(appliedIds(*controller), (QList<qint64>{1}));
        QCOMPARE(controller->activeFilterCount(), 1);
        // loadLevel returns once the categories are in, and the reload caused by the pruning may
        // still be under way, so it needs a wait of its own.
        QVERIFY(waitUntil([&] { return env.indexRequests().size() == requests + 1 && !controller->isLoading(); }));
        QCOMPARE(param(env.indexRequests().last(), QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(filterParams(env.indexRequests().last()),
                 (QStringList{"filter[price][min]=1", "filter[price][max]=2"}));

        QVERIFY(loadLevel(*controller, 3));  // the price filter is offered here too
        QCOMPARE(appliedIds(*controller), (QList<qint64>{1}));
        velmora::testing::allowStrayEffects();
        QCOMPARE(env.indexRequests().size(), requests + 1);

        // A failed level load keeps everything as it was.
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories"),
                            answer(500, "{\"succeed\":false,\"message\":\"x\"}"));
        QVERIFY(loadLevel(*controller, 211));
        QCOMPARE(appliedIds(*controller), (QList<qint64>{1}));
    }

    // A crumb tap to a level without the applied filter: the list ends up loaded without
    // it, from page 1, and so are its further pages, whichever of the level and the list
    // answers first.
    void crumbDroppingAFilterUnfiltersTheList_data()
    {
        QTest::addColumn<int>("levelDelayMs");
        QTest::addColumn<int>("listDelayMs");
        // With the list late, the level drops the colour while the list request is still running;
        // in the other row the list is already in when the level's answer removes the filter.
        QTest::newRow("level first") << 0 << 400;
        QTest::newRow("list first") << 400 << 0;
    }

    void crumbDroppingAFilterUnfiltersTheList()
    {
        QFETCH(int, levelDelayMs);
        QFETCH(int, listDelayMs);
        Env env;
        auto controller = env.controller();
        QVERIFY(loadLevel(*controller, 211));
        bool done = false;
        controller->applyCategoryFilter(QStringLiteral("قرمز"), QStringLiteral("color"), 14,
                                        QStringLiteral("قرمز"), [&] { done = true; });
        QVERIFY(waitUntil([&] { return done && !controller->isLoading(); }));
        // Makes sure the list really starts out filtered; otherwise the unfiltered requests below
        // would prove nothing.
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList{"filter[color]=قرمز"});

        // The root level's answer and the list's first answer, each as the service gives
        // it, one of them late.
        const QByteArray level = R"({"succeed":true,"data":[],"parent_id":null,"can_back":false,
            "show_all":false,"back_to":null,"filters":[],"breadcrumbs":[]})";
        env.service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories"),
                            answer(200, level, levelDelayMs), 1);
        env.service->script(QStringLiteral("GET"), kIndex,
                            answer(200, listAnswer(15, R"({"current_page":1,"last_page":3})"), listDelayMs), 1);
        // An empty QVariant is the root level, matching the null parent_id in the scripted answer.
        controller->goToBreadcrumb(QVariant());
        // The level and the list finish separately and in either order, so both flags have to be
        // clear.
        QVERIFY(waitUntil([&] { return !controller->isNavigating() && !controller->isLoading(); }));
        QCOMPARE(controller->activeFilterCount(), 0);
        QCOMPARE(controller->count(), 15);
        QCOMPARE(param(env.indexRequests().last(), QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList());

        // The next page has to use the pruned filter set; with the old one, rows of two different
        // lists would be joined.
        controller->loadMore();
        QVERIFY(waitUntil([&] { return controller->count() > 15 && !controller->isLoading(); }));
        QCOMPARE(param(env.indexRequests().last(), QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(filterParams(env.indexRequests().last()), QStringList());
    }

    void schemaLoadsOncePerFilterAtATime()
    {
        Env env;
        auto controller = env.controller();
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a definition.
        std::optional<std::optional<AdCategoryFilterFieldModel>> first, second, failed;
        controller->fetchCategoryFilterSchema(14, [&](const auto &schema) { first = schema; });
        QVERIFY(controller->isLoadingCategoryFilterSchema(14));
        QVERIFY(!controller->isLoadingCategoryFilterSchema(1));
        controller->fetchCategoryFilterSchema(14, [&](const auto &schema) { second = schema; });
        // A second request for a filter already being loaded is not queued: its callback gets an
        // empty result at once, while the first load goes on and delivers.
        QVERIFY(second.has_value());  // answered at once
        QVERIFY(!second->has_value());

        QVERIFY(waitUntil([&] { return first.has_value(); }));
        QVERIFY(first->has_value());
        QCOMPARE((*first)->type, QStringLiteral("text"));
        QCOMPARE((*first)->fieldName, QStringLiteral("color"));
        QVERIFY(!controller->isLoadingCategoryFilterSchema(14));
        QCOMPARE(env.service->requestsTo(QStringLiteral("frontend/ads/categories/filter")).size(), 1);

        // An id without a definition still runs the callback, with an empty result, and its
        // loading mark is removed.
        controller->fetchCategoryFilterSchema(999, [&](const auto &schema) { failed = schema; });
        QVERIFY(waitUntil([&] { return failed.has_value(); }));
        QVERIFY(!failed->has_value());
        QVERIFY(!controller->isLoadingCategoryFilterSchema(999));
    }

    void openingMarks()
    {
        Env env;
        auto controller = env.controller();
        QSignalSpy changed(controller.get(), &AdsController::changed);
        controller->setOpeningFilterChip(3, false);  // unchanged: no notification
        QCOMPARE(changed.size(), 0);
        controller->setOpeningFilterChip(3, true);
        controller->setOpeningFilterChip(3, true);
        // Setting the mark twice notifies once, since only a real change emits the signal.
        QCOMPARE(changed.size(), 1);
        QVERIFY(controller->isOpeningFilterChip(3));

        controller->clearOpeningChipAfterNextFrame(3);
        QVERIFY(controller->isOpeningFilterChip(3));  // not before the frame
        QVERIFY(waitUntil([&] { return !controller->isOpeningFilterChip(3); }));
        QCOMPARE(changed.size(), 2);

        // Already cleared when the frame comes: nothing more.
        controller->setOpeningFilterChip(4, true);
        controller->clearOpeningChipAfterNextFrame(4);
        controller->setOpeningFilterChip(4, false);
        // Emptied after the manual removal, so only a notification from the scheduled clearing
        // could be counted.
        changed.clear();
        velmora::testing::allowStrayEffects();
        QCOMPARE(changed.size(), 0);
    }

    void sheetValueIsEmpty_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("null text") << " null " << true;
        QTest::newRow("empty list") << "[]" << true;
        QTest::newRow("list of blanks and nulls") << "[\" \", null, \"\"]" << true;
        QTest::newRow("list with one item") << "[null, \"3\"]" << false;
        // The two literals join to "[3, 17]x]", which starts and ends with brackets but does not
        // parse, so it counts as text.
        QTest::newRow("not JSON though bracketed") << "[3, 17" "]x]" << false;
        QTest::newRow("bracketed, not a list") << "[oops]" << false;
        QTest::newRow("text") << "قرمز" << false;
        // Zero is a value like any other; only blank, null and empty list forms count as empty.
        QTest::newRow("zero") << "0" << false;
    }

    void sheetValueIsEmpty()
    {
        QFETCH(QString, value);
        QFETCH(bool, empty);
        QCOMPARE(AdFilterSheetState::isValueEmpty(value), empty);
    }

    // A count appears only when the type is exactly "location", the input type is not radio and at
    // least one positive id is chosen.
    void sheetApplyLabel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("inputType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        const QVariant none;
        QTest::newRow("multi location, JSON list")
            << "location" << QVariant("checkbox") << "[3,17]" << "اعمال فیلتر (2)";
        // An invalid input type counts as multiple choice, as checkbox does.
        QTest::newRow("multi location, comma list")
            << "location" << none << "3, 17" << "اعمال فیلتر (2)";
        QTest::newRow("multi location, one id") << "location" << none << "5" << "اعمال فیلتر (1)";
        // Zero is not an id, so nothing is counted and the label carries no number.
        QTest::newRow("multi location, only id 0") << "location" << none << "[0]" << "اعمال فیلتر";
        // Only 4 is counted: "a" is not a number and -2 is not positive.
        QTest::newRow("multi location, items not ids")
            << "location" << none << "[\"a\", 4, -2]" << "اعمال فیلتر (1)";
        // The input type is trimmed and compared without regard to case, while the schema type has
        // to match exactly.
        QTest::newRow("radio in another case with blanks")
            << "location" << QVariant(" RADIO ") << "[3,17]" << "اعمال فیلتر";
        QTest::newRow("not a location") << "selection" << none << "[3,17]" << "اعمال فیلتر";
        QTest::newRow("type differs in case") << "Location" << none << "[3,17]" << "اعمال فیلتر";
    }

    void sheetApplyLabel()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, inputType);
        QFETCH(QString, value);
        QFETCH(QString, label);
        AdFilterSheetState state;
        state.setSchemaType(type);
        state.setInputType(inputType);
        state.setValue(value, value);
        QCOMPARE(state.applyButtonLabel(), label);
    }
};

// Supplies main with the application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAdsFilters)
#include "tst_ads_filters.moc"
