// Reading rules of the ads records: what each odd value of the service's answers reads as,
// which values fail the whole record, and what the writers put back.
#include "core/services/api_service.h"
#include "modules/ads/models/ad_details.h"
#include "modules/ads/models/ads_model.h"
#include "modules/ads/models/ads_search_text.h"
#include "modules/ads/models/category_flat_model.h"
#include "modules/ads/models/category_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QTest>

using namespace velmora;
using namespace velmora::ads;
using nlohmann::ordered_json;

namespace {

// Text goes in as UTF-8, and ordered_json keeps keys in insertion order, which the writer tests
// compare. Malformed JSON throws the library's own parse error, which outcome() does not catch, so
// a typo in a row breaks its test instead of passing as "fails".
ordered_json parse(const QString &text)
{
    return ordered_json::parse(text.toStdString());
}

// The reader's outcome as text: the value, or "fails".
template <typename Read>
QString outcome(Read read)
{
    try {
        return read();
    } catch (const ApiException &error) {
        // A rejected record counts as "fails" when the error has kind Type. Another kind gives a
        // text that no row expects, so an error raised for a different reason cannot satisfy a
        // "fails" row.
        return error.kind() == ApiException::Kind::Type ? QStringLiteral("fails")
                                                        : QStringLiteral("wrong error kind");
    }
}

// Stands for an absent optional, so that it differs from a present but empty text. In
// adOptionalTexts an empty deposit reads as "" while a null one reads as this marker.
QString none()
{
    return QStringLiteral("<none>");
}

QString orNone(const std::optional<QString> &text)
{
    return text ? *text : none();
}

// Brackets and bars make blank entries visible: a price list whose second entry is one blank
// prints as "[۱۲۰,۰۰۰ تومان| ]".
QString listText(const QStringList &list)
{
    return QLatin1Char('[') + list.join(QLatin1Char('|')) + QLatin1Char(']');
}

}  // namespace

// Qt Test pairs slots by name: X_data() fills the table, then X() runs once per row. Renaming one
// without the other detaches the rows. The class has no fields, so no test depends on another
// having run before it. Column names and types must match what QFETCH and QTEST ask for, which is
// checked at run time, not by the compiler.
class TestAdsModels : public QObject
{
    Q_OBJECT

private slots:
    // ---- AdModel -------------------------------------------------------------------------

    void adIntegers_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("verified");
        // A missing id reads as 0, but status and verified default to 2. That keeps "not given"
        // apart from an explicit 0 or 1.
        QTest::newRow("all missing") << "{}" << qint64(0) << qint64(2) << qint64(2);
        QTest::newRow("integers") << R"({"id": 42, "status": 1, "verified": 0})" << qint64(42)
                                  << qint64(1) << qint64(0);
        // Texts are trimmed before conversion and may carry a sign, so " 12 " gives 12 and "-1"
        // gives -1.
        QTest::newRow("numeric texts with blanks")
            << R"({"id": " 12 ", "status": "-1", "verified": "1"})" << qint64(12) << qint64(-1)
            << qint64(1);
        // A JSON real is refused even when it is whole: 42.0 gives the default 0, not 42.
        // LocationFlatModel differs here and cuts a real to its whole part.
        QTest::newRow("real numbers fall back")
            << R"({"id": 42.0, "status": 1.0, "verified": 3.5})" << qint64(0) << qint64(2)
            << qint64(2);
        QTest::newRow("not numbers fall back")
            << R"({"id": "4x", "status": "", "verified": true})" << qint64(0) << qint64(2)
            << qint64(2);
        QTest::newRow("nulls fall back") << R"({"id": null, "status": null, "verified": null})"
                                         << qint64(0) << qint64(2) << qint64(2);
    }
    void adIntegers()
    {
        QFETCH(QString, item);
        const AdModel ad = AdModel::fromJson(parse(item));
        // QTEST compares with the current row's column of that name, so the field must have
        // exactly the column's type, here qint64.
        QTEST(ad.id, "id");
        QTEST(ad.status, "status");
        QTEST(ad.verified, "verified");
    }

    void adPrice_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("price");
        // Empty texts and nulls are dropped, but a single blank is kept, so the entries are not
        // trimmed before the emptiness test. Four items go in and two come out.
        QTest::newRow("empty, null and blank items")
            << R"({"price": ["", null, "۱۲۰,۰۰۰ تومان", " "]})" << "[۱۲۰,۰۰۰ تومان| ]";
        QTest::newRow("missing") << "{}" << "[]";
        QTest::newRow("null") << R"({"price": null})" << "[]";
        QTest::newRow("numbers and booleans as text") << R"({"price": [1200, 2.5, true]})"
                                                      << "[1200|2.5|true]";
        // A price that is missing or null is an empty list, while another kind of container
        // rejects the ad as a whole.
        QTest::newRow("a text fails the item") << R"({"price": "۱۲۰ تومان"})" << "fails";
        QTest::newRow("an object fails the item") << R"({"price": {}})" << "fails";
    }
    void adPrice()
    {
        QFETCH(QString, item);
        QFETCH(QString, price);
        // Parsing and reading both happen inside the lambda, because outcome() can turn an
        // exception into "fails" only while it is running the reader.
        QCOMPARE(outcome([&] { return listText(AdModel::fromJson(parse(item)).price); }), price);
    }

    void adPinned_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("pinned");
        // The flag holds for the boolean true and for a number equal to 1, whether written as 1 or
        // 1.0. Quoted forms and other numbers give false, so the test is on the JSON value and not
        // on its text.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("text 1") << R"("1")" << false;
        QTest::newRow("text true") << R"("true")" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("null") << "null" << false;
    }
    void adPinned()
    {
        QFETCH(QString, value);
        QFETCH(bool, pinned);
        // The row's value is spliced in as raw JSON. That is why a quoted "1" needs its own quotes
        // in the table, while a bare 1 arrives as a number.
        QCOMPARE(AdModel::fromJson(parse(R"({"is_pinned": )" + value + "}")).isPinned, pinned);
    }

    void adOptionalTexts_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("mortgage");
        QTest::addColumn<QString>("discount");
        // The two fields treat "" differently: an empty image address becomes absent, an empty
        // deposit stays a present, empty text.
        QTest::newRow("empty image, empty deposit, no discount")
            << R"({"imageUrl": "", "mortgage": ""})" << none() << "" << none();
        // The \/ in the input is a JSON escape for a plain slash, which the parser removes, so the
        // expected address has none. The discount given as the number 10 is stored as the text
        // "10".
        QTest::newRow("values") << R"({"imageUrl": "https:\/\/a/b.png", "mortgage": "۲۰۰", "discount": 10})"
                                << "https://a/b.png" << "۲۰۰" << "10";
        QTest::newRow("nulls") << R"({"imageUrl": null, "mortgage": null, "discount": null})"
                               << none() << none() << none();
        // The key is matched exactly as imageUrl, although most neighbouring keys use underscores.
        QTest::newRow("snake-case image key is not read") << R"({"image_url": "https:\/\/a/b.png"})"
                                                          << none() << none() << none();
    }
    void adOptionalTexts()
    {
        QFETCH(QString, item);
        const AdModel ad = AdModel::fromJson(parse(item));
        QTEST(orNone(ad.imageUrl), "imageUrl");
        QTEST(orNone(ad.mortgage), "mortgage");
        QTEST(orNone(ad.discount), "discount");
    }

    void adTexts()
    {
        // The adjacent raw literals join into one JSON object. Text fields accept other scalars:
        // the number 7 becomes "7" and true becomes "true", while null becomes an empty text.
        const AdModel ad = AdModel::fromJson(parse(
            R"({"name": 7, "shop_name": null, "owner_name": true, "locations": "تهران، ونک",)"
                R"( "published_at_human": "۲ ساعت پیش", "owner_id": "101"})"));
        QCOMPARE(ad.name, QStringLiteral("7"));
        // QString treats null and empty as equal, so this comparison does not tell the two apart.
        QCOMPARE(ad.shopName, QString());
        QCOMPARE(ad.ownerName, QStringLiteral("true"));
        QCOMPARE(ad.locations, QStringLiteral("تهران، ونک"));
        QCOMPARE(ad.publishedAtHuman, QStringLiteral("۲ ساعت پیش"));
        QCOMPARE(ad.ownerId, qint64(101));
    }

    // Badges alone skip what is not an object; captions that are empty are dropped.
    void adBadges_data()
    {
        QTest::addColumn<QString>("badges");
        QTest::addColumn<QString>("read");  // label:background:text, ... or "fails"
        // Of the five entries only the last survives. Its six-digit background gains an opaque
        // alpha, giving ffd32f2f, and its missing text colour falls back to opaque white.
        QTest::newRow("skips non-objects and empty labels")
            << R"([{"key": "a", "label": ""}, "فوری", 3, null,)"
                  R"( {"key": "urgent", "label": "فوری", "background_color": "#D32F2F"}])"
            << "فوری:ffd32f2f:ffffffff";
        // Only a truly empty label drops a badge. This one also shows the default background,
        // ff9e9e9e, used when no colour is given.
        QTest::newRow("a label of blanks stays") << R"([{"label": " "}])" << " :ff9e9e9e:ffffffff";
        QTest::newRow("null") << "null" << "";
        // Leniency covers the entries, not the container: a text or an object in place of the list
        // still rejects the ad.
        QTest::newRow("a text fails the item") << R"("فوری")" << "fails";
        QTest::newRow("an object fails the item") << R"({"label": "فوری"})" << "fails";
    }
    void adBadges()
    {
        QFETCH(QString, badges);
        QFETCH(QString, read);
        QCOMPARE(outcome([&] {
                     QStringList parts;
                     for (const AdBadge &badge :
                          AdModel::fromJson(parse(R"({"badges": )" + badges + "}")).badges) {
                         // Base 16 output is lower case and has no leading zeros, so a colour with
                         // a zero alpha would print shorter than eight digits.
                         parts.append(badge.label + u':'
                                      + QString::number(badge.backgroundColor, 16) + u':'
                                      + QString::number(badge.textColor, 16));
                     }
                     return parts.join(QStringLiteral(", "));
                 }),
                 read);
    }

    void badgesAreTestedBeforePrice()
    {
        try {
            // Both fields have the wrong kind, so whichever is checked first decides the error.
            // Swapping the two reads in the ad reader would name "price" and break this test.
            AdModel::fromJson(parse(R"({"price": "x", "badges": "y"})"));
            QFAIL("the item was read");
        } catch (const ApiException &error) {
            // The user reads the wrong-kind text; which field it was stays in the detail.
            QVERIFY2(error.detail().contains(QLatin1String("\"badges\"")),
                     qPrintable(error.detail()));
        }
    }

    void badgeColours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<quint32>("argb");
        // Six digits carry no alpha, so FF is put in front; eight digits are taken as alpha
        // followed by the colour.
        QTest::newRow("# and six digits") << R"("#D32F2F")" << quint32(0xFFD32F2F);
        QTest::newRow("six digits") << R"("d32f2f")" << quint32(0xFFD32F2F);
        QTest::newRow("# and eight digits keep alpha") << R"("#80D32F2F")" << quint32(0x80D32F2F);
        QTest::newRow("eight digits keep alpha") << R"("80d32f2f")" << quint32(0x80D32F2F);
        // Short forms are not expanded as in CSS. "#abc" is simply the hexadecimal number ABC,
        // which leaves the alpha at 00.
        QTest::newRow("# and three digits: transparent") << R"("#abc")" << quint32(0x00000ABC);
        // The sign is removed wherever it stands, before the digits are counted: "12#3456" becomes
        // "123456", has six digits and so gets alpha FF.
        QTest::newRow("# inside is dropped") << R"("12#3456")" << quint32(0xFF123456);
        QTest::newRow("not hexadecimal") << R"("#GGHHII")" << quint32(0xFF9E9E9E);
        // The digits 16777215 would be a valid eight-digit hexadecimal text. Falling back to the
        // default shows that a JSON number is not turned into text first.
        QTest::newRow("a number") << "16777215" << quint32(0xFF9E9E9E);
        QTest::newRow("empty") << R"("")" << quint32(0xFF9E9E9E);
        QTest::newRow("null") << "null" << quint32(0xFF9E9E9E);
    }
    void badgeColours()
    {
        QFETCH(QString, value);
        QFETCH(quint32, argb);
        // The same value goes into both colours, so each row checks them together. An expected
        // 0xFF9E9E9E marks the fallback case, for which the text colour must be opaque white
        // instead.
        const AdBadge badge = AdBadge::fromJson(
            parse(R"({"label": "x", "background_color": )" + value + R"(, "text_color": )"
                  + value + "}"));
        QCOMPARE(badge.backgroundColor, argb);
        // The text colour has its own default.
        QCOMPARE(badge.textColor, argb == 0xFF9E9E9E ? quint32(0xFFFFFFFF) : argb);
    }

    void adWriter()
    {
        // The keys are given out of order and several values have a loose kind, so the order and
        // kinds checked below must come from the writer and not from the input.
        AdModel ad = AdModel::fromJson(parse(
            R"({"discount": "5", "verified": 1, "badges": [{"key": "k", "label": "ویژه",)"
                R"( "background_color": "#80AABBCC", "text_color": "#0000FF"}], "id": "9",)"
                R"( "name": "میز", "imageUrl": "", "price": ["۱۰"], "is_pinned": 1})"));
        const ordered_json written = ad.toJson();
        QStringList keys;
        for (auto it = written.begin(); it != written.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // The order is part of the expectation. ordered_json iterates in insertion order, so
        // moving an assignment in toJson() changes this list.
        QCOMPARE(keys.join(u','), QStringLiteral("id,name,imageUrl,price,is_pinned,shop_name,"
                                                 "owner_id,owner_name,locations,"
                                                 "published_at_human,status,verified,badges,"
                                                 "mortgage,discount"));
        // Values come out normalised: id "9" as the number 9, is_pinned 1 as true, an empty
        // imageUrl as null and the missing status as its default 2. Colours are written as # with
        // six lower-case digits, so 80AABBCC loses its 80.
        QCOMPARE(written.dump(), std::string(
            R"({"id":9,"name":"میز","imageUrl":null,"price":["۱۰"],"is_pinned":true,)"
            R"("shop_name":"","owner_id":0,"owner_name":"","locations":"",)"
            R"("published_at_human":"","status":2,"verified":1,"badges":[{"key":"k",)"
            R"("label":"ویژه","background_color":"#aabbcc","text_color":"#0000ff"}],)"
            R"("mortgage":null,"discount":"5"})"));
        // What is written reads back as the same record, apart from the dropped alpha.
        AdModel again = AdModel::fromJson(written);
        // "#aabbcc" reads back as 0xFFAABBCC, while the first record still holds 0x80AABBCC.
        // Setting the alpha bits to FF makes the two comparable without hiding a difference in the
        // colour itself.
        ad.badges[0].backgroundColor |= 0xFF000000;
        QCOMPARE(again, ad);
    }

    // ---- Flat trees ----------------------------------------------------------------------

    void categoryFlatChildren_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("hasChildren");
        QTest::newRow("false and 0") << R"("has_children": false, "children_count": 0)" << false;
        QTest::newRow("count 0.0") << R"("children_count": 0.0)" << false;
        // A numeric zero, 0 or 0.0, means no children, but the text "0" is not a number and counts
        // as a given value. LocationFlatModel reads the same text as zero, so the two rules must
        // not be merged.
        QTest::newRow("count as text 0 counts")
            << R"("has_children": false, "children_count": "0")" << true;
        QTest::newRow("count 3") << R"("children_count": 3)" << true;
        QTest::newRow("count null") << R"("children_count": null)" << false;
        QTest::newRow("flag true") << R"("has_children": true)" << true;
        // Only the boolean true sets this flag. A 1 is not accepted here, unlike in an ad's
        // is_pinned.
        QTest::newRow("flag as 1 is not true") << R"("has_children": 1)" << false;
    }
    void categoryFlatChildren()
    {
        QFETCH(QString, fields);
        QFETCH(bool, hasChildren);
        QCOMPARE(CategoryFlatModel::fromJson(parse("{" + fields + "}")).hasChildren, hasChildren);
        // The filter pair follows the same rule.
        QString filterFields = fields;
        // Renaming the keys in a copy of the row's JSON lets the table serve both pairs. The
        // expected result is the same, so a change to only one of the two rules fails here.
        filterFields.replace(QLatin1String("has_children"), QLatin1String("has_filters"))
            .replace(QLatin1String("children_count"), QLatin1String("filters_count"));
        QCOMPARE(CategoryFlatModel::fromJson(parse("{" + filterFields + "}")).hasFilters,
                 hasChildren);
    }

    void categoryFlatNode()
    {
        // The id 12.9 is not an integer and becomes 0, while depth "1" and filters_count "2" are
        // read from text. A null parent also becomes 0, the same value as a missing one.
        const CategoryFlatModel node = CategoryFlatModel::fromJson(parse(
            R"({"id": 12.9, "name": "خودرو", "parent_id": null, "depth": "1", "order": 3,)"
                R"( "filters_count": "2", "icon": ["iconix", null], "badge": "new",)"
                R"( "path": [{"id": "2", "name": "وسایل نقلیه"}, {"id": 21}]})"));
        QCOMPARE(node.id, qint64(0));
        QCOMPARE(node.parentId, qint64(0));
        QCOMPARE(node.depth, qint64(1));
        QCOMPARE(node.filtersCount, qint64(2));
        // A null inside the icon list becomes the text "null" and keeps its place, whereas an ad's
        // price list drops nulls.
        QCOMPARE(node.icon, QStringList({QStringLiteral("iconix"), QStringLiteral("null")}));
        QCOMPARE(node.badge, std::optional<QString>(QStringLiteral("new")));
        QCOMPARE(node.path.size(), 2);
        QCOMPARE(node.path.at(0).id, qint64(2));
        QCOMPARE(node.path.at(1).name, QString());
        // Writing and reading again must give an equal node. That holds for normalised values: the
        // id is written as 0, not as the original 12.9.
        QCOMPARE(CategoryFlatModel::fromJson(node.toJson()), node);
    }

    void locationFlatNode_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("read");  // id parent children hasChildren lat thumbnail
        // Reals are cut towards the whole part here, 12.9 to 12, where CategoryFlatModel gives 0
        // for the same input.
        QTest::newRow("real id is cut") << R"({"id": 12.9, "parent_id": "2"})"
                                        << "12 2 0 false none []";
        // The count is converted to a number before it is tested, so "0" means no children and " 5
        // " means five.
        QTest::newRow("count as text 0") << R"({"id": 5, "children_count": "0"})"
                                         << "5 0 0 false none []";
        QTest::newRow("count as text 5") << R"({"children_count": " 5 "})"
                                         << "0 0 5 true none []";
        // The flag is enough by itself, and the count is kept as sent: -1 is neither clamped to
        // zero nor able to cancel the flag.
        QTest::newRow("flag") << R"({"has_children": true, "children_count": -1})"
                              << "0 0 -1 true none []";
        QTest::newRow("latitude as text") << R"({"latitude": "35.7"})" << "0 0 0 false 35.7 []";
        // A latitude that cannot be read stays absent instead of becoming 0, which would be a real
        // position on the equator.
        QTest::newRow("latitude not a number") << R"({"latitude": "north"})"
                                               << "0 0 0 false none []";
        QTest::newRow("latitude integer") << R"({"latitude": 35})" << "0 0 0 false 35 []";
        // A single text becomes a list of one. In a list the entries turn into text, null
        // included, so three entries stay three.
        QTest::newRow("one thumbnail text") << R"({"thumbnail": "a.png"})"
                                            << "0 0 0 false none [a.png]";
        QTest::newRow("thumbnail list") << R"({"thumbnail": ["a.png", null, 3]})"
                                        << "0 0 0 false none [a.png|null|3]";
        // A thumbnail of an unusable kind gives an empty list, but path is strict: one number in
        // it rejects the node.
        QTest::newRow("thumbnail number") << R"({"thumbnail": 5})" << "0 0 0 false none []";
        QTest::newRow("thumbnail object") << R"({"thumbnail": {}})" << "0 0 0 false none []";
        QTest::newRow("path with a number fails") << R"({"path": [1]})" << "fails";
        QTest::newRow("path as text fails") << R"({"path": "1"})" << "fails";
    }
    void locationFlatNode()
    {
        QFETCH(QString, item);
        QFETCH(QString, read);
        QCOMPARE(outcome([&] {
                     const LocationFlatModel node = LocationFlatModel::fromJson(parse(item));
                     // The parts follow the order given beside the "read" column. QString::number
                     // prints a real with up to six significant digits and no trailing zeros, so a
                     // latitude of 35 prints as "35".
                     return QStringList{QString::number(node.id), QString::number(node.parentId),
                                        QString::number(node.childrenCount),
                                        node.hasChildren ? "true" : "false",
                                        node.latitude ? QString::number(*node.latitude) : "none",
                                        listText(node.thumbnail)}
                         .join(u' ');
                 }),
                 read);
    }

    void recordListsFailWhole_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("item");
        // One bad entry rejects the record even when the entry before it is valid. Badges are the
        // contrast: there a bad entry is just skipped.
        QTest::newRow("category path holds a number") << "flat" << R"({"path": [{"id": 1}, 2]})";
        // A single text is not promoted to a list here, as it is for a location's thumbnail.
        QTest::newRow("category icon is a text") << "flat" << R"({"icon": "icon-g-car"})";
        QTest::newRow("level icon is an object") << "level" << R"({"icon": {}})";
        QTest::newRow("filter option is a text") << "field" << R"({"options": ["a"]})";
        QTest::newRow("filter options is an object") << "field" << R"({"options": {}})";
    }
    void recordListsFailWhole()
    {
        QFETCH(QString, record);
        QFETCH(QString, item);
        const ordered_json json = parse(item);
        QCOMPARE(outcome([&] {
                     // The record column picks the reader, and a name other than "flat" or "level"
                     // falls through to the filter field. The results are discarded, since only
                     // whether the reader throws matters.
                     if (record == QLatin1String("flat"))
                         CategoryFlatModel::fromJson(json);
                     else if (record == QLatin1String("level"))
                         CategoryModel::fromJson(json);
                     else
                         AdCategoryFilterFieldModel::fromJson(json);
                     return QStringLiteral("read");
                 }),
                 QStringLiteral("fails"));
    }

    void categoryLevel_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("hasChildren");
        QTest::addColumn<qint64>("count");
        // The count and the flag are derived separately. The text "5" is converted for the count,
        // yet it does not make hasChildren true, because that test looks for a JSON integer.
        QTest::newRow("count as text does not count") << R"({"children_count": "5"})" << false
                                                      << qint64(5);
        QTest::newRow("count 5") << R"({"children_count": 5})" << true << qint64(5);
        // A real fails both rules: the count falls back to 0 and hasChildren stays false, although
        // 5.0 is whole.
        QTest::newRow("count 5.0") << R"({"children_count": 5.0})" << false << qint64(0);
        QTest::newRow("flag") << R"({"has_children": true, "children_count": 0})" << true
                              << qint64(0);
    }
    void categoryLevel()
    {
        QFETCH(QString, item);
        const CategoryModel category = CategoryModel::fromJson(parse(item));
        QTEST(category.hasChildren, "hasChildren");
        QTEST(category.childrenCount, "count");
    }

    // ---- Filter fields -------------------------------------------------------------------

    void filterFieldNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("read");  // kind:value, or none
        // Integers and reals must stay apart, because the writer puts back the kind that was read.
        // Texts are parsed too, " 10 " to an integer and "2.5" to a real.
        QTest::newRow("integer") << "1000" << "int:1000";
        QTest::newRow("real") << "0.5" << "real:0.5";
        QTest::newRow("whole text") << R"(" 10 ")" << "int:10";
        QTest::newRow("real text") << R"("2.5")" << "real:2.5";
        QTest::newRow("not a number") << R"("step")" << "none";
        QTest::newRow("null") << "null" << "none";
        QTest::newRow("boolean") << "true" << "none";
    }
    void filterFieldNumbers()
    {
        QFETCH(QString, value);
        const AdCategoryFilterFieldModel field =
            AdCategoryFilterFieldModel::fromJson(parse(R"({"step": )" + value + "}"));
        QString read = QStringLiteral("none");
        // The stored type decides the prefix. A type other than these two prints "none", which is
        // how null, booleans and unreadable texts show up.
        if (field.step.typeId() == QMetaType::LongLong)
            read = QStringLiteral("int:") + QString::number(field.step.toLongLong());
        else if (field.step.typeId() == QMetaType::Double)
            read = QStringLiteral("real:") + QString::number(field.step.toDouble());
        QTEST(read, "read");
    }

    void filterField()
    {
        const ordered_json json = parse(
            R"({"id": "4", "field_name": "brand", "label": "برند", "col": null, "order": 2,)"
                R"( "inherent": 1, "type": "selection", "input_type": "checkbox",)"
                R"( "min": 0, "max": 1500.5, "status": "1",)"
                R"( "options": [{"id": 41, "name": "پژو", "value": "peugeot",)"
                             R"( "background_color": null, "text_color": "#fff"},)"
                            R"( {"id": "x", "value": [1, 2]}]})");
        // Unlike is_pinned, inherent does not accept 1 and reads as false. A null col becomes an
        // empty text, while the missing format_type stays absent.
        const AdCategoryFilterFieldModel field = AdCategoryFilterFieldModel::fromJson(json);
        QCOMPARE(field.id, qint64(4));
        QCOMPARE(field.col, QString());
        QCOMPARE(field.inherent, false);
        QCOMPARE(field.formatType, std::nullopt);
        QCOMPARE(field.status, qint64(1));
        QCOMPARE(field.options.size(), 2);
        // An option's value is kept as JSON, so a list survives unchanged; dump() makes it
        // comparable as text.
        QCOMPARE(field.options.at(1).value.dump(), std::string("[1,2]"));
        QCOMPARE(field.options.at(0).textColor, std::optional<QString>(QStringLiteral("#fff")));
        // The writer keeps each number's kind and the key order.
        QCOMPARE(field.toJson().dump(), std::string(
            R"({"id":4,"field_name":"brand","label":"برند","col":"","order":2,"inherent":false,)"
            R"("type":"selection","input_type":"checkbox","format_type":null,"min":0,)"
            R"("min_slider":null,"max_slider":null,"max":1500.5,"step":null,"status":1,)"
            R"("options":[{"id":41,"name":"پژو","value":"peugeot","background_color":null,)"
            R"("text_color":"#fff"},{"id":"x","name":"","value":[1,2],"background_color":null,)"
            R"("text_color":null}]})"));
    }

    // ---- AdDetails -----------------------------------------------------------------------

    void detailIntegers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("read");
        QTest::newRow("number") << "42" << qint64(42);
        QTest::newRow("text") << R"("42")" << qint64(42);
        QTest::newRow("text with letters") << R"("4x")" << qint64(0);
        // The text must be a number as a whole. "42%" gives 0, not 42, so no leading digits are
        // salvaged.
        QTest::newRow("percent sign") << R"("42%")" << qint64(0);
        QTest::newRow("real") << "42.0" << qint64(0);
        QTest::newRow("null") << "null" << qint64(0);
    }
    void detailIntegers()
    {
        QFETCH(QString, value);
        QFETCH(qint64, read);
        // A single arg() call replaces all five %1 markers, so one row covers the five integer
        // fields. As there is no second call, the percent sign inside the "42%" row is not taken
        // for a marker.
        const AdDetails ad = AdDetails::fromJson(parse(QStringLiteral(
            R"({"id": %1, "category": {"id": %1}, "owner": {"id": %1},)"
                R"( "gallery": [{"id": %1}], "price": {"discount_percent": %1}})").arg(value)));
        QCOMPARE(ad.id, read);
        QCOMPARE(ad.categoryId, read);
        QCOMPARE(ad.owner.id, read);
        QCOMPARE(ad.gallery.at(0).id, read);
        QCOMPARE(ad.price.discountPercent, read);
    }

    void detailFailsWhole_data()
    {
        QTest::addColumn<QString>("data");
        // Missing sections are allowed, as detailDefaults shows, but a section of the wrong kind
        // rejects the whole ad, even an empty list where an object belongs.
        QTest::newRow("price is a list") << R"({"price": []})";
        QTest::newRow("category is a text") << R"({"category": "خودرو"})";
        QTest::newRow("location is a number") << R"({"location": 5})";
        QTest::newRow("urls is a list") << R"({"urls": ["https:\/\/a"]})";
        QTest::newRow("owner is a text") << R"({"owner": "علی"})";
        QTest::newRow("expired is a boolean") << R"({"expired": false})";
        QTest::newRow("viewer state is a list") << R"({"viewer_state": []})";
        // The first picture is valid, yet the text after it rejects the ad, so pictures are not
        // filtered the way badges are.
        QTest::newRow("gallery holds a text") << R"({"gallery": [{"url": "a"}, "b"]})";
        QTest::newRow("gallery is an object") << R"({"gallery": {}})";
        // Strictness reaches into nested records: the group itself is an object, and its values
        // being a text is enough to fail the ad.
        QTest::newRow("attribute values is a text")
            << R"({"attributes_grouped": [{"label": "رنگ", "values": "سفید"}]})";
        QTest::newRow("tags is a text") << R"({"tags": "a"})";
    }
    void detailFailsWhole()
    {
        QFETCH(QString, data);
        QCOMPARE(outcome([&] {
                     AdDetails::fromJson(parse(data));
                     return QStringLiteral("read");
                 }),
                 QStringLiteral("fails"));
    }

    void detailDefaults()
    {
        // An empty object must be readable without an exception. Plain texts default to empty and
        // optional ones to absent, so currency and sale differ although both are missing.
        const AdDetails ad = AdDetails::fromJson(ordered_json::object());
        QCOMPARE(ad.price, AdPrice());
        QCOMPARE(ad.price.negotiated, false);
        QCOMPARE(ad.price.currency, QString());
        QCOMPARE(ad.price.sale, std::nullopt);
        QCOMPARE(ad.price.mortageAmount, std::nullopt);
        QCOMPARE(ad.locationText, QString());
        QCOMPARE(ad.areaName, std::nullopt);
        QVERIFY(ad.gallery.isEmpty());
        QVERIFY(ad.viewerState.id.is_null());
    }

    void detailFields()
    {
        const AdDetails ad = AdDetails::fromJson(parse(
            R"({"name": null, "description": 7, "gallery": null,)"
                R"( "tags": [1, null, "نو"], "location": {"text": "تهران، ونک"},)"
                R"( "viewer_state": {"liked": "true", "bookmarked": 1, "is_authenticated": true,)"
                                 R"( "id": "101", "support": {"thread": 3}},)"
                R"( "attributes_grouped": [{"label": "اقساط"},)"
                                       R"( {"label": "سایت", "type": "text", "order": 2,)"
                                        R"( "values": ["https:\/\/a.ir", null, {"k": 1}]}],)"
                R"( "owner": {"id": 5, "name": "علی", "mobile": null, "profile_url": 3},)"
                R"( "price": {"negotiated": true, "sale": 1200, "is_mortage": 1},)"
                R"( "urls": {"web": "https:\/\/velmora.ir/v/1"}})"));
        QCOMPARE(ad.name, QString());
        QCOMPARE(ad.description, QStringLiteral("7"));
        QVERIFY(ad.gallery.isEmpty());
        // Tags keep their null as the text "null", so the list has as many entries as the input.
        QCOMPARE(ad.tags, QStringList({"1", "null", "نو"}));
        QCOMPARE(ad.locationText, QStringLiteral("تهران، ونک"));
        QCOMPARE(ad.areaName, std::nullopt);
        // Viewer flags need a real boolean: "true" in quotes and 1 both read as false. The same
        // holds for is_mortage below.
        QCOMPARE(ad.viewerState.liked, false);
        QCOMPARE(ad.viewerState.bookmarked, false);
        QCOMPARE(ad.viewerState.isAuthenticated, true);
        // The quotes in the dump show that the id is still a JSON text and was not converted to
        // the number 101.
        QCOMPARE(ad.viewerState.id.dump(), std::string(R"("101")"));
        QCOMPARE(ad.attributesGrouped.size(), 2);
        QCOMPARE(ad.attributesGrouped.at(0).type, QString());
        QVERIFY(ad.attributesGrouped.at(0).values.empty());
        // Attribute values stay as raw JSON, so null and the nested object count too. The size_t
        // matches the JSON list's size type, as QCOMPARE wants both sides of one type.
        QCOMPARE(ad.attributesGrouped.at(1).values.size(), size_t(3));
        QCOMPARE(ad.owner.mobile, std::nullopt);
        QCOMPARE(ad.price.negotiated, true);
        QCOMPARE(ad.price.sale, std::optional<QString>(QStringLiteral("1200")));
        QCOMPARE(ad.price.isMortage, false);
        QCOMPARE(ad.webUrl, QStringLiteral("https://velmora.ir/v/1"));
        QCOMPARE(ad.fullUrl, QString());
    }

    void detailCopyWith()
    {
        const AdDetails ad = AdDetails::fromJson(parse(
            R"({"id": 3, "name": "میز", "gallery": [{"id": 1, "url": "u"}],)"
                R"( "viewer_state": {"id": 9, "is_authenticated": true, "liked": false,)"
                                 R"( "bookmarked": true, "support": [1]}})"));
        // The first argument is bookmarked and the second liked. An empty optional keeps the
        // current value, which is how an explicit false, as in copyWith(false) below, can still be
        // told from "unchanged".
        const ViewerState liked = ad.viewerState.copyWith(std::nullopt, true);
        QCOMPARE(liked.liked, true);
        QCOMPARE(liked.bookmarked, true);
        QCOMPARE(liked.id.dump(), std::string("9"));
        QCOMPARE(liked.isAuthenticated, true);
        QCOMPARE(liked.support.dump(), std::string("[1]"));
        QCOMPARE(ad.viewerState.copyWith(false).bookmarked, false);

        const AdDetails copy = ad.copyWith(liked);
        QCOMPARE(copy.viewerState, liked);
        // Building the expected ad by assigning one field and comparing whole records catches a
        // copyWith() that forgets to carry over some other field.
        AdDetails expected = ad;
        expected.viewerState = liked;
        QCOMPARE(copy, expected);
        QCOMPARE(ad.viewerState.liked, false);  // the original is unchanged
    }

    // ---- Search text ---------------------------------------------------------------------

    void normalizeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        // The Arabic letters become their Persian forms, since both spellings look alike to a user
        // but differ as code points. Blanks at both ends are removed.
        QTest::newRow("Arabic yeh and kaf") << QStringLiteral("  كرج و ري ") << "کرج و ری";
        // The zero-width non-joiner, U+200C, becomes an ordinary blank, so a word typed with it
        // matches the same word typed with a space.
        QTest::newRow("joiner becomes a blank")
            << QStringLiteral("سعادت\u200Cآباد") << "سعادت آباد";
        QTest::newRow("runs of white space") << QStringLiteral("a \t\n b") << "a b";
        QTest::newRow("lower case") << "Tehran CITY" << "tehran city";
        // Ends are trimmed in the first row, yet this blank stays: the joiner is not white space
        // at the time of trimming and turns into a blank afterwards. Changing the order of these
        // steps changes the result.
        QTest::newRow("joiner at the end leaves a blank") << QStringLiteral("آباد\u200C")
                                                          << "آباد ";
        QTest::newRow("empty") << "" << "";
    }
    void normalizeText()
    {
        QFETCH(QString, text);
        QTEST(normalize(text), "normalized");
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestAdsModels)
#include "tst_ads_models.moc"
