/*
 * Checks how JSON answers about signing in become records, and how those records are written back
 * as JSON. Most tests feed small JSON texts to a fromJson reader and compare single fields or the
 * exact text that toJson gives. The envelope reads its own fields first and hands "data" to a
 * reader passed in by the caller, so an error in a nested user passes up through every layer.
 * Reading is lenient for numbers, flags and messages, which fall back to a default or a text form,
 * but strict for the user's text fields, which raise an ApiException. No network or event loop is
 * involved.
 */
#include "core/auth/auth_records.h"
#include "core/services/api_envelope.h"

#include <QTest>

using namespace velmora;
using nlohmann::ordered_json;

namespace {

// `value` is JSON text, or empty for "key absent".
ordered_json objectWith(const char *key, const QString &value)
{
    // Starting from object() matters: a default-made JSON value is null, so the "key absent" case
    // would hand the readers null instead of {}. Because empty means absent, an empty JSON text
    // has to be passed as two quote characters.
    ordered_json json = ordered_json::object();
    if (!value.isEmpty())
        json[key] = ordered_json::parse(value.toStdString());
    return json;
}

QStringList keysOf(const ordered_json &json)
{
    QStringList keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// The envelope reader takes the data reader as an argument, so the OTP type stands in wherever a
// test looks only at the envelope's own fields.
ApiEnvelope<OtpSendData> readOtp(const ordered_json &json)
{
    return ApiEnvelope<OtpSendData>::fromJson(json, &OtpSendData::fromJson);
}

}  // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data: the latter fills a
// table, and the former runs once for each row, reading its columns with QFETCH by name.
class TestAuthRecords : public QObject
{
    Q_OBJECT

private slots:
    // Integer rule on the envelope's "code" (default 0) and the user's "cooldown_days" (14).
    void integerRule_data()
    {
        // One JSON text serves two fields with different defaults. A row that expects 0 and 14
        // therefore shows that the value was turned down, while equal numbers show that it was
        // really read.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cooldownDays");
        QTest::newRow("integer") << QString::fromUtf8("2005") << 2005 << 2005;
        QTest::newRow("numeric text") << QString::fromUtf8("\"2005\"") << 2005 << 2005;
        // Blanks around the number are dropped and a sign is accepted, so the text " -12 " gives
        // -12 in both fields.
        QTest::newRow("text with blanks and sign") << QString::fromUtf8("\" -12 \"") << -12 << -12;
        QTest::newRow("plus sign") << QString::fromUtf8("\"+7\"") << 7 << 7;
        // The JSON parser stores 2005.0 as a floating-point number, and that kind is refused even
        // when the fraction is zero. The fields keep 0 and 14 instead of becoming 2005.
        QTest::newRow("whole fraction") << QString::fromUtf8("2005.0") << 0 << 14;
        QTest::newRow("exponent text") << QString::fromUtf8("\"1e3\"") << 0 << 14;
        QTest::newRow("not a number") << QString::fromUtf8("\"abc\"") << 0 << 14;
        QTest::newRow("boolean") << QString::fromUtf8("true") << 0 << 14;
        QTest::newRow("object") << QString::fromUtf8("{\"a\":1}") << 0 << 14;
        QTest::newRow("null") << QString::fromUtf8("null") << 0 << 14;
        // The empty text makes objectWith leave the key out, so this row covers a missing key,
        // while the row before covers a key that is present but null. Both end in the default.
        QTest::newRow("absent") << QString::fromUtf8("") << 0 << 14;
    }
    void integerRule()
    {
        QFETCH(QString, value);
        QFETCH(int, code);
        QFETCH(int, cooldownDays);
        // The same text goes through the envelope reader and the user reader, so the two cannot
        // drift apart in what they accept as an integer.
        QCOMPARE(readOtp(objectWith("code", value)).code, code);
        QCOMPARE(UserModel::fromJson(objectWith("cooldown_days", value)).cooldownDays, cooldownDays);
    }

    // Boolean rule on "succeed" and "email_verified"; "can_change_username" differs only
    // when the key is absent.
    void booleanRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("canChangeUsername");
        QTest::newRow("true") << QString::fromUtf8("true") << true << true;
        QTest::newRow("false") << QString::fromUtf8("false") << false << false;
        QTest::newRow("text true") << QString::fromUtf8("\"true\"") << false << false;
        QTest::newRow("number 1") << QString::fromUtf8("1") << false << false;
        QTest::newRow("null") << QString::fromUtf8("null") << false << false;
        // A missing "can_change_username" gives true, but a null one gives false as in the row
        // above. The default depends on the key being absent, not on the value being unusable.
        QTest::newRow("absent") << QString::fromUtf8("") << false << true;
    }
    void booleanRule()
    {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        QFETCH(bool, canChangeUsername);
        QCOMPARE(readOtp(objectWith("succeed", value)).succeed, expected);
        QCOMPARE(UserModel::fromJson(objectWith("email_verified", value)).emailVerified, expected);
        QCOMPARE(UserModel::fromJson(objectWith("can_change_username", value)).canChangeUsername,
                 canChangeUsername);
    }

    void strictTextRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");  // "<none>" for absent
        // Null and absent both end as "no value", while an empty text stays a real, empty value.
        // Merging the two would change what is written back: "" would turn into null.
        QTest::newRow("text") << QString::fromUtf8("\"سارا\"") << false << QStringLiteral("سارا");
        QTest::newRow("empty text") << QString::fromUtf8("\"\"") << false << QString("");
        QTest::newRow("null") << QString::fromUtf8("null") << false << QString::fromUtf8("<none>");
        QTest::newRow("absent") << QString::fromUtf8("") << false << QString::fromUtf8("<none>");
        // From here on the value is present but is not text. It is neither converted nor dropped:
        // the number 5 does not become "5", and false is not taken for a missing name.
        QTest::newRow("number") << QString::fromUtf8("5") << true << QString();
        QTest::newRow("boolean") << QString::fromUtf8("false") << true << QString();
        QTest::newRow("list") << QString::fromUtf8("[\"a\"]") << true << QString();
        QTest::newRow("object") << QString::fromUtf8("{}") << true << QString();
    }
    void strictTextRule()
    {
        QFETCH(QString, value);
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        // Each of these keys must follow the same rule, so they share one loop. A failed check
        // leaves the whole function, so the first key that breaks the rule hides the later ones in
        // that row.
        for (const char *key : {"name", "first_name", "last_name", "username", "email", "mobile",
                                "avatar", "thumbnail"}) {
            const ordered_json json = objectWith(key, value);
            if (fails) {
                // A plain try block is used because the caught error is examined further: it must
                // be of kind Type and its text must start with "Exception: ". QFAIL returns from
                // the test at once, so reaching it means nothing was thrown.
                try {
                    UserModel::fromJson(json);
                    QFAIL(qPrintable(QStringLiteral("no error for ") + QLatin1String(key)));
                } catch (const ApiException &error) {
                    QCOMPARE(error.kind(), ApiException::Kind::Type);
                    QVERIFY(error.toString().startsWith(QStringLiteral("Exception: ")));
                }
                // Nothing was read, so there is no record to write, and the row's expected text is
                // only a filler.
                continue;
            }
            // Reading the field back through toJson avoids naming a member for each key, and also
            // proves that it is written under the key it was read from. Since written is const,
            // looking up a missing key is not allowed, so toJson has to write null for a field
            // without a value.
            const ordered_json written = UserModel::fromJson(json).toJson();
            if (expected == QLatin1String("<none>"))
                QVERIFY(written[key].is_null());
            else
                QCOMPARE(QString::fromStdString(written[key].get<std::string>()), expected);
        }
    }

    // A user field of the wrong kind fails the whole answer through the data reader.
    void wrongUserFieldFailsTheEnvelope()
    {
        // The envelope's own fields and the token are valid here; only the user's name, 42, is of
        // the wrong kind. The error must come out of the envelope reader rather than leave an
        // envelope with empty data.
        const ordered_json answer = ordered_json::parse(
            R"({"succeed":true,"code":2005,"data":{"api_token":"t","user":{"id":1,"name":42}}})");
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 ApiEnvelope<AuthTokenData>::fromJson(answer, &AuthTokenData::fromJson));
    }

    void envelopeData_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("readerCalled");
        // Only an object reaches the reader. The list row holds a fitting object inside it, yet is
        // not unwrapped, and none of the other kinds is an error.
        QTest::newRow("object") << QString::fromUtf8("{\"value\":\"9121234567\"}") << true;
        QTest::newRow("list") << QString::fromUtf8("[{\"value\":\"x\"}]") << false;
        QTest::newRow("text") << QString::fromUtf8("\"x\"") << false;
        QTest::newRow("null") << QString::fromUtf8("null") << false;
        QTest::newRow("absent") << QString::fromUtf8("") << false;
    }
    void envelopeData()
    {
        QFETCH(QString, data);
        QFETCH(bool, readerCalled);
        int calls = 0;
        // The lambda counts its calls and then does the real reading. This separates a reader that
        // was never called from one that ran and had its result dropped, which has_value() alone
        // could not show.
        const auto envelope = ApiEnvelope<OtpSendData>::fromJson(
            objectWith("data", data), [&calls](const ordered_json &json) {
                ++calls;
                return OtpSendData::fromJson(json);
            });
        QCOMPARE(calls, readerCalled ? 1 : 0);
        QCOMPARE(envelope.data.has_value(), readerCalled);
        if (readerCalled)
            QCOMPARE(envelope.data->value, QStringLiteral("9121234567"));
    }

    void envelopeMessageAndWriteBack_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        // The code "1000" arrives as text and leaves as the number 1000. "data" is not written
        // back, the keys come out in a fixed order whatever order they came in, and "is_auth"
        // stays out because the answer had none.
        QTest::newRow("without is_auth")
            << QString::fromUtf8(R"({"data":{},"message":"کد ارسال شد","code":"1000","status":200,"succeed":true})")
            << QStringLiteral("کد ارسال شد")
            << QStringLiteral(R"({"succeed":true,"status":200,"code":1000,"message":"کد ارسال شد"})");
        QTest::newRow("is_auth false")
            << QString::fromUtf8(R"({"succeed":false,"is_auth":false,"message":null})") << QString("")
            << QString::fromUtf8(R"({"succeed":false,"status":0,"code":0,"message":"","is_auth":false})");
        // Since "is_auth" is present, it is written back, though its text value reads as false.
        // The message keeps the number's fraction: 12.0 becomes "12.0", not "12".
        QTest::newRow("is_auth as text reads false, message as number")
            << QString::fromUtf8(R"({"is_auth":"true","message":12.0})") << QString::fromUtf8("12.0")
            << QString::fromUtf8(R"({"succeed":false,"status":0,"code":0,"message":"12.0","is_auth":false})");
        // A message that is an object is kept as readable text without quotes: the map gives
        // braces, the list inside it brackets.
        QTest::newRow("message object in map text form")
            << QString::fromUtf8(R"({"message":{"mobile":["required"]}})") << QString::fromUtf8("{mobile: [required]}")
            << QString::fromUtf8(R"({"succeed":false,"status":0,"code":0,"message":"{mobile: [required]}"})");
    }
    void envelopeMessageAndWriteBack()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, written);
        const auto envelope = readOtp(ordered_json::parse(answer.toStdString()));
        QCOMPARE(envelope.message, message);
        // Comparing the dumped text checks key order as well as values, which works because
        // ordered_json keeps the order of insertion.
        QCOMPARE(QString::fromStdString(envelope.toJson().dump()), written);
    }

    void userDefaultsAndWriteOrder()
    {
        // An empty object is enough to build a user; no key is required.
        const UserModel user = UserModel::fromJson(ordered_json::object());
        QCOMPARE(user.id, 0);
        QVERIFY(user.canChangeUsername);
        QCOMPARE(user.cooldownDays, 14);
        QCOMPARE(user.remainingDays, 0);
        QVERIFY(!user.emailVerified && !user.mobileVerified);
        QCOMPARE(QString::fromStdString(user.toJson().dump()),
                 QStringLiteral(R"({"id":0,"name":null,"first_name":null,"last_name":null,)"
                                R"("username":null,"can_change_username":true,"cooldown_days":14,)"
                                R"("remaining_days":0,"email":null,"mobile":null,"email_verified":false,)"
                                R"("mobile_verified":false,"avatar":null,"thumbnail":null})"));
    }

    void userRoundTrip()
    {
        // The id and the cooldown are given as text and "extra" is a key the record does not know.
        // The \/ in the links is only JSON's escaped slash, so it is parsed and dumped as a plain
        // one.
        const ordered_json full = ordered_json::parse(
            R"({"id":"101","name":"سارا احمدی","first_name":"سارا","last_name":"احمدی","username":"sara",)"
            R"("can_change_username":false,"cooldown_days":"30","remaining_days":9,"email":"s@x.ir",)"
            R"("mobile":"+989121234567","email_verified":true,"mobile_verified":true,)"
            R"("avatar":"https:\/\/x\/a.png","thumbnail":"https:\/\/x\/t.png","extra":1})");
        const UserModel user = UserModel::fromJson(full);
        QCOMPARE(user.id, 101);
        QCOMPARE(user.cooldownDays, 30);
        // The expected value starts as a copy of the input, so its key order is the one toJson
        // must produce. Assigning to keys that already exist keeps their places; only "extra"
        // goes, and "101" and "30" turn into numbers.
        ordered_json expected = full;
        expected.erase("extra");
        expected["id"] = 101;
        expected["cooldown_days"] = 30;
        QCOMPARE(QString::fromStdString(user.toJson().dump()), QString::fromStdString(expected.dump()));
    }

    void tokenAndOtpData_data()
    {
        QTest::addColumn<QString>("tokenJson");
        QTest::addColumn<QString>("tokenWritten");
        QTest::addColumn<QString>("otpJson");
        QTest::addColumn<QString>("otpWritten");
        QTest::newRow("empty objects") << QString::fromUtf8("{}") << QString::fromUtf8(R"({"api_token":""})")
                                       << QString::fromUtf8("{}") << QString::fromUtf8(R"({"type":"mobile","value":""})");
        // A number is accepted as text, so 12345 becomes "12345". A "user" that is a list is
        // ignored and not written at all, and a null "type" falls back to "mobile" just like a
        // missing one.
        QTest::newRow("values in text form, user only when an object")
            << QString::fromUtf8(R"({"user":[1],"api_token":12345})") << QString::fromUtf8(R"({"api_token":"12345"})")
            << QString::fromUtf8(R"({"value":9121234567,"type":null})") << QString::fromUtf8(R"({"type":"mobile","value":"9121234567"})");
        // A user holding only an id is written with all its keys, filled with the user record's
        // own defaults.
        QTest::newRow("with user")
            << QString::fromUtf8(R"({"api_token":"abc","user":{"id":3}})")
            << QString::fromUtf8(R"({"api_token":"abc","user":{"id":3,"name":null,"first_name":null,"last_name":null,"username":null,"can_change_username":true,"cooldown_days":14,"remaining_days":0,"email":null,"mobile":null,"email_verified":false,"mobile_verified":false,"avatar":null,"thumbnail":null}})")
            << QString::fromUtf8(R"({"type":"email","value":"a@b.ir"})") << QString::fromUtf8(R"({"type":"email","value":"a@b.ir"})");
    }
    void tokenAndOtpData()
    {
        QFETCH(QString, tokenJson);
        QFETCH(QString, tokenWritten);
        QFETCH(QString, otpJson);
        QFETCH(QString, otpWritten);
        QCOMPARE(QString::fromStdString(
                     AuthTokenData::fromJson(ordered_json::parse(tokenJson.toStdString())).toJson().dump()),
                 tokenWritten);
        QCOMPARE(QString::fromStdString(
                     OtpSendData::fromJson(ordered_json::parse(otpJson.toStdString())).toJson().dump()),
                 otpWritten);
    }
};

// The records need no application object, so none is created. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_APPLESS_MAIN(TestAuthRecords)
#include "tst_auth_records.moc"
