// The location, range, selection and badge filter fields in a QML engine: showing a field
// with a stored value reports nothing, and a user action reports the new value and label.

#include "ads_view_env.h"
#include "modules/ads/models/category_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using velmora::testing::findItem;
using namespace velmora::ads;
using Json = nlohmann::ordered_json;

namespace {

// Builds filter field views in QML from JSON definitions, shows each in a window and checks the
// value and label carried by its changed signal. A test hands a definition and a stored value to
// FieldHost, then taps or types in child items found by name and reads the newest report with
// last(). The signal spy is attached before the window is shown, so a report caused by showing is
// counted as well. When the view can't be created, item and spy both stay null, so the tests check
// item before anything else.
AdCategoryFilterFieldModel definition(const char *json)
{
    return AdCategoryFilterFieldModel::fromJson(Json::parse(json));
}

// Sets only the four members these tests need; the others keep the model's defaults. The QVariant
// wrapper lets a place sit in the QVariantList that the view reads from its controller.
QVariant place(qint64 id, qint64 parent, const QString &name, bool hasChildren)
{
    LocationFlatModel p;
    p.id = id;
    p.parentId = parent;
    p.name = name;
    p.hasChildren = hasChildren;
    return QVariant::fromValue(p);
}

// One field view made as the filter sheet makes it, in a window of its own.
struct FieldHost
{
    // A creation error leaves the constructor early, with item and spy still null and the window
    // not shown. Callers therefore start with QVERIFY(host.item).
    FieldHost(const QString &type, const AdCategoryFilterFieldModel &field, const QString &initialValue,
              const QVariantMap &extra = {})
    {
        // The controls style has to be chosen before the first Qt Quick Controls import is loaded,
        // and it holds for the whole process, so only the first host sets it.
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
        }
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.resize(420, 640);
        QQmlComponent frame(view.engine());
        frame.setData("import QtQuick\nRectangle { width: 420; height: 640; color: \"white\" }", QUrl());
        root = qobject_cast<QQuickItem *>(frame.create());
        view.setContent(QUrl(), &frame, root);

        QQmlComponent component(view.engine());
        component.setData(QStringLiteral("import Velmora.Ads\n%1 {}").arg(type).toUtf8(), QUrl());
        // The extra properties are copied first, so field and initialValue win if extra holds the
        // same keys.
        QVariantMap properties = extra;
        properties.insert(QStringLiteral("field"), QVariant::fromValue(field));
        properties.insert(QStringLiteral("initialValue"), initialValue);
        // Initial properties are set before the component completes, so the view starts with its
        // stored value instead of receiving it later as a change.
        item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties));
        if (!item) {
            qWarning().noquote() << component.errorString();
            return;
        }
        item->setParent(root);  // deleted with the view's root, as it is shown in it
        // The QObject parent above settles only the lifetime; the visual parent is what puts the
        // item in the window's scene, where it is drawn and gets input.
        item->setParentItem(root);
        item->setWidth(400);
        // With a width of 400 in a frame of 420, this leaves 10 on either side.
        item->setX(10);
        item->setHeight(600);
        // The signal is named by its text signature because item is known here only as a
        // QQuickItem, which has no changed member to point to.
        spy = std::make_unique<QSignalSpy>(item, SIGNAL(changed(QString, QString)));
        view.show();
        // Taps need an exposed window and finished layout, otherwise they could be aimed at
        // positions that still move.
        QVERIFY(QTest::qWaitForWindowExposed(&view, velmora::testing::kWaitTimeoutMs));
        QVERIFY(velmora::testing::waitForPolish(&view));
    }

    // The item's name is the failure message, so a failed tap tells which item it was meant for.
    void tap(const QString &name) { QVERIFY2(velmora::testing::tap(findItem(item, name)), qPrintable(name)); }

    QStringList last() const
    {
        if (!spy || spy->isEmpty())
            return {QStringLiteral("<none>")};
        return {spy->last().at(0).toString(), spy->last().at(1).toString()};
    }

    // Members are destroyed in reverse order: the spy goes first, while the item it listens to
    // still exists, and the view with its items goes last.
    QQuickView view;
    QQuickItem *root = nullptr;
    QQuickItem *item = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

// Ids and values differ on purpose in use: the tests expect the values, such as "saipa", in
// reports and in item names, not 42.
const char *kBrands = R"({"type": "selection", "input_type": "checkbox", "options": [
    {"id": 41, "name": "پژو", "value": "peugeot"},
    {"id": 42, "name": "سایپا", "value": "saipa"},
    {"id": 43, "name": "کیا", "value": "kia"}]})";

}  // namespace

class TestFilterFieldViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the fonts are registered before a field is
    // laid out.
    void initTestCase()
    {
        velmora::theme::registerAppFonts();
    }

    // Several options can be on at once. Starting from saipa, tapping peugeot appends it to the
    // value, "saipa,peugeot", while the label lists پژو first, as kBrands does.
    void selectionRowTap()
    {
        FieldHost host(QStringLiteral("FilterSelectionField"), definition(kBrands), QStringLiteral("saipa"));
        QVERIFY(host.item);
        QCOMPARE(host.spy->count(), 0);
        host.tap(QStringLiteral("filterSelectionRow_peugeot"));
        QCOMPARE(host.last(), (QStringList{"saipa,peugeot", "پژو، سایپا"}));
        // This time the check box itself is tapped, not its row, and an option that is on goes
        // off.
        host.tap(QStringLiteral("filterSelectionCheck_saipa"));
        QCOMPARE(host.last(), (QStringList{"peugeot", "پژو"}));
        QCOMPARE(findItem(host.item, QStringLiteral("filterSelectionCheck_peugeot"))->property("checked").toBool(), true);
    }

    // One chip at a time: a tap replaces the stored value instead of adding to it.
    void badgeChipTap()
    {
        FieldHost host(QStringLiteral("FilterBadgeField"),
                       definition(R"({"type": "badge", "input_type": "radio", "options": [
                           {"id": 71, "name": "برچسب: نو", "value": "new", "background_color": "198754"},
                           {"id": 72, "name": "کارکرده", "value": "used"}]})"),
                       QStringLiteral("new"));
        QVERIFY(host.item);
        QCOMPARE(host.spy->count(), 0);
        host.tap(QStringLiteral("filterBadgeChip_used"));
        QCOMPARE(host.last(), (QStringList{"used", "کارکرده"}));
        host.tap(QStringLiteral("filterBadgeChip_new"));
        // The option is named "برچسب: نو", but the label reports only the part after the colon.
        QCOMPARE(host.last(), (QStringList{"new", "نو"}));
        // The definition gives the colour as "198754" without a leading #, and the chosen chip
        // must still show it.
        QCOMPARE(findItem(host.item, QStringLiteral("filterBadgeChip_new"))->property("color").value<QColor>(),
                 QColor(0x19, 0x87, 0x54));
    }

    void rangeTypingAndLeaving()
    {
        FieldHost host(QStringLiteral("FilterRangeField"),
                       definition(R"({"type": "range", "label": "کارکرد", "format_type": "number",
                           "min": 0, "max": 100, "min_slider": 0, "max_slider": 100, "step": 10})"),
                       QStringLiteral("23|71"));
        QVERIFY(host.item);
        // The stored 23|71 is off the step of 10. The inputs show the snapped value, 20 for 23,
        // but that alone must not be reported.
        QCOMPARE(host.spy->count(), 0);
        QQuickItem *lower = findItem(host.item, QStringLiteral("filterRangeInput_min"));
        QQuickItem *upper = findItem(host.item, QStringLiteral("filterRangeInput_max"));
        QVERIFY(lower && upper);
        QCOMPARE(lower->property("text").toString(), QStringLiteral("۲۰"));
        // Focusing the lower input and leaving it reports the snapped range.
        host.tap(QStringLiteral("filterRangeInput_min"));
        // Proves that the tap gave the input focus; without it, the next tap would not be a
        // leaving of this input.
        QVERIFY(lower->hasActiveFocus());
        host.tap(QStringLiteral("filterRangeInput_max"));
        QCOMPARE(host.last(), (QStringList{"20|70", "۲۰ تا ۷۰"}));
        // Typing a Persian digit in the upper input: the range is snapped and reported at once,
        // the input keeps what was typed until it is left.
        upper->setProperty("text", QStringLiteral("۸"));
        // The cursor goes behind the ۸, so that the next digit makes ۸۶ and not ۶۸.
        upper->setProperty("cursorPosition", 1);
        // The event carries the Persian digit as its text, which is what a text input inserts, so
        // no key code for it is needed.
        QTest::sendKeyEvent(QTest::Click, &host.view, Qt::Key_unknown, QStringLiteral("۶"), Qt::NoModifier);
        // 86 snaps to 90 on the step of 10, and the lower bound keeps its 20.
        QCOMPARE(host.last(), (QStringList{"20|90", "۲۰ تا ۹۰"}));
        QCOMPARE(upper->property("text").toString(), QStringLiteral("۸۶"));
        host.tap(QStringLiteral("filterRangeInput_min"));
        QCOMPARE(upper->property("text").toString(), QStringLiteral("۹۰"));
    }

    // A Gregorian year typed in the view: the Jalali input of that side follows.
    void rangeYearTyped()
    {
        FieldHost host(QStringLiteral("FilterRangeField"),
                       definition(R"({"type": "range", "format_type": "year", "min": 1300, "max": 1403,
                           "min_slider": 1300, "max_slider": 1403, "step": 1})"),
                       QString());
        QVERIFY(host.item);
        QQuickItem *gregorian = findItem(host.item, QStringLiteral("filterRangeInput_minGregorian"));
        QQuickItem *jalali = findItem(host.item, QStringLiteral("filterRangeInput_minJalali"));
        QVERIFY(gregorian && jalali);
        QCOMPARE(jalali->property("text").toString(), QString());  // no stored value: empty
        host.tap(QStringLiteral("filterRangeInput_minGregorian"));
        for (const QChar digit : QStringLiteral("2000"))
            QTest::sendKeyEvent(QTest::Click, &host.view, Qt::Key_unknown, QString(digit), Qt::NoModifier);
        // The Gregorian 2000 becomes 1379, a difference of 621 years. The upper side was not
        // touched, so it is reported as the range's end, 1403.
        QCOMPARE(host.last(), (QStringList{"1379|1403", "۱۳۷۹ تا ۱۴۰۳"}));
        QCOMPARE(jalali->property("text").toString(), QStringLiteral("۱۳۷۹"));
        QCOMPARE(gregorian->property("text").toString(), QStringLiteral("2000"));
    }

    // Each input of a range is read by the field's label and its bound (a year's by its
    // calendar too), so a screen reader tells the lower from the upper: never the bare caption.
    void rangeInputsAreNamedByLabelAndBound_data()
    {
        QTest::addColumn<QString>("definition");
        // Completes the object name: "min" leads to filterRangeInput_min. The year format has two
        // inputs for each bound, so its names also carry the calendar.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        const QString price = QStringLiteral(R"({"type": "range", "label": "قیمت", "format_type": "price",
            "min": 0, "max": 50000000, "min_slider": 0, "max_slider": 50000000, "step": 1000000})");
        const QString year = QStringLiteral(R"({"type": "range", "label": "سال ساخت", "format_type": "year",
            "min": 1300, "max": 1403, "min_slider": 1300, "max_slider": 1403, "step": 1})");
        const QString number = QStringLiteral(R"({"type": "range", "label": "کارکرد", "format_type": "number",
            "min": 0, "max": 100, "min_slider": 0, "max_slider": 100, "step": 10})");
        QTest::newRow("price, lower") << price << "min" << "قیمت، حداقل";
        QTest::newRow("price, upper") << price << "max" << "قیمت، حداکثر";
        QTest::newRow("number, lower") << number << "min" << "کارکرد، حداقل";
        QTest::newRow("number, upper") << number << "max" << "کارکرد، حداکثر";
        QTest::newRow("year, lower, Jalali") << year << "minJalali" << "سال ساخت، حداقل، سال شمسی";
        QTest::newRow("year, lower, Gregorian") << year << "minGregorian" << "سال ساخت، حداقل، سال میلادی";
        QTest::newRow("year, upper, Jalali") << year << "maxJalali" << "سال ساخت، حداکثر، سال شمسی";
        QTest::newRow("year, upper, Gregorian") << year << "maxGregorian" << "سال ساخت، حداکثر، سال میلادی";
    }
    void rangeInputsAreNamedByLabelAndBound()
    {
        QFETCH(QString, definition);
        QFETCH(QString, input);
        // The local QString named definition hides the helper function, hence the leading ::.
        FieldHost host(QStringLiteral("FilterRangeField"), ::definition(definition.toUtf8().constData()), QString());
        QVERIFY(host.item);
        QAccessible::setActive(true);
        // The guard switches accessibility off again on every way out, a failed check included, so
        // the state doesn't reach later tests.
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QQuickItem *field = findItem(host.item, QStringLiteral("filterRangeInput_") + input);
        QVERIFY(field);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        QVERIFY(accessible);
        // QTEST compares with the "name" column of the current data row.
        QTEST(accessible->text(QAccessible::Name), "name");
    }

    // The definition lacks max_slider, step and format_type. The field then shows a plain text
    // input, with the stored 12 left as it is, in Latin digits.
    void rangeWithoutBoundsIsText()
    {
        FieldHost host(QStringLiteral("FilterRangeField"),
                       definition(R"({"type": "range", "min": 0, "max": 100, "min_slider": 0})"),
                       QStringLiteral("12"));
        QVERIFY(host.item);
        QQuickItem *input = findItem(host.item, QStringLiteral("filterTextInput"));
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), QStringLiteral("12"));
        QCOMPARE(host.spy->count(), 0);
    }

    void locationTaps()
    {
        // Place 10 is a province holding 13 and 11, while 21 lies directly under the root, 1, and
        // has no children.
        const QVariantList places{
            place(10, 1, QStringLiteral("تهران"), true),
            place(13, 10, QStringLiteral("ری"), false),
            place(11, 10, QStringLiteral("شهر تهران"), false),
            place(21, 1, QStringLiteral("کرج"), false),
        };
        // A plain map is enough as controller, since QML reads its keys like properties.
        const QVariantMap controller{{QStringLiteral("locationsFlat"), places},
                                     {QStringLiteral("locationsFlatRootId"), 1},
                                     {QStringLiteral("locationsFlatRootName"), QStringLiteral("همه ایران")}};
        FieldHost host(QStringLiteral("FilterLocationField"),
                       definition(R"({"type": "location", "input_type": "checkbox"})"),
                       QStringLiteral("[21]"), {{QStringLiteral("controller"), controller}});
        QVERIFY(host.item);
        QCOMPARE(host.spy->count(), 0);
        QCOMPARE(findItem(host.item, QStringLiteral("filterLocationCheck_21"))->property("checked").toBool(), true);
        host.tap(QStringLiteral("filterLocationRow_allIran"));
        // Choosing the whole country reports the root's id and name, and the stored 21 drops out.
        QCOMPARE(host.last(), (QStringList{"[1]", "همه ایران"}));
        host.tap(QStringLiteral("filterLocationRow_10"));  // opens the province
        // Opening a province is navigation, not a choice, so the count stays at the one earlier
        // report.
        QCOMPARE(host.spy->count(), 1);
        host.tap(QStringLiteral("filterLocationRow_13"));
        // A place inside the country replaces the whole-country choice, so 1 is gone from the
        // value.
        QCOMPARE(host.last(), (QStringList{"[13]", "ری"}));
        host.tap(QStringLiteral("filterLocationRow_selectAll"));
        // The value has the ids in ascending order although 13 was chosen first, and leaves out
        // the province's own id, 10. The label names one place and counts the rest.
        QCOMPARE(host.last(), (QStringList{"[11,13]", "ری و 1 مورد دیگر"}));
    }

    // The input type " Radio " must work despite its spaces and capital letter. The stored value
    // is a bare id, not a bracketed list, and the root's id and name are null, yet the places
    // still have to appear.
    void locationSingleRadio()
    {
        const QVariantMap controller{
            {QStringLiteral("locationsFlat"), QVariantList{place(21, 1, QStringLiteral("کرج"), false),
                                                           place(22, 1, QStringLiteral("قم"), false)}},
            {QStringLiteral("locationsFlatRootId"), QVariant::fromValue(nullptr)},
            {QStringLiteral("locationsFlatRootName"), QVariant::fromValue(nullptr)}};
        FieldHost host(QStringLiteral("FilterLocationField"),
                       definition(R"({"type": "location", "input_type": " Radio "})"), QStringLiteral("21"),
                       {{QStringLiteral("controller"), controller}});
        QVERIFY(host.item);
        // A radio button that is on stays on.
        host.tap(QStringLiteral("filterLocationRadio_21"));
        QCOMPARE(host.spy->count(), 0);
        host.tap(QStringLiteral("filterLocationRadio_22"));
        // A single choice is reported as the bare id, in the same form as the stored value.
        QCOMPARE(host.last(), (QStringList{"22", "قم"}));
        // Its row clears the choice.
        host.tap(QStringLiteral("filterLocationRow_22"));
        QCOMPARE(host.last(), (QStringList{"", ""}));
    }
};

// Supplies main with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestFilterFieldViews)
#include "tst_filter_field_views.moc"
