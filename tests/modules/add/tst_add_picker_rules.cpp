// The rules of the category and location pickers: search normalisation, which rows a
// search shows and in which order, crumbs with their fallback, the back label, badges and
// icons.
#include "modules/add/controllers/picker_rules.h"
#include "modules/ads/models/category_flat_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QTest>

using namespace velmora;
using namespace velmora::add::pickers;

namespace {

// The zero width non-joiner is invisible in an editor, so test strings splice it in by name
// instead of hiding it inside a literal.
const QChar kZwnj(0x200C);

// Wraps a model in a QVariant, the row form that filterCategories takes. Only the three fields
// given here are set; the others keep the model's defaults.
QVariant category(qint64 id, const QString &name, qint64 order)
{
    ads::CategoryFlatModel model;
    model.id = id;
    model.name = name;
    model.order = order;
    return QVariant::fromValue(model);
}

// A parent of 0, the default, puts the row at the root level, as with the two provinces below.
QVariant location(qint64 id, const QString &name, qint64 order, qint64 parent = 0)
{
    ads::LocationFlatModel model;
    model.id = id;
    model.name = name;
    model.order = order;
    model.parentId = parent;
    return QVariant::fromValue(model);
}

// Keeps the order of the rows, so comparing its result checks both which rows were found and how
// they were sorted. Because rowField reads by field name, the same helper serves wrapped models
// and plain maps.
QList<qint64> idsOf(const QVariantList &rows)
{
    QList<qint64> ids;
    for (const QVariant &row : rows)
        ids.append(rowField(row, "id").toLongLong());
    return ids;
}

// One level of categories, deliberately not sorted by "order".
QVariantList categoryLevel()
{
    // Held order is 1, 2, 3, 4, 5, while sorting by "order" gives 4, 2, 3, 1, 5. The difference
    // lets a test tell an untouched level from a sorted result. Keep the two orders different when
    // adding rows.
    return {category(1, QStringLiteral("کالای دیجیتال"), 30),   // Persian kaf and yeh
            category(2, QStringLiteral("خانه و آشپزخانه"), 10),
            category(3, QStringLiteral("وسایل شخصی"), 20),
            category(4, QStringLiteral("می") + kZwnj + QStringLiteral("خواهم"), 5),
            category(5, QStringLiteral("Laptop Bags"), 40)};
}

// Provinces, cities and districts from different parents, orders mixed.
QVariantList allLocations()
{
    // The first two entries must stay the provinces, since locationSearch takes them by position
    // as its root level. Row 22 has two spaces in its name on purpose. Rows 20 and 12 share order
    // 2, but no query matches both, so no expectation depends on how a tie is resolved.
    return {location(10, QStringLiteral("تهران"), 1), location(20, QStringLiteral("کرج"), 2),
            location(11, QStringLiteral("شهر تهران"), 4, 10), location(21, QStringLiteral("مرکز کرج"), 3, 20),
            location(12, QStringLiteral("تهران پارس"), 2, 11), location(22, QStringLiteral("کرج  نو"), 5, 20)};
}

}  // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, whose table rows then each run the test once. Every QFETCH must match a column's name and
// type.
class TestAddPickerRules : public QObject
{
    Q_OBJECT

private slots:
    // Both normalisers trim, map Arabic letters to Persian ones, turn the non-joiner into a space
    // and lower the case. Only the category one also collapses runs of white space, so the two
    // expected columns differ just where such a run occurs.
    void normalization_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("location");
        QTest::newRow("arabic letters") << QStringLiteral(" كيف ") << QStringLiteral("کیف") << QStringLiteral("کیف");
        QTest::newRow("zwnj") << (QStringLiteral("می") + kZwnj + QStringLiteral("خواهم"))
                              << QStringLiteral("می خواهم") << QStringLiteral("می خواهم");
        QTest::newRow("space runs") << QStringLiteral("کرج \t نو") << QStringLiteral("کرج نو")
                                    << QStringLiteral("کرج \t نو");
        // Shows the order of steps: the non-joiner first becomes a space, giving "a", two spaces,
        // "b", and only then does the category rule collapse the run. Collapsing first would leave
        // two spaces.
        QTest::newRow("zwnj beside a space") << (QStringLiteral("a ") + kZwnj + QStringLiteral("b"))
                                             << QStringLiteral("a b") << QStringLiteral("a  b");
        QTest::newRow("lower case") << QStringLiteral("LapTop") << QStringLiteral("laptop") << QStringLiteral("laptop");
        // Blank text normalises to empty, which is why a search of spaces counts as no search. A
        // null and an empty QString compare equal here.
        QTest::newRow("blank") << QStringLiteral("   ") << QString() << QString();
    }
    void normalization()
    {
        QFETCH(QString, text);
        QFETCH(QString, category);
        QFETCH(QString, location);
        QCOMPARE(normalizeCategoryQuery(text), category);
        QCOMPARE(normalizeLocationQuery(text), location);
    }

    // Category search covers the shown level only; results by "order", the level as held
    // without a search.
    void categorySearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        QTest::newRow("no query keeps the held order") << QString() << L{1, 2, 3, 4, 5};
        QTest::newRow("spaces only: unfiltered") << QStringLiteral("   ") << L{1, 2, 3, 4, 5};
        QTest::newRow("arabic letters find persian") << QStringLiteral("كالا") << L{1};
        QTest::newRow("yeh inside") << QStringLiteral("وسايل") << L{3};
        // Names are normalised as well as the query, so a non-joiner and a space match each other
        // whichever side holds them.
        QTest::newRow("zwnj finds a space") << (QStringLiteral("می") + kZwnj + QStringLiteral("خواهم")) << L{4};
        QTest::newRow("space finds a zwnj") << QStringLiteral("می خواهم") << L{4};
        QTest::newRow("runs of spaces collapse") << QStringLiteral("خانه   و") << L{2};
        // The letter occurs in every name but the Latin one; the matches have orders 5, 10, 20 and
        // 30, hence 4, 2, 3, 1.
        QTest::newRow("sorted by order") << QStringLiteral("ا") << L{4, 2, 3, 1};
        QTest::newRow("case") << QStringLiteral("laptop b") << L{5};
        QTest::newRow("no match") << QStringLiteral("موبایل") << L{};
    }
    void categorySearch()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(idsOf(filterCategories(categoryLevel(), query)), expected);
    }

    // Location search covers every loaded depth and mixes parents by "order"; it does not
    // collapse spaces.
    void locationSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("withAll");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        const QString level = QStringLiteral("root level");
        // Without a query the full list is ignored, even though it was passed in.
        QTest::newRow("no query: the level") << QString() << true << L{10, 20};
        QTest::newRow("district from the root") << QStringLiteral("پارس") << true << L{12};
        // The matches have orders 1, 2 and 4, so district 12 comes before city 11, its own parent.
        QTest::newRow("mixed parents by order") << QStringLiteral("تهران") << true << L{10, 12, 11};
        QTest::newRow("arabic kaf") << QStringLiteral("كرج") << true << L{20, 21, 22};
        QTest::newRow("two spaces match two spaces") << QStringLiteral("کرج  نو") << true << L{22};
        QTest::newRow("two spaces miss one") << QStringLiteral("مرکز  کرج") << true << L{};
        // With an empty full list the search falls back to filtering the level, where only row 10
        // matches.
        QTest::newRow("without all items: the level") << QStringLiteral("تهران") << false << L{10};
    }
    void locationSearch()
    {
        QFETCH(QString, query);
        QFETCH(bool, withAll);
        QFETCH(QList<qint64>, expected);
        const QVariantList level = {allLocations().at(0), allLocations().at(1)};
        QCOMPARE(idsOf(filterLocations(level, withAll ? allLocations() : QVariantList(), query)), expected);
    }

    // Rows may also come as plain maps (as QML passes objects).
    void mapsAsRows()
    {
        const QVariantList rows = {QVariantMap{{"id", 7}, {"name", "ب"}, {"order", 2}},
                                   QVariantMap{{"id", 8}, {"name", "ب ب"}, {"order", 1}}};
        QCOMPARE(idsOf(filterCategories(rows, QStringLiteral("ب"))), (QList<qint64>{8, 7}));
    }

    // The back label names the crumb before the last one, so it is empty when there are fewer than
    // two. An empty path still yields one crumb, named by the title or, if that is empty too, by
    // the fallback.
    void crumbsAndBackLabel_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("crumbNames");
        QTest::addColumn<QString>("backLabel");
        const QString fallback = QStringLiteral("انتخاب دسته‌بندی");
        QTest::newRow("three crumbs") << QStringList{"همه", "الف", "ب"} << "همه" << QStringList{"همه", "الف", "ب"}
                                      << QStringLiteral("بازگشت به الف");
        QTest::newRow("one crumb") << QStringList{"همه"} << "همه" << QStringList{"همه"} << QString();
        QTest::newRow("empty path, title") << QStringList() << "دسته‌ها" << QStringList{"دسته‌ها"} << QString();
        QTest::newRow("empty path, no title") << QStringList() << "" << QStringList{fallback} << QString();
    }
    void crumbsAndBackLabel()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, title);
        QFETCH(QStringList, crumbNames);
        QFETCH(QString, backLabel);
        QVariantList crumbPath;
        // Ids start at 100 so that they can't be confused with the id 0 of the crumb made for an
        // empty path. Three names give 100 to 102.
        for (int i = 0; i < path.size(); ++i)
            crumbPath.append(QVariant::fromValue(ads::FlatBreadcrumb{i + 100, path.at(i)}));
        const QVariantList result = crumbs(crumbPath, title, QStringLiteral("انتخاب دسته‌بندی"));
        QStringList names;
        for (const QVariant &crumb : result)
            names.append(rowField(crumb, "name").toString());
        QCOMPARE(names, crumbNames);
        if (path.isEmpty())
            QCOMPARE(rowField(result.first(), "id").toLongLong(), 0);
        else
            QCOMPARE(rowField(result.last(), "id").toLongLong(), 100 + path.size() - 1);
        // The full qualification is needed because the fetched local variable backLabel hides the
        // function.
        QCOMPARE(velmora::add::pickers::backLabel(result), backLabel);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("color");
        QTest::newRow("noraml") << "noraml" << false << "" << "" << "";
        QTest::newRow("empty") << "" << false << "" << "" << "";
        QTest::newRow("new") << "new" << true << "جدید" << "#198754" << "#FFFFFF";
        QTest::newRow("special") << "special" << true << "ویژه" << "#FFC107" << "#212529";
        QTest::newRow("on_sale") << "on_sale" << true << "حراج" << "#0DCAF0" << "#000000";
        QTest::newRow("adult") << "adult" << true << "+۱۸" << "#212529" << "#FFFFFF";
        // Keys match by exact case, so "Hot" is treated as unknown: it gets the grey default style
        // and its own key, unchanged, as the label.
        QTest::newRow("case matters") << "Hot" << true << "Hot" << "#9E9E9E" << "#FFFFFF";
        QTest::newRow("unknown") << "limited" << true << "limited" << "#9E9E9E" << "#FFFFFF";
    }
    void badges()
    {
        QFETCH(QString, key);
        QFETCH(bool, visible);
        QFETCH(QString, label);
        QFETCH(QString, background);
        QFETCH(QString, color);
        const BadgeStyle style = badgeStyle(key);
        QCOMPARE(style.visible, visible);
        QCOMPARE(style.label, label);
        QCOMPARE(style.background, background);
        QCOMPARE(style.color, color);
    }

    // The first entry selects the kind and the second is the name. A missing name becomes empty,
    // and an unlisted family turns generic but keeps its name.
    void icons_data()
    {
        QTest::addColumn<QStringList>("icon");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("icong") << QStringList{"icong", "car"} << "icong" << "car";
        QTest::newRow("iconix") << QStringList{"iconix", "home"} << "iconix" << "home";
        QTest::newRow("icong without a name") << QStringList{"icong"} << "icong" << "";
        QTest::newRow("empty") << QStringList() << "generic" << "";
        QTest::newRow("other family") << QStringList{"fa", "car"} << "generic" << "car";
    }
    void icons()
    {
        QFETCH(QStringList, icon);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const QVariantMap choice = iconChoice(QVariant(icon));
        QCOMPARE(choice.value("kind").toString(), kind);
        QCOMPARE(choice.value("name").toString(), name);
        // The same entries as a QVariantList must give an identical map, so callers may pass
        // either list type.
        QCOMPARE(iconChoice(QVariant(QVariantList(icon.begin(), icon.end()))), choice);
    }
};

// The guiless main creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestAddPickerRules)
#include "tst_add_picker_rules.moc"
