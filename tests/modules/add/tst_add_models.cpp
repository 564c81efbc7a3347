// The posting form records: how each reads the service's answer (tolerant scalars, strict
// structure) and the key order they write back.
#include "modules/add/models/add_form_model.h"
#include "modules/add/models/tmp_file_model.h"

#include <QTest>

using namespace velmora;
using namespace velmora::add;
using nlohmann::ordered_json;

namespace {

// Malformed text throws nlohmann's own parse error, which readFailure does not catch, so a typo in
// a row's JSON ends the test instead of passing as a "type error". The ordered variant keeps keys
// as they were inserted, which the dump comparisons below depend on.
ordered_json parse(const QString &text)
{
    return ordered_json::parse(text.toStdString());
}

// "none" for an invalid number, else its kind and value ("int 3", "real 2.5").
QString describe(const AddNumber &number)
{
    if (!number.isValid())
        return QStringLiteral("none");
    // The held type has to be asked for, since QString::number(4.0) gives "4", the same text as
    // the integer 4. The "real" prefix alone tells the two apart in a failed comparison.
    if (number.typeId() == QMetaType::Double)
        return QStringLiteral("real ") + QString::number(number.toDouble());
    return QStringLiteral("int ") + QString::number(number.toLongLong());
}

// Runs one read and turns its outcome into text, so that a data row can state success or failure
// in a plain column. An ApiException of another kind yields its own text, which then shows up in
// the failed comparison; exceptions of other types pass through.
QString readFailure(const std::function<void()> &read)
{
    try {
        read();
    } catch (const ApiException &error) {
        return error.kind() == ApiException::Kind::Type ? QStringLiteral("type error")
                                                        : error.toString();
    }
    return QStringLiteral("ok");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" fills that
// test's table first. Renaming one of a pair without the other leaves the test without its rows,
// and QFETCH then fails.
class TestAddModels : public QObject
{
    Q_OBJECT

private slots:
    void answerWithoutDataIsAnEmptyDefinition()
    {
        // With nothing but "succeed" given, each check below sees a default: 0 for numbers, empty
        // text, empty lists. "form" and "values" are optional and must be absent rather than
        // empty.
        const AddFormResponse response = AddFormResponse::fromJson(parse(R"({"succeed": true})"));
        QVERIFY(response.succeed);
        QCOMPARE(response.status, 0);
        QCOMPARE(response.message, QString());
        QCOMPARE(response.data.category.id, 0);
        QCOMPARE(response.data.category.name, QString());
        QCOMPARE(response.data.category.slug, QString());
        QCOMPARE(response.data.meta.language, QString());
        QVERIFY(!response.data.meta.needPayment);
        QVERIFY(!response.data.meta.form);
        QVERIFY(response.data.baseFields.isEmpty());
        QVERIFY(response.data.customFields.isEmpty());
        QVERIFY(response.data.pricingRules.isEmpty());
        QVERIFY(!response.data.values);
    }

    void envelopeScalars_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("succeed");
        // The rows write qint64(201) because Qt Test checks each value against the declared column
        // type, and a plain int literal would be refused.
        QTest::addColumn<qint64>("status");
        QTest::addColumn<QString>("message");
        // A flag counts when it is the JSON value true, so the text "true" reads as false, while a
        // number written as text is still accepted as a status.
        QTest::newRow("text true is not true") << R"({"succeed": "true", "status": "201"})" << false << qint64(201) << "";
        // A real status loses its fraction and is not rounded: 201.9 gives 201, not 202.
        QTest::newRow("1 is not true") << R"({"succeed": 1, "status": 201.9})" << false << qint64(201) << "";
        QTest::newRow("status not a number") << R"({"succeed": true, "status": "abc"})" << true << qint64(0) << "";
        // Text must hold a whole number, so "12.5" falls back to 0 and is not cut to 12 as the
        // JSON number 12.5 would be.
        QTest::newRow("fractional text") << R"({"status": "12.5"})" << false << qint64(0) << "";
        QTest::newRow("blanks around") << R"({"status": " 42 ", "message": 7})" << false << qint64(42) << "7";
        QTest::newRow("null message") << R"({"status": null, "message": null})" << false << qint64(0) << "";
    }
    void envelopeScalars()
    {
        QFETCH(QString, json);
        const AddFormResponse response = AddFormResponse::fromJson(parse(json));
        QTEST(response.succeed, "succeed");
        QTEST(response.status, "status");
        QTEST(response.message, "message");
    }

    // Each row is the value placed under "data". A container of the wrong kind is a type error,
    // null counts as absent, and "values" is laxer: as a list it is ignored, though a wrong
    // "files" inside it still fails.
    void structure_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("baseFields");
        // Four items go in and one comes out: the text, the number and the null are dropped
        // without failing the read.
        QTest::newRow("only object items kept") << R"({"base_fields": [{"name": "a"}, "x", 5, null]})" << "ok" << 1;
        QTest::newRow("object instead of list") << R"({"base_fields": {}})" << "type error" << 0;
        QTest::newRow("custom fields text") << R"({"custom_fields": "x"})" << "type error" << 0;
        QTest::newRow("pricing rules object") << R"({"pricing_rules": {"id": 1}})" << "type error" << 0;
        QTest::newRow("category list") << R"({"category": []})" << "type error" << 0;
        QTest::newRow("meta text") << R"({"meta": "x"})" << "type error" << 0;
        QTest::newRow("options object") << R"({"custom_fields": [{"options": {}}]})" << "type error" << 0;
        QTest::newRow("null lists are empty") << R"({"base_fields": null, "category": null})" << "ok" << 0;
        QTest::newRow("values list ignored") << R"({"values": []})" << "ok" << 0;
        QTest::newRow("values files object") << R"({"values": {"files": {}}})" << "type error" << 0;
        // The same key is strict one level up: "pricing_rules" directly under "data" must be a
        // list, while inside "values" a wrong kind is passed over.
        QTest::newRow("values pricing rules text ignored") << R"({"values": {"pricing_rules": "x"}})" << "ok" << 0;
    }
    void structure()
    {
        QFETCH(QString, data);
        QFETCH(QString, outcome);
        // Stays 0 when the read throws, because the assignment in the lambda is never reached;
        // that is why the "type error" rows expect 0 base fields.
        int count = 0;
        const QString result = readFailure([&] {
            ordered_json answer = ordered_json::object();
            answer["data"] = parse(data);
            count = int(AddFormResponse::fromJson(answer).data.baseFields.size());
        });
        QCOMPARE(result, outcome);
        QTEST(count, "baseFields");
    }

    void dataMustBeAnObject()
    {
        // Leaving "data" out is accepted, as the first test shows, but a "data" that is present as
        // a list is refused.
        QCOMPARE(readFailure([] { AddFormResponse::fromJson(parse(R"({"data": [1]})")); }),
                 QStringLiteral("type error"));
    }

    void maxLength_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << R"("120")" << "120";
        QTest::newRow("null") << "null" << "none";
        // Unreadable text becomes a limit of 0, not "none" as for the optional numbers further
        // down; null and a missing key are what leave the limit unset.
        QTest::newRow("letters") << R"("abc")" << "0";
        QTest::newRow("real") << "80.9" << "80";
        QTest::newRow("missing") << "" << "none";
    }
    void maxLength()
    {
        QFETCH(QString, value);
        // An empty column stands for a missing key. Other values are pasted in as raw JSON, so
        // text rows must bring their own quotes.
        const QString json = value.isEmpty() ? QStringLiteral("{}")
                                             : QStringLiteral(R"({"max_length": %1})").arg(value);
        const BaseFieldDefinition field = BaseFieldDefinition::fromJson(parse(json));
        QTEST(field.maxLength ? QString::number(*field.maxLength) : QStringLiteral("none"),
              "expected");
    }

    // Here unreadable input means no number at all, while 0 is a real value and must not be
    // mistaken for "none". Text keeps its kind: "2.5" becomes a real and " 3 " an integer once its
    // blanks are gone. A boolean is not taken as 1.
    void optionalNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty text") << R"("")" << "none";
        QTest::newRow("letters") << R"("abc")" << "none";
        QTest::newRow("real text") << R"("2.5")" << "real 2.5";
        QTest::newRow("whole text") << R"(" 3 ")" << "int 3";
        QTest::newRow("zero") << "0" << "int 0";
        QTest::newRow("real stays real") << "4.0" << "real 4";
        QTest::newRow("null") << "null" << "none";
        QTest::newRow("flag") << "true" << "none";
    }
    void optionalNumbers()
    {
        QFETCH(QString, value);
        // A single arg() call replaces both %1 markers, so min and step are read from the same
        // value. "max" is left out on purpose and must stay "none" in each row.
        const CustomFieldDefinition field = CustomFieldDefinition::fromJson(
            parse(QStringLiteral(R"({"min": %1, "step": %1})").arg(value)));
        QTEST(describe(field.min), "expected");
        QTEST(describe(field.step), "expected");
        QCOMPARE(describe(field.max), QStringLiteral("none"));
    }

    void optionValue_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("text number") << R"({"value": "3", "label": "x"})" << qint64(3) << "x";
        QTest::newRow("letters") << R"({"value": "a"})" << qint64(0) << "";
        // Both conversions at once: 2.7 is cut to 2, and the numeric label 5 becomes the text "5".
        QTest::newRow("real") << R"({"value": 2.7, "label": 5})" << qint64(2) << "5";
    }
    void optionValue()
    {
        QFETCH(QString, json);
        const FieldOption option = FieldOption::fromJson(parse(json));
        QTEST(option.value, "value");
        QTEST(option.label, "label");
    }

    void pricingRule()
    {
        const PricingRule rule = PricingRule::fromJson(
            parse(R"({"id": "4", "type": "  ladder ", "discount_percent": "25", "final_price": 60000.5,
                      "form": "edit", "required": "true", "inherent": true})"));
        QCOMPARE(rule.id, 4);
        QCOMPARE(rule.type, QStringLiteral("ladder"));
        // "price" is missing from the input, yet it reads as the integer 0, unlike a custom
        // field's min or max, which would be "none".
        QCOMPARE(describe(rule.price), QStringLiteral("int 0"));
        QCOMPARE(describe(rule.discountPercent), QStringLiteral("int 25"));
        QCOMPARE(describe(rule.finalPrice), QStringLiteral("real 60000.5"));
        QCOMPARE(rule.form, QStringLiteral("edit"));
        // "required" came as the text "true" and so is false, while "inherent" came as a JSON
        // true.
        QVERIFY(!rule.required);
        QVERIFY(rule.inherent);
        QVERIFY(!rule.description);
    }

    // Looser than the "succeed" flag: besides true, a number whose whole part is 1 counts, also as
    // text, so 1.7 is paid and 2 is not. Words such as "true" or "yes" are not accepted.
    void paid_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("paid");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.7") << "1.7" << true;
        QTest::newRow("text 1") << R"("1")" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("text true") << R"("true")" << false;
        QTest::newRow("yes") << R"("yes")" << false;
        QTest::newRow("missing") << "" << false;
        QTest::newRow("false") << "false" << false;
    }
    void paid()
    {
        QFETCH(QString, value);
        const QString json = value.isEmpty() ? QStringLiteral(R"({"id": 1})")
                                             : QStringLiteral(R"({"id": 1, "paid": %1})").arg(value);
        QTEST(PricingRuleValue::fromJson(parse(json)).paid, "paid");
    }

    void storedValuesAreLenient()
    {
        const AddFormData data = AddFormData::fromJson(parse(
            R"({"values": {"ad_id": "12", "base_fields": [1, 2], "custom_fields": {"a": [1], "b": null},
                           "pricing_rules": [{"id": 3, "paid": 1}, "x"],
                           "files": [{"id": 9}, 4]}})"));
        QVERIFY(data.values);
        QCOMPARE(data.values->adId, 12);
        // The list [1, 2] is replaced by an empty object, so later lookups by field name still
        // have an object to work on.
        QVERIFY(data.values->baseFields == ordered_json::object());
        // Custom values are kept exactly as received, the null for "b" included; nothing is
        // converted or dropped.
        QCOMPARE(data.values->customFields.dump(), std::string(R"({"a":[1],"b":null})"));
        QCOMPARE(data.values->pricingRules.size(), 1);
        QVERIFY(data.values->pricingRules.first().paid);
        QCOMPARE(data.values->files.size(), 1);
        // The stored file names no source, and "file" is filled in for it.
        QCOMPARE(data.values->files.first().source, QStringLiteral("file"));
        QCOMPARE(data.values->files.first().id, 9);
    }

    // Stricter than the form records: the id is required, and numbers must be JSON numbers, so the
    // text "12" fails where an option's "3" is accepted. Whole reals pass and are written as
    // integers, 1024.0 as 1024. Missing name and url become null, the other texts empty.
    void tmpFile_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("outcome");  // "type error" or the record as JSON
        QTest::newRow("only id") << R"({"id": 12})"
                                 << R"({"id":12,"name":null,"disk":"","path":"","mime_type":"","size":0,"url":null})";
        QTest::newRow("real size") << R"({"id": 12.0, "size": 1024.0, "name": "a.png", "url": "http://x"})"
                                   << R"({"id":12,"name":"a.png","disk":"","path":"","mime_type":"","size":1024,"url":"http://x"})";
        QTest::newRow("no id") << R"({"name": "a"})" << "type error";
        QTest::newRow("text id") << R"({"id": "12"})" << "type error";
        QTest::newRow("numeric name") << R"({"id": 1, "name": 5})" << "type error";
        QTest::newRow("text size") << R"({"id": 1, "size": "10"})" << "type error";
    }
    void tmpFile()
    {
        QFETCH(QString, json);
        QString outcome;
        // Reading and writing both happen inside the guard; if the read throws, outcome stays
        // empty and the failure text is compared instead.
        const QString failure = readFailure(
            [&] { outcome = QString::fromStdString(TmpFileModel::fromJson(parse(json)).toJson().dump()); });
        QTEST(failure == QLatin1String("ok") ? outcome : failure, "outcome");
    }

    // What the records write back: every field under its key, in the fixed order, none as null.
    void writesKeysInOrder()
    {
        // Keys are shuffled at each level on purpose, so that the expected order can come from
        // toJson alone and not from the order of the input.
        const ordered_json answer = parse(R"({
          "status": 200, "message": "ok", "succeed": true,
          "data": {
            "values": {"files": [{"main": true, "id": 3, "url": "u"}], "ad_id": 1, "pricing_rules": [{"paid": "1", "id": 2}]},
            "pricing_rules": [{"type": "t", "form": "both", "price": 10, "id": 1, "name": "n"}],
            "custom_fields": [{"options": [{"label": "l", "value": 1}], "min": "2.5", "field_name": "f", "id": 5}],
            "base_fields": [{"read_only": true, "name": "name", "max_length": 50}],
            "meta": {"form": "edit", "need_payment": true, "language": "fa"},
            "category": {"slug": "s", "name": "c", "id": 7}
          }})");
        const ordered_json written = AddFormResponse::fromJson(answer).toJson();
        // dump() without arguments writes no blanks, so the expected text has none between tokens.
        // It also pins the conversions: min "2.5" comes back as the number 2.5, paid "1" as true,
        // and fields absent from the input appear with their defaults.
        const std::string expected = R"({"succeed":true,"status":200,"message":"ok","data":{)"
            R"("category":{"id":7,"name":"c","slug":"s"},)"
            R"("meta":{"language":"fa","need_payment":true,"form":"edit"},)"
            R"("base_fields":[{"name":"name","label":"","type":"","input_type":"","required":false,"max_length":50,"placeholder":null,"hint":null,"read_only":true}],)"
            R"("custom_fields":[{"id":5,"field_name":"f","label":"","required":false,"type":"","format_type":"","input_type":"","min":2.5,"min_slider":null,"max_slider":null,"max":null,"step":null,"footnote":null,"options":[{"value":1,"label":"l"}]}],)"
            R"("pricing_rules":[{"id":1,"name":"n","col":null,"order":0,"description":null,"inherent":false,"required":false,"price":10,"discount_percent":0,"final_price":0,"form":"both","type":"t"}],)"
            R"("values":{"ad_id":1,"category_id":0,"location_id":0,"base_fields":{},"custom_fields":{},)"
            R"("pricing_rules":[{"id":2,"type":"","paid":true}],)"
            R"("files":[{"source":"file","id":3,"title":null,"url":"u","type":null,"main":true,"format":null}]}}})";
        QCOMPARE(written.dump(), expected);
        // Reading what was written gives the same records.
        QCOMPARE(AddFormResponse::fromJson(written), AddFormResponse::fromJson(answer));
    }

    void metaWithoutFormOmitsIt()
    {
        // The exception to writing nulls: an unset "form" loses its key altogether, whereas an
        // unset "placeholder" or "hint" is written as null.
        QCOMPARE(AddFormMeta::fromJson(parse(R"({"form": null})")).toJson().dump(),
                 std::string(R"({"language":"","need_payment":false})"));
    }
};

// The guiless main creates a QCoreApplication, enough for plain records and usable without a
// display.
QTEST_GUILESS_MAIN(TestAddModels)
#include "tst_add_models.moc"
