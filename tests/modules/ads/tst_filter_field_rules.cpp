// The rules of the filter sheet's location, range, selection and badge fields: how each
// reads the value it starts from and which value and label it reports after a user action.

#include "modules/ads/controllers/filter_field_rules.h"
#include "modules/ads/controllers/filter_location_field_state.h"
#include "modules/ads/controllers/filter_options_field_state.h"
#include "modules/ads/controllers/filter_range_field_state.h"
#include "support/channel_test_helpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace velmora::ads;
using namespace velmora::ads::filterfield;
using Json = nlohmann::ordered_json;

namespace {

// Builds one node by hand. With type left out, p.type stays as LocationFlatModel initialises it,
// so untyped nodes can stand in where only ids and parent links matter. The type text goes through
// fromLatin1 and so must stay plain ASCII, while names may be Persian.
LocationFlatModel place(qint64 id, qint64 parent, const QString &name, bool hasChildren,
                        const char *type = nullptr)
{
    LocationFlatModel p;
    p.id = id;
    p.parentId = parent;
    p.name = name;
    p.hasChildren = hasChildren;
    if (type)
        p.type = QString::fromLatin1(type);
    return p;
}

// A small depth-3 tree: the country (root 1), two provinces, a city with areas, a city whose
// children are missing although it says it has some.
QList<LocationFlatModel> sampleTree()
{
    // Root 1 appears here only as a parent id and has no node of its own; selectAllTitle adds that
    // node to cover the other case. Places 21 and 22 have lookalike names, but 22 is spelled with
    // Arabic letters, which locationSearch relies on. Changing ids, names or flags here shifts the
    // expected values of several tests.
    return {
        place(10, 1, QStringLiteral("تهران"), true, "province"),
        place(20, 1, QStringLiteral("اصفهان"), true, "province"),
        place(11, 10, QStringLiteral("شهر تهران"), true, "city"),
        place(12, 10, QStringLiteral("شمیرانات"), true, "city"),  // children missing
        place(13, 10, QStringLiteral("ری"), false, "city"),
        place(111, 11, QStringLiteral("ونک"), false, "area"),
        place(112, 11, QStringLiteral("پونک"), false, "area"),
        place(113, 11, QStringLiteral("تجریش"), false, "area"),
        place(21, 20, QStringLiteral("کاشان"), false, "city"),
        place(22, 20, QStringLiteral("كاشي"), false, "city"),  // Arabic kaf and yeh
    };
}

// Gives a braced list a definite type, which the stream operator of a data row and QCOMPARE can't
// deduce for themselves.
QList<qint64> ids(std::initializer_list<qint64> list) { return QList<qint64>(list); }

// Sends the text through the model's own JSON reader, so the tests start from the same shape as a
// parsed definition. Json::parse throws on malformed text, so a typo in a schema shows up as an
// exception and not as an empty field.
AdCategoryFilterFieldModel field(const char *json)
{
    return AdCategoryFilterFieldModel::fromJson(Json::parse(json));
}

// The last report of a spy on `reported(value, label)`, "<none>" when there was none.
QStringList lastReport(const QSignalSpy &spy)
{
    // The sentinel has one element and a real report has two, so "nothing was reported" can't be
    // confused with a report of an empty value and an empty label, which is how a cleared field
    // answers.
    if (spy.isEmpty())
        return {QStringLiteral("<none>")};
    // Only the newest report counts. Steps in between may report other values without failing a
    // row.
    return {spy.last().at(0).toString(), spy.last().at(1).toString()};
}

// Values and ids overlap on purpose of the lookup: key 3 is the value of id 1, while id 3 carries
// value 7. Reading an id where a value exists would therefore pick another name. The option with
// id 12 has a null value and is keyed by its id. The placeholder takes a JSON literal, so a text
// must bring its own quotes.
const char *kOptions = R"({"type": "selection", "input_type": %1, "options": [
    {"id": 1, "name": "پژو", "value": "3"},
    {"id": 2, "name": "سایپا", "value": "5"},
    {"id": 3, "name": "Toyota Corolla", "value": "7"},
    {"id": 12, "name": "ایران‌خودرو", "value": null},
    {"id": 4, "name": "کیا", "value": "2"}]})";

AdCategoryFilterFieldModel optionsField(const QString &inputType)
{
    // The byte array behind constData() is a temporary that lives until the end of this full
    // expression, long enough for field() to parse it. UTF-8 is used both ways because the option
    // names are Persian.
    return field(QString::fromUtf8(kOptions).arg(inputType).toUtf8().constData());
}

}  // namespace

// Qt Test runs the private slots; a slot ending in _data fills the table for the slot of the same
// name, which then runs once per row. The tests build their state objects locally, so no
// selection, search or timer carries over from one row to the next.
class TestFilterFieldRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Location ------------------------------------------------------------------------
    void locationInitialValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("json list") << "[3,17]" << ids({3, 17});
        QTest::newRow("comma and blank") << "3, 17" << ids({3, 17});
        QTest::newRow("one id") << "17" << ids({17});
        QTest::newRow("json texts") << R"(["3","17"])" << ids({3, 17});
        // As JSON this fails, and the comma split then yields "[3" and "x]". Neither piece is a
        // number, so the 3 is lost with its bracket and the result is empty.
        QTest::newRow("broken json falls back to commas") << "[3,x]" << ids({});
        QTest::newRow("empty") << "" << ids({});
        // Ids must be positive; zero and negatives are skipped without spoiling the rest of the
        // list.
        QTest::newRow("zero and negatives dropped") << "[0,-4,9]" << ids({9});
        // The first occurrence sets the position, so 17 stays ahead of 3. Parsing doesn't sort;
        // ascending order first shows up in the reported value.
        QTest::newRow("repeats once") << "[17,3,17]" << ids({17, 3});
        // 3.5 is dropped, not cut down to 3, which would silently select another place.
        QTest::newRow("real number is no id") << "[3.5,4]" << ids({4});
    }
    void locationInitialValue()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(parseLocationSelection(text), expected);
    }

    void locationInputType_data()
    {
        QTest::addColumn<QVariant>("inputType");
        QTest::addColumn<bool>("multi");
        // An invalid QVariant stands for a definition without an input type, and that means
        // multiple choice.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("radio") << QVariant(QStringLiteral("radio")) << false;
        // Blanks around the word and its letter case are ignored.
        QTest::newRow("Radio with blanks") << QVariant(QStringLiteral("  RaDiO ")) << false;
        QTest::newRow("checkbox") << QVariant(QStringLiteral("checkbox")) << true;
    }
    void locationInputType()
    {
        QFETCH(QVariant, inputType);
        QFETCH(bool, multi);
        // The optional keeps "no input type" apart from an empty text, which a plain toString()
        // would merge into one.
        QCOMPARE(isLocationMulti(inputType.isValid() ? std::optional<QString>(inputType.toString())
                                                     : std::nullopt),
                 multi);
    }

    // A sequence of taps from an initial value, and the last report.
    void locationToggles_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("actions");  // leaf:<id>, all, open:<id>, selectAll
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");

        // 21 is ticked first, yet the value is sorted to [13,21]. The label names the place whose
        // name comes first by character code and counts the others: reh (U+0631) of place 13
        // precedes keheh (U+06A9) of place 21, leaving 1 more.
        QTest::newRow("two leaves sorted, first name by code")
            << true << "" << QStringList{"leaf:21", "leaf:13"} << "[13,21]" << "ری و 1 مورد دیگر";
        // The whole country is stored as root id 1 and can't stand beside single places, so 13 and
        // 21 go.
        QTest::newRow("whole country clears the rest")
            << true << "[13,21]" << QStringList{"all"} << "[1]" << "همه ایران";
        QTest::newRow("leaf clears the whole country")
            << true << "[1]" << QStringList{"leaf:13"} << "[13]" << "ری";
        // The start value is a bare id without brackets, which is accepted. A multiple field with
        // nothing left reports the empty list "[]", not an empty text.
        QTest::newRow("untick last leaf")
            << true << "13" << QStringList{"leaf:13"} << "[]" << "";
        // A single field reports the bare id, without the brackets of a multiple field.
        QTest::newRow("single: whole country")
            << false << "" << QStringList{"all"} << "1" << "همه ایران";
        QTest::newRow("single: replaces")
            << false << "13" << QStringList{"leaf:21"} << "21" << "کاشان";
        // Clearing a single field gives an empty text, where a multiple field gives "[]".
        QTest::newRow("single: same row clears")
            << false << "13" << QStringList{"leaf:13"} << "" << "";
        // Under 10 the walk finds leaf 13 and, through city 11, leaves 111, 112 and 113. City 12
        // claims children but has none in the list, so it is left out, and the earlier whole
        // country is dropped. The label starts with 113, whose first letter teh (U+062A) has the
        // lowest code of the four, followed by the count of the other 3.
        QTest::newRow("select all ticks leaves, not the childless city")
            << true << "[1]" << QStringList{"open:10", "selectAll"} << "[13,111,112,113]"
            << "تجریش و 3 مورد دیگر";
        // With all four leaves under 10 already ticked, the same action removes them. 21 lies
        // under another province and has to survive.
        QTest::newRow("select all when all ticked unticks them")
            << true << "[13,111,112,113,21]" << QStringList{"open:10", "selectAll"} << "[21]"
            << "کاشان";
        // Here 12 is tapped directly: its flag promises children, but with none to show the tap
        // ticks it instead of opening an empty level. Select all skips the same city, as the row
        // above it shows.
        QTest::newRow("childless city with the flag is a leaf")
            << true << "" << QStringList{"open:10", "place:12"} << "[12]" << "شمیرانات";
        // Ids that the tree doesn't hold stay in the value, so a selection isn't lost when the
        // list lacks its places. Without a name for them the label is empty.
        QTest::newRow("unknown ids give no label")
            << true << "[900]" << QStringList{"leaf:901"} << "[900,901]" << "";
    }
    void locationToggles()
    {
        QFETCH(bool, multi);
        QFETCH(QString, initial);
        QFETCH(QStringList, actions);
        QFETCH(QString, value);
        QFETCH(QString, label);

        FilterLocationFieldState state;
        // The spy is connected before start(), so a report sent during start would be counted by
        // the check below.
        QSignalSpy spy(&state, &FilterLocationFieldState::reported);
        state.start(multi ? std::nullopt : std::optional<QString>(QStringLiteral("radio")),
                    sampleTree(), std::nullopt, std::nullopt, initial);
        QCOMPARE(spy.count(), 0);  // nothing at start
        // The words of a row must match the prefixes tested here. Besides the actions named at the
        // column, "place:<id>" taps a place and expects it to be ticked, where "open:<id>" expects
        // its level to open; the text returned by tapPlace tells the two apart.
        for (const QString &action : actions) {
            const QString arg = action.section(u':', 1);
            if (action.startsWith(QLatin1String("leaf:")))
                state.toggleLeaf(arg.toLongLong());
            else if (action == QLatin1String("all"))
                state.toggleAllIran();
            else if (action.startsWith(QLatin1String("open:")))
                QCOMPARE(state.tapPlace(arg.toLongLong()), QStringLiteral("open"));
            else if (action.startsWith(QLatin1String("place:")))
                QCOMPARE(state.tapPlace(arg.toLongLong()), QStringLiteral("toggle"));
            else if (action == QLatin1String("selectAll"))
                state.toggleSelectAllInCurrent();
        }
        QCOMPARE(lastReport(spy), (QStringList{value, label}));
    }

    void selectAllTitle()
    {
        // The list holds the country's own node too: it gives no second first crumb.
        QList<LocationFlatModel> tree = sampleTree();
        // Id 1 with parent 0 is the root that the other tests know only as a parent id. Its crumb
        // must appear once in the trail checked below, though it now exists both as a node and as
        // the fixed start of the trail.
        tree.prepend(place(1, 0, QStringLiteral("همه ایران"), true, "country"));
        FilterLocationFieldState state;
        state.start(std::nullopt, tree, std::nullopt, std::nullopt, QString());
        state.tapPlace(10);
        // Inside a province the title speaks of all its cities; inside a city, further down, it
        // speaks of the whole city. The word for city appears twice there because the name of
        // place 11 already begins with it.
        QCOMPARE(state.selectAllTitle(), QStringLiteral("انتخاب همه شهرهای تهران"));
        state.tapPlace(11);
        QStringList titles;
        for (const QVariant &crumb : state.crumbs())
            titles.append(crumb.toMap().value(QStringLiteral("title")).toString());
        QCOMPARE(titles, (QStringList{"همه ایران", "تهران", "شهر تهران"}));
        QCOMPARE(state.selectAllTitle(), QStringLiteral("انتخاب کل شهر شهر تهران"));
        state.toggleSelectAllInCurrent();
        // With 111, 112 and 113 all ticked the title turns into the one for removing them.
        QCOMPARE(state.selectAllTitle(), QStringLiteral("حذف انتخاب کل شهر شهر تهران"));
        // This unticks one of the three leaves. A partly ticked level counts as not selected, so
        // the title must offer selecting again.
        state.toggleLeaf(112);
        QVERIFY(state.selectAllTitle().startsWith(QStringLiteral("انتخاب ")));
        // The rows of an open level: back, select all, then the places; no whole country.
        QStringList kinds;
        for (const QVariant &row : state.rows())
            kinds.append(row.toMap().value(QStringLiteral("kind")).toString());
        QCOMPARE(kinds, (QStringList{"back", "selectAll", "place", "place", "place"}));
    }

    // Data whose parent links loop back must not make the walk endless.
    void leafWalkWithCycle()
    {
        QHash<qint64, QList<LocationFlatModel>> children;
        // Places 10 and 11 name each other as children, and 11 also lists itself. The childless
        // place 1 under 10 checks a second rule: the country's id is never collected as a leaf,
        // even where the data puts it below a province.
        children[10] = {place(11, 10, QStringLiteral("a"), true), place(1, 10, QStringLiteral("x"), false)};
        children[11] = {place(10, 11, QStringLiteral("b"), true), place(12, 11, QStringLiteral("c"), false),
                        place(11, 11, QStringLiteral("self"), true)};
        // From 10 the walk reaches 11, finds 12, and meets 10 and 11 again without entering them
        // twice. Starting from 11 must give the same single leaf.
        QCOMPARE(collectLeafDescendants(10, children), (QSet<qint64>{12}));
        QCOMPARE(collectLeafDescendants(11, children), (QSet<qint64>{12}));

        // The same through the field: select all under a looping level ends and ticks the leaf.
        FilterLocationFieldState state;
        // Id 10 is listed twice, once under root 1 and once under 11, which closes the loop 10,
        // 11, 10 within a flat list.
        state.start(std::nullopt,
                    {place(10, 1, QStringLiteral("a"), true), place(11, 10, QStringLiteral("b"), true),
                     place(10, 11, QStringLiteral("a"), true), place(12, 11, QStringLiteral("c"), false)},
                    std::nullopt, std::nullopt, QString());
        QSignalSpy spy(&state, &FilterLocationFieldState::reported);
        state.tapPlace(10);
        state.toggleSelectAllInCurrent();
        // Only the value is compared, as the label is not what this case is about.
        QCOMPARE(lastReport(spy).first(), QStringLiteral("[12]"));
    }

    void locationSearch()
    {
        FilterLocationFieldState state;
        // A short wait keeps the test quick, while still leaving the search pending when the next
        // line after a change looks at it.
        state.setSearchDelay(30);
        state.start(std::nullopt, sampleTree(), std::nullopt, std::nullopt, QString());
        // Collects the place ids in display order and skips the other kinds of rows, so the same
        // helper serves search results and an open level.
        const auto placeIds = [&state] {
            QList<qint64> found;
            for (const QVariant &row : state.rows()) {
                const QVariantMap map = row.toMap();
                if (map.value(QStringLiteral("kind")) == QLatin1String("place"))
                    found.append(map.value(QStringLiteral("id")).toLongLong());
            }
            return found;
        };
        // Exact substrings: Persian kaf finds only the name written with it.
        state.onSearchChanged(QStringLiteral(" کاش "));
        // Straight after the change the search isn't active yet: the delay runs on a timer, and no
        // event loop has run since. The next line spins the loop until it fires.
        QVERIFY(!state.searching());
        QTRY_VERIFY_WITH_TIMEOUT(state.searching(), velmora::testing::kWaitTimeoutMs);
        // The blanks around the search text are trimmed. Place 22 has the same letters apart from
        // its Arabic kaf, and location names are compared as written, so it isn't found.
        QCOMPARE(placeIds(), ids({21}));
        // A searched city with children opens its level with the crumbs of root and city.
        state.onSearchChanged(QStringLiteral("تهران"));
        // Searching is already true from the first search, so waiting on that flag would pass too
        // early. The wait is on the result list itself: 10 matches by its whole name and 11 by the
        // second word of its name.
        QTRY_COMPARE_WITH_TIMEOUT(placeIds(), ids({10, 11}), velmora::testing::kWaitTimeoutMs);
        // A hit with children answers "jump", not the "open" given when browsing, and the search
        // ends with it.
        QCOMPARE(state.tapPlace(11), QStringLiteral("jump"));
        QVERIFY(!state.searching());
        // The jump records no level to return to, which is why the rows checked below start
        // without a back row.
        QCOMPARE(state.history(), QList<qint64>());
        QCOMPARE(placeIds(), ids({111, 112, 113}));
        // Only the root and city 11 are in the trail; province 10, which lies between them, isn't
        // added.
        QCOMPARE(state.crumbs().size(), 2);
        QCOMPARE(state.rows().first().toMap().value(QStringLiteral("kind")).toString(),
                 QStringLiteral("place"));  // no back row, no select all
    }

    // Range --------------------------------------------------------------------------
    // Start from a definition and an initial value, run actions, check the inputs and the
    // last report (type:<input>:<text>, leave:<input>:<text>, slide:<a>:<b>).
    void range_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("inputs");  // input=text; ...
        QTest::addColumn<QStringList>("report");

        // Step 10 makes snapping visible in small numbers: 23 becomes 20 and 71 becomes 70.
        const QString number = R"({"format_type": "number", "min": 0, "max": 100,
            "min_slider": 0, "max_slider": 100, "step": 10})";
        const QString year = R"({"format_type": "Year", "min": 1300, "max": 1403,
            "min_slider": 1300, "max_slider": 1403, "step": 1})";
        const QString price = R"({"format_type": "price", "min": 0, "max": 50000000,
            "min_slider": 0, "max_slider": 50000000, "step": 1000000})";
        // The limit is 100 billion but the slider ends at 20 billion. Rows using this schema tell
        // apart what the slider can reach and what may be typed.
        const QString widePrice = R"({"format_type": "price", "min": 0, "max": 100000000000,
            "min_slider": 0, "max_slider": 20000000000, "step": 1000000})";
        // The same gap at the lower end: years from 1350 are allowed, while the slider begins at
        // 1370.
        const QString wideYear = R"({"format_type": "year", "min": 1350, "max": 1403,
            "min_slider": 1370, "max_slider": 1403, "step": 1})";

        QTest::newRow("number: start snaps, reports nothing")
            << number << "23|71" << QStringList{} << "min=۲۰;max=۷۰" << QStringList{"<none>"};
        // The bounds are put in order as well as snapped, so the result equals that of the row
        // above.
        QTest::newRow("number: swapped start")
            << number << "71|23" << QStringList{} << "min=۲۰;max=۷۰" << QStringList{"<none>"};
        // 500 is above the maximum of 100, and one bad bound discards the pair: the 5, which is
        // within the limits, isn't kept either.
        QTest::newRow("number: out of limits starts empty")
            << number << "5|500" << QStringList{} << "min=;max=" << QStringList{"<none>"};
        // Leaving an input reports even though its text is unchanged. The value uses plain digits
        // joined by a bar, the label Persian digits.
        QTest::newRow("number: leave reports snapped range")
            << number << "23|71" << QStringList{"leave:min:۲۰"} << "min=۲۰;max=۷۰"
            << QStringList{"20|70", "۲۰ تا ۷۰"};
        // The input being typed keeps its text; the reported range is snapped at once and the
        // input shows it when left.
        QTest::newRow("number: Persian digits typed, snapped")
            << number << "23|71" << QStringList{"type:max:۸", "type:max:۸۶"} << "min=۲۰;max=۸۶"
            << QStringList{"20|90", "۲۰ تا ۹۰"};
        QTest::newRow("number: typed and left shows the snapped value")
            << number << "23|71" << QStringList{"type:max:۸۶", "leave:max:۸۶"} << "min=۲۰;max=۹۰"
            << QStringList{"20|90", "۲۰ تا ۹۰"};
        // 90 exceeds the upper bound 30, but the user may still be typing, so nothing is reported
        // and both inputs stay as they are.
        QTest::newRow("number: typed lower above upper waits, swaps when left")
            << number << "20|30" << QStringList{"type:min:90"} << "min=۹۰;max=۳۰"
            << QStringList{"<none>"};
        QTest::newRow("number: typed lower above upper swaps when left")
            << number << "20|30" << QStringList{"type:min:90", "leave:min:۹۰"} << "min=۳۰;max=۹۰"
            << QStringList{"30|90", "۳۰ تا ۹۰"};
        // Past a limit nothing is applied: the input keeps what was typed until it is left,
        // and then shows the last accepted bound again.
        QTest::newRow("number: beyond the limit reverted when left")
            << number << "20|30" << QStringList{"type:max:150", "leave:max:150"} << "min=۲۰;max=۳۰"
            << QStringList{"<none>"};
        QTest::newRow("number: beyond the limit not applied while typing")
            << number << "20|30" << QStringList{"type:max:150"} << "min=۲۰;max=۱۵۰"
            << QStringList{"<none>"};
        // Emptying one input clears the whole range, not just its own side, and this is reported
        // as an empty value with an empty label.
        QTest::newRow("number: emptied input clears")
            << number << "20|30" << QStringList{"leave:min:"} << "min=;max="
            << QStringList{"", ""};
        // The thumbs arrive in reverse order and are rounded to whole numbers before snapping:
        // 94.6 becomes 95 and then 100, 14.5 becomes 15 and then 20. Snapping the raw positions
        // would give 90 and 10.
        QTest::newRow("number: slider thumbs rounded and snapped")
            << number << "" << QStringList{"slide:94.6:14.5"} << "min=۲۰;max=۱۰۰"
            << QStringList{"20|100", "۲۰ تا ۱۰۰"};
        // The two calendars are 621 years apart here: 2000 becomes 1379. Typing one bound fills
        // the other side too, with the slider's end 1403 and its counterpart 2024. Gregorian
        // inputs show Latin digits, the others Persian ones.
        QTest::newRow("year: Gregorian typed")
            << year << "" << QStringList{"type:minGregorian:2000"}
            << "minJalali=۱۳۷۹;minGregorian=2000;maxJalali=۱۴۰۳;maxGregorian=2024"
            << QStringList{"1379|1403", "۱۳۷۹ تا ۱۴۰۳"};
        // 2100 stands for 1479, past the maximum 1403. On leaving, the last accepted year 1400
        // returns to both inputs of the upper side, and nothing is reported.
        QTest::newRow("year: Gregorian above the limit reverts both inputs of its side")
            << year << "1390|1400" << QStringList{"type:maxGregorian:2100", "leave:maxGregorian:2100"}
            << "minJalali=۱۳۹۰;minGregorian=2011;maxJalali=۱۴۰۰;maxGregorian=2021"
            << QStringList{"<none>"};
        // The first digit of a year is no year: nothing is applied and the other input of
        // that side is left alone.
        QTest::newRow("year: a first digit applies nothing")
            << year << "1390|1400" << QStringList{"type:minJalali:۱"}
            << "minJalali=۱;minGregorian=2011;maxJalali=۱۴۰۰;maxGregorian=2021"
            << QStringList{"<none>"};
        // Twenty digits don't fit a 64-bit integer. The text is treated like an unusable entry:
        // 1400 comes back, and no wrapped or cut number is reported.
        QTest::newRow("year: a number too long to read reverts on leave")
            << year << "1390|1400" << QStringList{"leave:maxJalali:99999999999999999999"}
            << "minJalali=۱۳۹۰;minGregorian=2011;maxJalali=۱۴۰۰;maxGregorian=2021"
            << QStringList{"<none>"};
        // The limits reach beyond the slider (as the hint says): a year typed there is taken
        // as typed.
        QTest::newRow("year: below the slider, within the limits")
            << wideYear << "" << QStringList{"type:minJalali:۱۳۶۰", "leave:minJalali:۱۳۶۰"}
            << "minJalali=۱۳۶۰;minGregorian=1981;maxJalali=۱۴۰۳;maxGregorian=2024"
            << QStringList{"1360|1403", "۱۳۶۰ تا ۱۴۰۳"};
        QTest::newRow("year: Persian start")
            << year << "۱۳۹۰|۱۴۰۰" << QStringList{}
            << "minJalali=۱۳۹۰;minGregorian=2011;maxJalali=۱۴۰۰;maxGregorian=2021"
            << QStringList{"<none>"};
        // Both amounts of the start value snap to 0 with a step of one million; moving the thumbs
        // then replaces them with the full span.
        QTest::newRow("price: full range")
            << price << "1,000|2,000" << QStringList{"slide:0:50000000"}
            << "min=۰;max=۵۰,۰۰۰,۰۰۰" << QStringList{"0|50000000", "۰ تومان تا ۵۰,۰۰۰,۰۰۰ تومان"};
        // The grouping separators are read as part of the typed text. 12,400,000 goes to the
        // nearer million, and the lower bound, never set, is reported as 0.
        QTest::newRow("price: typed amount snaps to the step when left")
            << price << "" << QStringList{"type:max:۱۲,۴۰۰,۰۰۰", "leave:max:۱۲,۴۰۰,۰۰۰"}
            << "min=۰;max=۱۲,۰۰۰,۰۰۰" << QStringList{"0|12000000", "۰ تومان تا ۱۲,۰۰۰,۰۰۰ تومان"};
        // Typed key by key: the first digit alone snaps to 0, yet the input keeps it so the
        // next digits can follow.
        QTest::newRow("price: typed digit by digit")
            << price << "" << QStringList{"type:max:1", "type:max:12", "type:max:125", "type:max:1250",
                                          "type:max:12500", "type:max:125000", "type:max:1250000",
                                          "type:max:12500000"}
            << "min=۰;max=۱۲,۵۰۰,۰۰۰" << QStringList{"0|13000000", "۰ تومان تا ۱۳,۰۰۰,۰۰۰ تومان"};
        // A price typed past the slider's end, key by key in Persian digits, is applied as
        // typed, not as the last number the slider could take.
        QStringList keys;
        const QString typed = QStringLiteral("۳۰۰۰۰۰۰۰۰۰۰");
        // Builds one typing action per key, each holding the text so far: 11 digits give 11
        // growing prefixes. A Persian digit is one UTF-16 unit, so left(i) never cuts one apart.
        for (int i = 1; i <= typed.size(); ++i)
            keys.append(QStringLiteral("type:max:") + typed.left(i));
        QTest::newRow("price: typed beyond the slider applied as typed")
            << widePrice << "" << keys << "min=۰;max=۳۰,۰۰۰,۰۰۰,۰۰۰"
            << QStringList{"0|30000000000", "۰ تومان تا ۳۰,۰۰۰,۰۰۰,۰۰۰ تومان"};
        // A saved amount past the slider's 20 billion but within the limit is kept when read back,
        // not pulled to the slider's end.
        QTest::newRow("price: beyond the slider reads back")
            << widePrice << "0|30000000000" << QStringList{} << "min=۰;max=۳۰,۰۰۰,۰۰۰,۰۰۰"
            << QStringList{"<none>"};
        // The upper input falls back to 20 billion, the slider's end, since no upper bound was
        // accepted before. The lower input was never edited and stays empty.
        QTest::newRow("price: beyond the limit reverted when left")
            << widePrice << "" << QStringList{"type:max:200000000000", "leave:max:200000000000"}
            << "min=;max=۲۰,۰۰۰,۰۰۰,۰۰۰" << QStringList{"<none>"};
        // A lower bound typed past an upper bound the user never set: the upper bound makes
        // room up to the limit ("at least 30 billion"), it is not swapped into "at most".
        QStringList lowerKeys;
        for (int i = 1; i <= typed.size(); ++i)
            lowerKeys.append(QStringLiteral("type:min:") + typed.left(i));
        // 30 billion is past the upper bound's starting place of 20 billion, so that bound moves
        // to the limit of 100 billion, beyond the slider's end.
        QTest::newRow("price: lower typed past an untouched upper bound")
            << widePrice << "" << lowerKeys << "min=۳۰,۰۰۰,۰۰۰,۰۰۰;max=۱۰۰,۰۰۰,۰۰۰,۰۰۰"
            << QStringList{"30000000000|100000000000", "۳۰,۰۰۰,۰۰۰,۰۰۰ تومان تا ۱۰۰,۰۰۰,۰۰۰,۰۰۰ تومان"};
        // Leaving the input must not bring back the swap or the old upper bound: the result equals
        // that of the row above.
        QTest::newRow("price: lower typed past an untouched upper bound, left")
            << widePrice << "" << (QStringList(lowerKeys) << QStringLiteral("leave:min:۳۰,۰۰۰,۰۰۰,۰۰۰"))
            << "min=۳۰,۰۰۰,۰۰۰,۰۰۰;max=۱۰۰,۰۰۰,۰۰۰,۰۰۰"
            << QStringList{"30000000000|100000000000", "۳۰,۰۰۰,۰۰۰,۰۰۰ تومان تا ۱۰۰,۰۰۰,۰۰۰,۰۰۰ تومان"};
        // Two bounds the user set are still put in order when the input is left.
        QTest::newRow("price: lower typed past an upper bound the user set swaps when left")
            << widePrice << "" << QStringList{"type:max:10000000000", "leave:max:10000000000",
                                              "type:min:30000000000", "leave:min:30000000000"}
            << "min=۱۰,۰۰۰,۰۰۰,۰۰۰;max=۳۰,۰۰۰,۰۰۰,۰۰۰"
            << QStringList{"10000000000|30000000000", "۱۰,۰۰۰,۰۰۰,۰۰۰ تومان تا ۳۰,۰۰۰,۰۰۰,۰۰۰ تومان"};
        // The mirror case: 1360 is below the lower bound's starting place of 1370, so that bound
        // drops to the limit 1350 and the years aren't swapped.
        QTest::newRow("year: upper typed below an untouched lower bound")
            << wideYear << "" << QStringList{"type:maxJalali:۱۳۶۰", "leave:maxJalali:۱۳۶۰"}
            << "minJalali=۱۳۵۰;minGregorian=1971;maxJalali=۱۳۶۰;maxGregorian=1981"
            << QStringList{"1350|1360", "۱۳۵۰ تا ۱۳۶۰"};
        // The slider bounds are put in order to 0 and 10. Steps of 3 give 0, 3, 6 and 9, so the
        // thumb at 10 snaps back to 9, its nearest step.
        QTest::newRow("reversed slider bounds, step 3 over a span of 10")
            << R"({"min": 0, "max": 10, "min_slider": 10, "max_slider": 0, "step": 3})" << ""
            << QStringList{"slide:0:10"} << "min=۰;max=۹" << QStringList{"0|9", "۰ تا ۹"};
        // 9 snaps to 8. 10 lies halfway between 8 and 12 and goes up, and 12 is then capped at the
        // maximum 10, so the top stays reachable although it is no multiple of 4.
        QTest::newRow("step 4 over a span of 10 reaches the top")
            << R"({"min": 0, "max": 10, "min_slider": 0, "max_slider": 10, "step": 4})" << ""
            << QStringList{"slide:9:10"} << "min=۸;max=۱۰" << QStringList{"8|10", "۸ تا ۱۰"};
    }
    void range()
    {
        QFETCH(QString, schema);
        QFETCH(QString, initial);
        QFETCH(QStringList, actions);
        QFETCH(QString, inputs);
        QFETCH(QStringList, report);

        FilterRangeFieldState state;
        QSignalSpy spy(&state, &FilterRangeFieldState::reported);
        state.start(field(schema.toUtf8().constData()), initial);
        for (const QString &action : actions) {
            // The text is split at colons, so typed texts can't contain one. Empty parts are kept,
            // which is how "leave:min:" passes an empty text.
            const QStringList parts = action.split(u':');
            // The text passes through formatTyped first, and typed() receives the result. Leaving
            // hands over the raw text instead.
            if (parts.first() == QLatin1String("type"))
                state.typed(parts.at(1), state.formatTyped(parts.at(1), parts.at(2)));
            else if (parts.first() == QLatin1String("leave"))
                state.left(parts.at(1), parts.at(2));
            else
                state.sliderMoved(parts.at(1).toDouble(), parts.at(2).toDouble());
        }
        QStringList shown;
        // The input names are taken from the expected text, so a row checks just the inputs it
        // lists: two for numbers and prices, four for years. Rebuilding the same notation lets one
        // comparison show every difference.
        for (const QString &entry : inputs.split(u';')) {
            const QString name = entry.section(u'=', 0, 0);
            shown.append(name + u'=' + state.inputText(name));
        }
        QCOMPARE(shown.join(u';'), inputs);
        QCOMPARE(lastReport(spy), report);
    }

    void rangeSchemaEdges_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("divisions");
        QTest::addColumn<QString>("hint");
        QTest::newRow("year hint") << R"({"format_type": "year", "min": 1300, "max": 1403,
            "min_slider": 1300, "max_slider": 1403, "step": 1})"
                                   << false << qint64(1) << qint64(103)
                                   << "محدودهٔ مجاز سال: ۱۳۰۰ تا ۱۴۰۳ (میلادی: 1921 تا 2024)";
        // The format word is read in any letter case. A step of 0 can't divide the span and
        // becomes 1, giving 50,000,000 divisions.
        QTest::newRow("price hint") << R"({"format_type": "PRICE", "min": 0, "max": 50000000,
            "min_slider": 0, "max_slider": 50000000, "step": 0})"
                                    << false << qint64(1) << qint64(50000000)
                                    << "محدودهٔ مجاز مبلغ: ۰ تومان تا ۵۰,۰۰۰,۰۰۰ تومان";
        // A negative step also becomes 1, and the maximum 100.9 loses its fraction, as the hint
        // shows.
        QTest::newRow("negative step, fraction cut") << R"({"min": 0, "max": 100.9,
            "min_slider": 0, "max_slider": 100, "step": -5})"
                                                     << false << qint64(1) << qint64(100)
                                                     << "مقدار مجاز: ۰ تا ۱۰۰";
        // The step given as the text "10" is still read as a number. Equal slider bounds leave
        // nothing to divide, so divisions is 0.
        QTest::newRow("no span: continuous") << R"({"min": 0, "max": 100, "min_slider": 50,
            "max_slider": 50, "step": "10"})" << false << qint64(10) << qint64(0)
                                             << "مقدار مجاز: ۰ تا ۱۰۰";
        // The slider's span of 5 doesn't hold one step of 10, so there are 0 divisions. The hint
        // names the limits 0 and 100, not the slider's ends.
        QTest::newRow("step above the span") << R"({"min": 0, "max": 100, "min_slider": 0,
            "max_slider": 5, "step": 10})" << false << qint64(10) << qint64(0)
                                           << "مقدار مجاز: ۰ تا ۱۰۰";
        QTest::newRow("no max_slider: text field") << R"({"min": 0, "max": 100, "min_slider": 0})"
                                                   << true << qint64(1) << qint64(0)
                                                   << "مقدار مجاز: ۰ تا ۱۰۰";
    }
    void rangeSchemaEdges()
    {
        QFETCH(QString, schema);
        QFETCH(bool, fallback);
        QFETCH(qint64, step);
        QFETCH(qint64, divisions);
        QFETCH(QString, hint);
        const AdCategoryFilterFieldModel definition = field(schema.toUtf8().constData());
        QCOMPARE(rangeNeedsTextFallback(definition), fallback);
        // A definition that needs a plain text field never reaches the range state, so step,
        // divisions and hint in such a row are just fillers.
        if (fallback)
            return;
        FilterRangeFieldState state;
        state.start(definition, QString());
        QCOMPARE(state.step(), step);
        QCOMPARE(state.divisions(), divisions);
        QCOMPARE(state.hintText(), hint);
    }

    void rangeInitialValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");  // "a|b" or "none"
        QTest::newRow("plain") << " 1390 | 1400 " << "1390|1400";
        QTest::newRow("Persian") << "۱۳۹۰|۱۴۰۰" << "1390|1400";
        QTest::newRow("separators") << "1,000|2,000" << "1000|2000";
        // The minus sign is dropped and the digits kept, so -5 reads as 5.
        QTest::newRow("minus dropped") << "-5|10" << "5|10";
        QTest::newRow("extra pieces ignored") << "1|2|3" << "1|2";
        QTest::newRow("one piece") << "12" << "none";
        // One side without digits voids the pair; the readable 2 isn't kept alone.
        QTest::newRow("no digits") << "a|2" << "none";
        QTest::newRow("empty") << "  " << "none";
    }
    void rangeInitialValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        const auto value = parseRangeValue(text);
        // The parsed pair is written back as text, so the row checks reading and writing together.
        // "none" stands for a text that gave no range.
        QCOMPARE(value ? rangeValueText(value->first, value->second) : QStringLiteral("none"), parsed);
    }

    // Selection and badge ------------------------------------------------------------------
    void options_data()
    {
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("inputType");  // JSON
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("actions");  // tap:<key>, check:<key>:<0|1>, text:<t>
        QTest::addColumn<QStringList>("report");

        // Blanks, the empty piece and the repeated 3 are dropped from the start value, leaving 3,5
        // before 7 is added.
        QTest::newRow("multi: messy start, add one")
            << false << R"("checkbox")" << "3, 5,,3" << QStringList{"tap:7"}
            << QStringList{"3,5,7", "پژو، سایپا، Toyota Corolla"};
        // Ticks can be removed by tapping or by an explicit unchecked state. With none left the
        // value is an empty text, unlike the "[]" of the location field.
        QTest::newRow("multi: untick all")
            << false << R"("checkbox")" << "3,5,7" << QStringList{"tap:3", "check:5:0", "tap:7"}
            << QStringList{"", ""};
        // No option has key 9. It stays in the value so that a saved choice isn't lost, but it
        // adds no name to the label.
        QTest::newRow("multi: unknown key stays first")
            << false << "null" << "9" << QStringList{"tap:2"} << QStringList{"9,2", "کیا"};
        // The value follows the order of ticking, so 3 comes back after 5. The label follows the
        // order of the options, so the name for 3 still comes first.
        QTest::newRow("multi: removed and added moves to the end")
            << false << "null" << "3,5" << QStringList{"tap:3", "check:3:1"}
            << QStringList{"5,3", "پژو، سایپا"};
        QTest::newRow("multi: keyed by id without value")
            << false << "null" << "" << QStringList{"tap:12"} << QStringList{"12", "ایران‌خودرو"};
        // For a selection field the spelling with a capital R doesn't mean single choice, so 5
        // joins 3. The badge row below has the same input type and gets the opposite answer.
        QTest::newRow("selection Radio is multiple")
            << false << R"("Radio")" << "3" << QStringList{"tap:5"} << QStringList{"3,5", "پژو، سایپا"};
        // Tapping the chosen option doesn't clear it, in contrast to a single location field.
        QTest::newRow("single: chosen row again reports again")
            << false << R"("radio")" << "3" << QStringList{"tap:3"} << QStringList{"3", "پژو"};
        QTest::newRow("badge Radio is single")
            << true << R"("Radio")" << "3" << QStringList{"tap:5"} << QStringList{"5", "سایپا"};
        QTest::newRow("badge multi")
            << true << "null" << "" << QStringList{"tap:5", "tap:3"} << QStringList{"5,3", "پژو، سایپا"};
    }
    void options()
    {
        QFETCH(bool, badge);
        QFETCH(QString, inputType);
        QFETCH(QString, initial);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, report);

        FilterOptionsFieldState state;
        state.setBadge(badge);
        QSignalSpy spy(&state, &FilterOptionsFieldState::reported);
        // The badge flag is set ahead of this call, which brings in the input type that selection
        // and badge fields read differently.
        state.start(optionsField(inputType), initial);
        QCOMPARE(spy.count(), 0);
        for (const QString &action : actions) {
            const QStringList parts = action.split(u':');
            if (parts.first() == QLatin1String("tap"))
                state.tapOption(parts.at(1));
            else
                state.setOptionChecked(parts.at(1), parts.at(2) == QLatin1String("1"));
        }
        QCOMPARE(lastReport(spy), report);
    }

    void noOptionsIsText()
    {
        // The definition says "badge" in both rounds; only the flag changes, and the field behaves
        // as plain text either way because there are no options to offer.
        for (bool badge : {false, true}) {
            FilterOptionsFieldState state;
            state.setBadge(badge);
            QSignalSpy spy(&state, &FilterOptionsFieldState::reported);
            state.start(field(R"({"type": "badge", "options": null})"), QStringLiteral("x"));
            QVERIFY(!state.hasOptions());
            state.editText(QStringLiteral(" سفید "));
            // The text is passed on as value and label with its blanks intact; nothing is trimmed.
            QCOMPARE(lastReport(spy), (QStringList{" سفید ", " سفید "}));
        }
    }

    void optionSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");  // keys
        // A search of blanks alone counts as empty. The keys come in the order of the definition,
        // with 12 being the id of the option that has no value.
        QTest::newRow("empty shows all") << "  " << QStringList{"3", "5", "7", "12", "2"};
        // Arabic and Persian forms of kaf and yeh are treated as equal here, whereas the location
        // search tells them apart.
        QTest::newRow("Arabic kaf and yeh") << "كيا" << QStringList{"2"};
        QTest::newRow("blanks collapsed, Latin any case") << "  toyota    COROLLA " << QStringList{"7"};
        QTest::newRow("non-joiner kept") << "ایران‌خودرو" << QStringList{"12"};
        // The non-joiner isn't treated as a blank, so a name typed with a space in its place isn't
        // found.
        QTest::newRow("without the non-joiner no match") << "ایران خودرو" << QStringList{};
    }
    void optionSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        const AdCategoryFilterFieldModel definition = optionsField(QStringLiteral("null"));
        QStringList keys;
        // The search yields positions in the option list; turning them into keys makes the rows
        // readable and checks the fallback to the id as well.
        for (int index : matchingOptions(definition.options, search))
            keys.append(optionKey(definition.options.at(index)));
        QCOMPARE(keys, shown);
    }

    // The rows follow the search only after the pause; the value is never touched by it.
    void optionSearchWaitsAndKeepsValue()
    {
        FilterOptionsFieldState state;
        // A pause no stall of a busy machine reaches while the rows are checked unchanged.
        state.setSearchDelay(60000);
        state.start(optionsField(QStringLiteral("null")), QStringLiteral("3"));
        QSignalSpy spy(&state, &FilterOptionsFieldState::reported);
        state.onSearchChanged(QStringLiteral("کی"));
        // Five rows must still show after this, since the minute-long wait has not run out.
        velmora::testing::allowStrayEffects();
        QCOMPARE(state.rows().size(), 5);
        state.onSearchChanged(QStringLiteral("کیا"));  // restarts the wait
        QCOMPARE(state.rows().size(), 5);
        // A short pause from here (the running wait restarts with it): the rows follow when it
        // ends, not before (a timer may end up to 5% early).
        QElapsedTimer paused;
        // The clock starts before the new delay is set, so the measured time can't come out
        // shorter than the wait itself.
        paused.start();
        state.setSearchDelay(180);
        QTRY_COMPARE_WITH_TIMEOUT(state.rows().size(), 1, velmora::testing::kWaitTimeoutMs);
        // 5% off 180 ms is 171 ms, so 170 is the tightest round bound that an early timer still
        // meets.
        QVERIFY2(paused.elapsed() >= 170, qPrintable(QString::number(paused.elapsed())));
        QCOMPARE(state.searchText(), QStringLiteral("کیا"));
        state.tapOption(QStringLiteral("2"));
        // Option 3 was filtered out of the rows when 2 was tapped, yet it stays in both the value
        // and the label.
        QCOMPARE(lastReport(spy), (QStringList{"3,2", "پژو، کیا"}));  // the hidden one stays
    }

    void badgeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        // The leading word is removed together with the separator after it and the blanks around
        // the name.
        QTest::newRow("word and colon") << " برچسب: ویژه " << "ویژه";
        // The escape makes the invisible non-joiner visible in the source. It takes exactly four
        // hex digits, so the letters that follow aren't drawn into it.
        QTest::newRow("word and non-joiner") << "برچسب\u200Cویژه" << "ویژه";
        QTest::newRow("word and hyphen") << "برچسب - فوری" << "فوری";
        QTest::newRow("joined word") << "برچسبویژه" << "ویژه";
        // Removing the word would leave an empty badge, so a name made of nothing else is kept
        // whole.
        QTest::newRow("only the word") << "برچسب" << "برچسب";
        QTest::newRow("other") << "نو" << "نو";
    }
    void badgeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        QCOMPARE(cleanBadgeName(name), clean);
    }

    void badgeColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argb");
        // Six digits carry no alpha, so the colour becomes fully opaque, shown as the leading ff.
        QTest::newRow("hash six") << "#D32F2F" << "#ffd32f2f";
        QTest::newRow("six") << "D32F2F" << "#ffd32f2f";
        // With eight digits the first pair is the alpha, as in Qt's own #AARRGGBB notation.
        QTest::newRow("hash eight keeps alpha") << "#80D32F2F" << "#80d32f2f";
        // G is no hex digit, so the fallback colour handed in by the test is returned, just as for
        // an empty text.
        QTest::newRow("unreadable") << "#GG0000" << "#ff2196f3";
        QTest::newRow("empty") << "" << "#ff2196f3";
    }
    void badgeColours()
    {
        QFETCH(QString, text);
        QFETCH(QString, argb);
        // HexArgb writes the alpha too, in lower case, so a lost or misplaced alpha would show in
        // the comparison.
        QCOMPARE(parseHexColor(text, QColor(0x21, 0x96, 0xF3)).name(QColor::HexArgb), argb);
    }
};

// Runs the tests with a core application only: the search timers need an event loop, but no window
// system. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestFilterFieldRules)
#include "tst_filter_field_rules.moc"
