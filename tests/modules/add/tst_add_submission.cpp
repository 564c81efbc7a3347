// The request body's "base_fields" and the texts a failed submission shows.
#include "modules/add/controllers/add_submission.h"

#include "core/services/api_service.h"

#include <QTest>

using namespace velmora;
using namespace velmora::add;
using nlohmann::ordered_json;

namespace {

// Parses into ordered_json, which keeps the keys in written order; the string comparisons below
// rely on it. Text that is not valid JSON throws.
ordered_json parse(const QString &text)
{
    return ordered_json::parse(text.toStdString());
}

}  // namespace

// Checks three pure functions that need neither service nor event loop: buildBaseFields() turns
// the form's values into the request fields, parsePayloadInt() reads amounts, and
// submitFailureMessage() picks the text for the user. JSON inputs are written as text in the data
// rows and parsed in the test.
class TestAddSubmission : public QObject
{
    Q_OBJECT

private slots:
    // Expected strings also fix the key order: keys from the form keep their place even when their
    // value is rewritten, and missing ones are appended with defaults.
    void baseFields_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("rent");
        QTest::addColumn<QString>("expected");

        // The name is trimmed and the currency word dropped from the price. A sale also loses the
        // "rent" object that was among the values.
        QTest::newRow("sale price with currency word")
            << R"({"name": " پژو ", "description": "d", "price": "950 تومان", "rent": {"price": 1}})" << false
            << R"({"name":"پژو","description":"d","price":950,"shop_name":null,"type":"sale","discount_percent":0,"negotiated":0})";
        // The fraction is cut off, not rounded, and the point is not skipped like a separator:
        // "1250000.00" gives 1250000, not 125000000.
        QTest::newRow("stored decimals")
            << R"({"price": "1250000.00", "discount_percent": "12.5"})" << false
            << R"({"price":1250000,"discount_percent":12,"name":"","description":"","shop_name":null,"type":"sale","negotiated":0})";
        // Grouping commas are removed, and the amount is beyond the 32-bit range, so a narrower
        // integer type would break this row.
        QTest::newRow("grouped amount")
            << R"({"price": "7,500,000,000"})" << false
            << R"({"price":7500000000,"name":"","description":"","shop_name":null,"type":"sale","discount_percent":0,"negotiated":0})";
        // For a rent the flat "ads[rent][...]" keys are gathered into one "rent" object. The
        // top-level price takes the rent price, 5000000 instead of 100, and a missing deposit
        // stays null.
        QTest::newRow("rent without deposit")
            << R"({"price": "100", "ads[rent][price]": "5000000", "ads[rent][mortage]": null})" << true
            << R"({"price":5000000,"name":"","description":"","shop_name":null,"type":"rent","discount_percent":0,"negotiated":0,"rent":{"price":5000000,"mortage":null}})";
        // Negotiation clears just the top-level price; the amounts inside "rent" are still sent.
        QTest::newRow("negotiated rent")
            << R"({"negotiated": true, "ads[rent][price]": 10, "ads[rent][mortage]": "20"})" << true
            << R"({"negotiated":1,"name":"","description":"","shop_name":null,"type":"rent","discount_percent":0,"price":null,"rent":{"price":10,"mortage":20}})";
        // A blank shop name becomes null, whereas a blank area name in the next row is left
        // untouched. Keys without a rule, like "other", pass through.
        QTest::newRow("shop and area")
            << R"({"shop_name": "  ", "area_name": "  x ", "other": [1]})" << false
            << R"({"shop_name":null,"area_name":"x","other":[1],"name":"","description":"","type":"sale","discount_percent":0,"negotiated":0,"price":null})";
        QTest::newRow("blank area stays as entered")
            << R"({"area_name": "  "})" << false
            << R"({"area_name":"  ","name":"","description":"","shop_name":null,"type":"sale","discount_percent":0,"negotiated":0,"price":null})";
        // Only ASCII digits count. An unreadable discount falls back to 0, an unreadable price to
        // null.
        QTest::newRow("persian digits are no number")
            << R"({"discount_percent": "۲۰", "price": "۱۰۰"})" << false
            << R"({"discount_percent":0,"price":null,"name":"","description":"","shop_name":null,"type":"sale","negotiated":0})";
        QTest::newRow("numbers as stored")
            << R"({"price": 58000000, "discount_percent": 10.9, "name": 5})" << false
            << R"({"price":58000000,"discount_percent":10,"name":"5","description":"","shop_name":null,"type":"sale","negotiated":0})";
        // A minus after the first digit makes the whole text invalid; it yields neither 12 nor
        // 123.
        QTest::newRow("minus inside digits")
            << R"({"price": "12-3"})" << false
            << R"({"price":null,"name":"","description":"","shop_name":null,"type":"sale","discount_percent":0,"negotiated":0})";
    }
    void baseFields()
    {
        QFETCH(QString, values);
        QFETCH(bool, rent);
        QTEST(QString::fromStdString(buildBaseFields(parse(values), rent).dump()), "expected");
    }

    void negotiated_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("sent");
        // The entries are JSON texts, so "1" in inner quotes is a string and the bare 1 a number.
        // Strings are trimmed and compared without regard to case.
        for (const char *yes : {R"("1")", "true", R"("yes")", R"("y")", "1", R"(" ON ")", R"("True")"})
            QTest::newRow(yes) << QString::fromLatin1(yes) << 1;
        // The number 1.0 counts as no, because it parses as a real and not as the integer 1.
        for (const char *no : {R"("no")", "0", "0.5", "1.0", "null", R"("")", "[1]"})
            QTest::newRow(no) << QString::fromLatin1(no) << 0;
    }
    void negotiated()
    {
        QFETCH(QString, value);
        QFETCH(int, sent);
        const ordered_json fields =
            buildBaseFields(parse(QStringLiteral(R"({"negotiated": %1, "price": "500"})").arg(value)), false);
        QCOMPARE(fields.at("negotiated").get<int>(), sent);
        // The price of 500 must be null exactly when the flag is sent as 1.
        QCOMPARE(fields.at("price").is_null(), sent == 1);
    }

    // Reals are cut toward zero, so -7.9 gives -7 and not -8. Text is cut at the decimal point
    // first, which leaves ".5" with no digits and therefore no value. A flag is not read as 1.
    void payloadInt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("real") << "-7.9" << "-7";
        QTest::newRow("text with words") << R"("  950 تومان ")" << "950";
        QTest::newRow("decimal point cuts") << R"("1250000.00")" << "1250000";
        QTest::newRow("only fraction") << R"(".5")" << "none";
        QTest::newRow("negative text") << R"("-40")" << "-40";
        QTest::newRow("blank") << R"("  ")" << "none";
        QTest::newRow("no digits") << R"("abc")" << "none";
        QTest::newRow("flag") << "true" << "none";
        QTest::newRow("list") << "[1]" << "none";
        QTest::newRow("null") << "null" << "none";
    }
    void payloadInt()
    {
        QFETCH(QString, value);
        // "none" stands for the empty optional and so stays distinct from a real 0.
        const auto number = parsePayloadInt(parse(value));
        QTEST(number ? QString::number(*number) : QStringLiteral("none"), "expected");
    }

    // The edit flag selects between the create and edit wording of the fallback texts; a message
    // found in the answer is shown as it is in both cases.
    void failureMessage_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("expected");

        const QString create = QStringLiteral("ثبت آگهی با خطا مواجه شد.");
        const QString edit = QStringLiteral("ویرایش آگهی با خطا مواجه شد.");
        const QString token = QStringLiteral("توکن نامعتبر یا کاربر یافت نشد.");

        QTest::newRow("service message")
            << "Exception: API Error: 422 - {succeed: false, status: 422, message: عنوان آگهی الزامی است.}"
            << false << "عنوان آگهی الزامی است.";
        // In the unquoted form a comma inside the message looks like the one before the next key,
        // so the text ends at the first comma. Real JSON, as in "json object message", keeps "a,
        // b" whole.
        QTest::newRow("message cut at comma")
            << "Exception: API Error: 422 - {message: price is invalid, try again, status: 422}"
            << true << "price is invalid";
        QTest::newRow("message last in object")
            << "Exception: API Error: 500 - {succeed: false, message:   down for maintenance  }"
            << false << "down for maintenance";
        // An object that parses but has no message gets the "unknown error" text, which differs
        // from the general fallback.
        QTest::newRow("json object without message")
            << R"(Exception: something failed {"code": 7})" << false
            << "ثبت آگهی با خطای ناشناخته مواجه شد.";
        QTest::newRow("json object without message, edit")
            << R"(Exception: failed {"code": 7})" << true
            << "ویرایش آگهی با خطای ناشناخته مواجه شد.";
        QTest::newRow("json object message")
            << R"(Exception: failed {"message": "a, b"})" << false << "a, b";
        // With a list ahead of the object, the message inside the object is not used.
        QTest::newRow("list before object gives nothing")
            << "Exception: API Error: 500 - [1, 2] {message: x}" << false << create;
        QTest::newRow("invalid token as plain text")
            << "Exception: API Error: 401 - توکن نامعتبر" << false << token;
        // The object cannot be read, so the token phrase in the surrounding text decides, with the
        // same wording for create and edit.
        QTest::newRow("invalid token with unreadable object")
            << "Exception: API Error: 401 - توکن نامعتبر {oops}" << true << token;
        QTest::newRow("invalid token answer keeps its message")
            << "Exception: API Error: 401 - {succeed: false, status: 401, message: توکن نامعتبر}"
            << false << "توکن نامعتبر";
        // The input is built with ApiException itself, so the row follows the real toString()
        // format for transport errors.
        QTest::newRow("transport failure")
            << ApiException(QStringLiteral("Connection refused"), ApiException::Kind::Transport).toString()
            << false << create;
        QTest::newRow("transport failure, edit")
            << ApiException(QStringLiteral("Connection refused"), ApiException::Kind::Transport).toString()
            << true << edit;
        // The repository's own text is not shown to the user; it gives the general create text.
        QTest::newRow("repository's own text")
            << "Exception: پاسخ نامعتبر از سرور در ثبت آگهی" << false << create;
        QTest::newRow("non-json success")
            << "Exception: API Success but non-JSON body (len=5)." << true << edit;
    }
    void failureMessage()
    {
        QFETCH(QString, failure);
        QFETCH(bool, edit);
        QTEST(submitFailureMessage(failure, edit), "expected");
    }
};

QTEST_GUILESS_MAIN(TestAddSubmission)
#include "tst_add_submission.moc"
