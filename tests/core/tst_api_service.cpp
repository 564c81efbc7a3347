/*
 * Runs ApiService against HTTP services on the local machine and checks what it sends, what its
 * callers get back and which connections it uses. Most tests script an answer for one method and
 * path on the fake service, start a call through waitForResult(), then compare the ApiResult and
 * the requests the service recorded. Helpers such as jsonTextForm(), jsonNestingWithin() and
 * boundedText() are also called directly, without a request. The service is made anew for each
 * test function and data row, so scripts and records do not mix. Results arrive through the event
 * loop, so a test has to keep that loop turning while it waits.
 */
#include "core/services/api_service.h"

#include "fake_service.h"
#include "support/channel_test_helpers.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;
using nlohmann::ordered_json;
using velmora::testing::waitUntil;

namespace {

// Runs `start` and waits for its callback; nullopt when none came within `ms`.
std::optional<ApiResult> waitForResult(const std::function<void(ApiCallback)> &start, int ms = velmora::testing::kWaitTimeoutMs)
{
    // Stays empty until the callback has run, which is how the loop below tells "no answer yet"
    // from a failure: a failed request also fills it, with an ApiResult that is not ok.
    std::optional<ApiResult> result;
    start([&result](const ApiResult &r) { result = r; });
    QElapsedTimer timer;
    timer.start();
    // The callback can come only while events are handled. Each pass handles what is pending for
    // at most 20 ms, then looks at the result and the clock again, so the loop ends soon after
    // either condition is met.
    while (!result && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result;
}

// Writes `bytes` to a file `name` in `dir`; its path, or empty when it could not be written.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    // The write is tried only after the file opened. A short write or the -1 of a failed one
    // differs from bytes.size() and gives the empty path; the callers check for that before they
    // upload.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
}

// The API base of a service that listened and is gone: a connection to it is refused.
// Empty when no service could listen.
QString refusedApiBase()
{
    // The local service gets a port, its address is copied into the return value, and then the
    // service is destroyed on return. The address is therefore well formed and local, so a call to
    // it passes the address check and fails at the connection.
    fake::FakeService gone;
    return gone.listen() ? gone.apiBase() : QString();
}

QString outcomeText(const ApiResult &result)
{
    // Gives both outcomes as one string, so a data row needs a single "expected" column: map text
    // such as "{id: 7}" for a success, text starting with "Exception: " for a failure.
    return result.ok() ? jsonTextForm(result.value()) : result.error().toString();
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and again for each row of its _data
// function, so one row's scripts, requests and connections to the service are not seen by the
// next.
class TestApiService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<fake::FakeService> m_service;
    // The context handed to most calls. It lives as long as the test object, so a callback is not
    // dropped for want of its context; the tests about a vanishing context make their own.
    QObject m_context;

    // Returns the client by value. In api().get(...) that client is destroyed at the end of the
    // statement, before the answer has come, so these tests also rely on a request outliving the
    // ApiService that started it.
    ApiService api(ApiTimeouts timeouts = {}) const
    {
        return ApiService(m_service->apiBase(), timeouts);
    }

private slots:
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        // When this check fails in init(), Qt Test does not run the test function, so no test
        // works with a service that has no port.
        QVERIFY(m_service->listen());
    }
    // Also runs when a failed check made the test return early, so the service goes away in that
    // case too.
    void cleanup() { m_service.reset(); }

    // ---- The answer rule, through a real HTTP exchange ---------------------------------

    // Technical failures show one Persian text per kind; what went wrong stays in detail().
    void answerRule_data()
    {
        // Each row below gives its values in the order of these columns. "expected" is compared
        // with outcomeText() for both outcomes, while "errorStatus" and "detail" are looked at for
        // failures only; rows that succeed fill them with 0 and an empty string.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("errorStatus");
        QTest::addColumn<QString>("detail");

        const QByteArray json = "application/json";
        const QByteArray html = "<html><body><h1>500 Internal Server Error</h1>\n<p>خطا</p></body></html>";
        // Four letters that take two bytes each in UTF-8. Read as ISO-8859-1 the same eight bytes
        // become eight characters, so the charset rows can tell which decoding was used.
        const QByteArray persian = QStringLiteral("سلام").toUtf8();
        // Taken from technicalText() and not written out, so the rows check which kind of text is
        // shown and need no change when its wording does.
        const QString unreadable = QStringLiteral("Exception: ")
            + ApiException::technicalText(ApiException::Kind::NonJson);
        const QString webPage = QStringLiteral("Exception: ")
            + ApiException::technicalText(ApiException::Kind::ErrorPage);

        // The keys keep the order of the answer and texts lose their quotes in this form; the
        // nested object is written by the same rule.
        QTest::newRow("2xx object") << 200 << json
            << QStringLiteral(R"({"succeed":true,"message":"ثبت شد","data":{"id":7}})").toUtf8()
            << true << QStringLiteral("{succeed: true, message: ثبت شد, data: {id: 7}}") << 0 << QString();
        // A success status is not enough: the body has to be a JSON object. Here there is no body
        // at all, so the call fails with the status 204 kept in the error.
        QTest::newRow("204 empty body") << 204 << json << QByteArray() << false
            << unreadable << 204 << QStringLiteral("API Success but non-JSON body (len=0).");
        // Valid JSON, but a list and not an object, so it is refused like a body that does not
        // parse. The detail gives its length, 2 for the two brackets.
        QTest::newRow("200 empty list") << 200 << json << QByteArray("[]") << false
            << unreadable << 200 << QStringLiteral("API Success but non-JSON body (len=2).");
        // The length counts the quotes as well: "ok" with them is 4.
        QTest::newRow("200 JSON text") << 200 << json << QByteArray("\"ok\"") << false
            << unreadable << 200 << QStringLiteral("API Success but non-JSON body (len=4).");
        // The three letters take six bytes in UTF-8, and len=3 shows that the text is measured
        // after decoding.
        QTest::newRow("200 not JSON, length in UTF-16 units") << 200 << QByteArray("text/plain; charset=utf-8")
            << QStringLiteral("خوب").toUtf8() << false
            << unreadable << 200 << QStringLiteral("API Success but non-JSON body (len=3).");
        // The separator is written even when nothing follows, so the message ends in "- " with its
        // blank; code that compares the text must not trim it.
        QTest::newRow("401 empty body ends in a blank") << 401 << json << QByteArray() << false
            << QStringLiteral("Exception: API Error: 401 - ") << 401 << QString();
        // The markup goes neither into the text nor into the detail, which says just "a web page"
        // after the status.
        QTest::newRow("500 HTML page is not shown") << 500 << QByteArray("text/html; charset=utf-8")
            << html << false << webPage << 500 << QStringLiteral("API Error: 500 - a web page");
        // No content type says that this is HTML, so it has to be recognised from the body, and
        // the two leading blanks must not hide the markup.
        QTest::newRow("502 markup without a content type") << 502 << QByteArray()
            << QByteArray("  <!DOCTYPE html><title>Bad Gateway</title>") << false << webPage << 502
            << QStringLiteral("API Error: 502 - a web page");
        // For an error status the object is shown in map text form. Numbers keep their kind: 2.0
        // stays "2.0" and 3 stays "3", and null is written out.
        QTest::newRow("422 object in map text form") << 422 << json
            << QStringLiteral(R"({"succeed":false,"message":"شماره معتبر نیست","errors":{"mobile":["required","digits"]},"retry":2.0,"count":3,"extra":null})").toUtf8()
            << false
            << QStringLiteral("Exception: API Error: 422 - {succeed: false, message: شماره معتبر نیست, "
                              "errors: {mobile: [required, digits]}, retry: 2.0, count: 3, extra: null}")
            << 422 << QString();
        QTest::newRow("404 list body stays raw") << 404 << json << QByteArray("[1, 2]") << false
            << QStringLiteral("Exception: API Error: 404 - [1, 2]") << 404 << QString();

        // Charset rules. "Application/JSON" goes out verbatim, without a charset parameter.
        QTest::newRow("JSON without charset read as UTF-8") << 200 << QByteArray("Application/JSON")
            << QStringLiteral(R"({"message":"کد ارسال شد"})").toUtf8() << true
            << QStringLiteral("{message: کد ارسال شد}") << 0 << QString();
        // Without a content type each byte becomes one character, so the eight bytes appear as
        // eight Latin-1 characters and not as the Persian word.
        QTest::newRow("no content type read as ISO-8859-1") << 500 << QByteArray() << persian << false
            << QStringLiteral("Exception: API Error: 500 - ") + QString::fromLatin1(persian) << 500 << QString();
        QTest::newRow("text without charset read as ISO-8859-1") << 500 << QByteArray("text/plain")
            << persian << false
            << QStringLiteral("Exception: API Error: 500 - ") + QString::fromLatin1(persian) << 500 << QString();
        // A charset name that is not known falls back to ISO-8859-1 and does not make the answer
        // fail.
        QTest::newRow("unknown charset read as ISO-8859-1") << 500
            << QByteArray("text/plain; charset=x-unknown") << persian << false
            << QStringLiteral("Exception: API Error: 500 - ") + QString::fromLatin1(persian) << 500 << QString();
        // A named charset wins over the UTF-8 that JSON gets by default. The byte E9 is "é" in
        // ISO-8859-1 and would be invalid here as UTF-8; the quotes around the name must not
        // become part of it.
        QTest::newRow("named charset ISO-8859-1") << 200
            << QByteArray("application/json; charset=\"ISO-8859-1\"") << QByteArray("{\"m\":\"caf\xe9\"}")
            << true << QStringLiteral("{m: café}") << 0 << QString();
        // The byte FF cannot occur in UTF-8. The user reads the same text as for a body that is
        // not JSON, and the detail names the real cause.
        QTest::newRow("bytes invalid in UTF-8") << 200 << QByteArray("application/json; charset=utf-8")
            << QByteArray("{\"m\":\"\xff\"}") << false
            << unreadable << 200 << QStringLiteral("Answer is not valid UTF-8 text");

        // Nesting: the deepest answer that is read, one level more, and a hostile one.
        const auto nested = [](int arrays) {
            // The object is one level and each array adds one, so nested(127) is 128 levels deep.
            // The innermost array is empty.
            return "{\"a\":" + QByteArray(arrays, '[') + QByteArray(arrays, ']') + "}";
        };
        // 1 + 127 = 128 levels, exactly the limit, which is still read.
        QTest::newRow("nested 128 levels is read") << 200 << json << nested(127) << true
            << QStringLiteral("{a: ") + QString(127, QLatin1Char('[')) + QString(127, QLatin1Char(']')) + QStringLiteral("}") << 0 << QString();
        // 1 + 128 = 129 levels, one more than the limit. The body is valid JSON, so depth is the
        // one reason to refuse it.
        QTest::newRow("nested 129 levels is unreadable") << 200 << json << nested(128) << false
            << unreadable << 200 << QStringLiteral("Answer nested deeper than 128 levels");
        // The depth limit holds for error statuses as well: the text is the one for an unreadable
        // answer and not "API Error: 500", though the status is still kept.
        QTest::newRow("error answer nested 40000 levels is unreadable") << 500 << json
            << QByteArray(40000, '[') + QByteArray(40000, ']') << false << unreadable << 500
            << QStringLiteral("Answer nested deeper than 128 levels");
        // The value is 10000 opening brackets, an escaped quote and an opening brace, all inside
        // one text. Counting them, or taking the escaped quote for the end of the text, would
        // refuse an answer that is one level deep.
        QTest::newRow("brackets inside a text do not nest") << 200 << json
            << "{\"a\":\"" + QByteArray(10000, '[') + "\\\"{\"}" << true
            << QStringLiteral("{a: ") + QString(10000, u'[') + QStringLiteral("\"{}") << 0 << QString();
    }
    void answerRule()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        QFETCH(int, errorStatus);
        QFETCH(QString, detail);

        // ScriptedAnswer takes the body before the content type, the reverse of the order of the
        // columns.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/answer"),
                          fake::ScriptedAnswer{status, body, contentType});
        const auto result = waitForResult([&](ApiCallback done) {
            api().get(QStringLiteral("frontend/answer"), &m_context, done);
        });
        // Must come before the uses of *result below: when no callback came in time there is no
        // result to read.
        QVERIFY(result);
        QCOMPARE(result->ok(), ok);
        QCOMPARE(outcomeText(*result), expected);
        // A successful result has no error to read, so status and detail are compared for the
        // failing rows alone.
        if (!ok) {
            QCOMPARE(result->error().status(), errorStatus);
            QCOMPARE(result->error().detail(), detail);
        }
    }

    // What an answer may cost: its size and the length of a message made from it.
    void answerBounds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        // moc reads raw strings badly: braces in them stay balanced or use plain strings.
        QByteArray huge = "{\"succeed\":false,\"message\":\"" + QByteArray(ApiLimits::maxAnswerBytes, 'x') + "\"}";
        // The filler alone is maxAnswerBytes long and the JSON around it adds 30 bytes, 28 before
        // and 2 after. The body is thus valid JSON just over the bound, and its size is what makes
        // it fail.
        QTest::newRow("larger than the bound") << 200 << huge
            << QStringLiteral("Answer larger than %1 bytes").arg(ApiLimits::maxAnswerBytes);
        // With an error status the service's message would normally be shown, but an answer over
        // the bound is not used for that: it fails as unreadable, as under status 200.
        QTest::newRow("error answer larger than the bound") << 422 << huge
            << QStringLiteral("Answer larger than %1 bytes").arg(ApiLimits::maxAnswerBytes);
    }
    void answerBounds()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/answer"),
                          fake::ScriptedAnswer{status, body});
        // Waits up to 30 s, since a body of this size needs more time to travel than the short
        // answers elsewhere.
        const auto result = waitForResult([&](ApiCallback done) {
            api().get(QStringLiteral("frontend/answer"), &m_context, done);
        }, 30000);
        QVERIFY(result && !result->ok());
        // The kind is NonJson for 200 and for 422 alike, so a caller cannot take the oversized
        // error answer for a normal Http error; the status still tells the two apart.
        QCOMPARE(result->error().kind(), ApiException::Kind::NonJson);
        QCOMPARE(result->error().status(), status);
        QCOMPARE(result->error().detail(), detail);
    }

    // The text made from an error answer is cut to maxMessageLength, so a service cannot fill a
    // log or a dialog with it. The test checks the cut through a request, then checks
    // boundedText() at a boundary inside a surrogate pair.
    void longMessagesAreBounded()
    {
        const QString message = QString(100000, u'م');
        const QByteArray body = "{\"succeed\":false,\"message\":\"" + message.toUtf8() + "\"}";
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/answer"),
                          fake::ScriptedAnswer{422, body});
        const auto result = waitForResult([&](ApiCallback done) {
            api().get(QStringLiteral("frontend/answer"), &m_context, done);
        });
        QVERIFY(result && !result->ok());
        const QString text = result->error().message();
        // The size is exactly the limit although the text ends in an ellipsis, so the ellipsis is
        // counted within the limit and not added to it.
        QCOMPARE(text.size(), ApiLimits::maxMessageLength);
        // The cut takes from the end: the status and the first keys, which say what failed, are
        // kept.
        QVERIFY(text.startsWith(QStringLiteral("API Error: 422 - {succeed: false, message: ممم")));
        QVERIFY(text.endsWith(QChar(0x2026)));
        // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
        // units. With the 11 bytes of "Exception: " the total stays under 3 * maxMessageLength +
        // 20.
        QVERIFY(qstrlen(result->error().what()) < 3 * ApiLimits::maxMessageLength + 20);
        // A cut never leaves half of a character outside the Basic Multilingual Plane.
        const QString emoji = QString(10, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(10);
        // Ten letters, then emoji of two units each. A limit of 12 leaves 11 units beside the
        // ellipsis, and the 11th is the first half of an emoji; it is dropped as well, so the
        // result is 11 units long.
        QCOMPARE(boundedText(emoji, 12), QString(10, u'a') + QChar(0x2026));
        // One more unit of room: 12 units beside the ellipsis hold the ten letters and one whole
        // emoji, 13 in all.
        QCOMPARE(boundedText(emoji, 13), QString(10, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0x2026));
    }

    void nestingScan_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("within");
        // The object is level 1 and the list level 2; a depth equal to the limit is within it.
        QTest::newRow("flat") << QByteArray(R"({"a":1,"b":[1,2]})") << 2 << true;
        // The object and two lists make 3 levels, one above the limit of 2.
        QTest::newRow("one level too deep") << QByteArray(R"({"a":[[1]]})") << 2 << false;
        // Just the outer object counts. If brackets in texts were counted, this would go far above
        // the limit of 1.
        QTest::newRow("brackets in texts") << QByteArray("{\"a\":\"[[[{{{\",\"b\":\"]]]\"}") << 1 << true;
        // Plain strings: moc misreads escapes inside raw strings.
        QTest::newRow("escaped quote keeps the text open") << QByteArray("[\"\\\"[[[[\"]") << 1 << true;
        // The text holds one backslash and ends at the next quote, so the lists after it count:
        // the outer one and three more make 4, above 3. Taking that quote for an escaped one would
        // hide them.
        QTest::newRow("escaped backslash closes the text") << QByteArray("[\"\\\\\",[[[]]]]") << 3 << false;
        // This is not valid JSON, but the scan must still count it properly. A depth that went
        // down to -4 would end at -1 after the three openers; expecting 3 levels means closers may
        // not take the count below zero.
        QTest::newRow("closers first do not hide openers") << QByteArray("]]]][[[") << 2 << false;
    }
    void nestingScan()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, limit);
        QFETCH(bool, within);
        // The scan gets the raw text and not a parsed document, which is why rows need not be
        // valid JSON and why it can judge an answer before anything parses it.
        QCOMPARE(jsonNestingWithin(text.toStdString(), limit), within);
    }

    void mapTextForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // The text "a, b" appears without quotes, so this form is for reading and cannot be parsed
        // back. The last number is the largest unsigned 64-bit value; passing it through a signed
        // integer or a double would change its digits.
        QTest::newRow("scalars") << QString::fromUtf8(R"({"t":"a, b","n":null,"y":true,"f":false,"i":-3,"u":18446744073709551615})")
                                 << QString::fromUtf8("{t: a, b, n: null, y: true, f: false, i: -3, u: 18446744073709551615}");
        // A number with a fraction in the JSON keeps one in the text, even when it is whole, and
        // negative zero keeps its sign.
        QTest::newRow("fractions") << QString::fromUtf8(R"({"a":2.0,"b":0.5,"c":14.25,"d":-0.0})")
                                   << QString::fromUtf8("{a: 2.0, b: 0.5, c: 14.25, d: -0.0}");
        // "z" comes before "a" as in the input; sorting the keys would swap them. Empty lists and
        // objects inside others appear as "[]" and "{}".
        QTest::newRow("nesting keeps answer order") << QString::fromUtf8(R"({"z":{"y":[1,{"x":[]}],"a":{}},"b":[null,"s"]})")
                                                    << QString::fromUtf8("{z: {y: [1, {x: []}], a: {}}, b: [null, s]}");
        QTest::newRow("empty object") << QString::fromUtf8("{}") << QString::fromUtf8("{}");
    }
    void mapTextForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // ordered_json and not the plain json type, which sorts its keys and would lose the order
        // that the rows expect.
        QCOMPARE(jsonTextForm(ordered_json::parse(json.toStdString())), expected);
    }

    // ---- What goes out -----------------------------------------------------------------

    void getSendsAcceptAndKeepsQuery()
    {
        const auto result = waitForResult([&](ApiCallback done) {
            // frontend/ping is used without a script, here and in later tests; the fake service
            // answers it with a success by itself. The query is given already percent-encoded.
            api().get(QStringLiteral("frontend/ping?page=2&q=%D9%85%D8%A8%D9%84"), &m_context, done);
        });
        QVERIFY(result && result->ok());
        const fake::RecordedRequest req = m_service->lastRequest();
        QCOMPARE(req.method, QStringLiteral("GET"));
        QCOMPARE(req.path, QStringLiteral("frontend/ping"));
        // The escapes arrive as they were given. Encoding the query a second time would turn each
        // "%" into "%25", and decoding it would send raw UTF-8 bytes.
        QCOMPARE(req.rawQuery, QByteArray("page=2&q=%D9%85%D8%A8%D9%84"));
        QCOMPARE(req.header("Accept"), QByteArray("application/json"));
    }

    void postSendsOrderedUtf8Json()
    {
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/echo"),
                          fake::ScriptedAnswer{200, QStringLiteral(R"({"message":"دریافت شد"})").toUtf8()});
        // The keys are added out of alphabetical order, so the body compared below shows whether
        // insertion order survives.
        ordered_json body = ordered_json::object();
        body["zeta"] = "متن فارسی";
        body["alpha"] = 14;
        // Stored as a floating-point number, unlike the 14 above, and it has to leave as 14.0.
        body["mid"] = 14.0;
        const auto result = waitForResult([&](ApiCallback done) {
            api().post(QStringLiteral("frontend/echo"), body, &m_context, done);
        });
        QVERIFY(result && result->ok());
        // Reads the message back from the parsed value, which shows that Persian text survives the
        // way in as well as the way out.
        QCOMPARE(QString::fromStdString(result->value()["message"].get<std::string>()),
                 QStringLiteral("دریافت شد"));
        const fake::RecordedRequest req = m_service->lastRequest();
        QCOMPARE(req.method, QStringLiteral("POST"));
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(req.header("Accept"), QByteArray("application/json"));
        QCOMPARE(req.body, QStringLiteral(R"({"zeta":"متن فارسی","alpha":14,"mid":14.0})").toUtf8());
    }

    void multipart_data()
    {
        QTest::addColumn<ApiService::Fields>("fields");
        QTest::newRow("no fields: only the file part") << ApiService::Fields{};
        // "a_last" would come first if the fields were sorted but is given last, so the row shows
        // that the parts follow the order of the list.
        QTest::newRow("fields first, in order")
            << ApiService::Fields{{QStringLiteral("api_token"), QStringLiteral("t1")},
                                  {QStringLiteral("first_name"), QStringLiteral("سارا")},
                                  {QStringLiteral("a_last"), QStringLiteral("x")}};
    }
    void multipart()
    {
        QFETCH(ApiService::Fields, fields);
        QTemporaryDir dir;
        QByteArray bytes;
        // The bytes run from 0 to 250 and start again, so they include NUL, line breaks and values
        // that are not ASCII. As 251 is prime, a block lost or moved at a power-of-two size shifts
        // the pattern and shows in the comparison.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i % 251));
        const QString upload = writeFile(dir, QStringLiteral("photo 1.jpg"), bytes);
        QVERIFY(!upload.isEmpty());

        const auto result = waitForResult([&](ApiCallback done) {
            api().postMultipart(QStringLiteral("frontend/ping"), upload,
                                QStringLiteral("avatar"), fields, &m_context, done);
        });
        // Whether the service was content is not checked here; the wait makes sure that the
        // request was recorded before it is read.
        QVERIFY(result);
        const fake::RecordedRequest req = m_service->lastRequest();
        QCOMPARE(req.header("Accept"), QByteArray("application/json"));
        QVERIFY(req.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // One part per field and one for the file. This check also protects the loop below, which
        // reads one recorded part per field by index.
        QCOMPARE(req.parts.size(), fields.size() + 1);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            QCOMPARE(req.parts.at(i).name, fields.at(i).first.toUtf8());
            QCOMPARE(req.parts.at(i).data, fields.at(i).second.toUtf8());
            // A field must carry no file name, because a service may take a part that has one for
            // an uploaded file.
            QVERIFY(req.parts.at(i).fileName.isEmpty());
        }
        // The file is the last part, after the fields.
        const fake::MultipartPart &filePart = req.parts.last();
        QCOMPARE(filePart.name, QByteArray("avatar"));
        QCOMPARE(filePart.fileName, QByteArray("photo 1.jpg"));
        // The type is the general one for bytes even though the file name ends in .jpg; it is not
        // derived from the name.
        QCOMPARE(filePart.contentType, QByteArray("application/octet-stream"));
        QCOMPARE(filePart.data, bytes);
    }

    // A part's header stays one header line whatever the names hold.
    void dispositionEncoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("header");
        // The null QString() stands for "no file name", so the header has no filename parameter at
        // all.
        QTest::newRow("plain field") << QStringLiteral("first_name") << QString()
                                     << QByteArray("form-data; name=\"first_name\"");
        // The name a"b\c is sent as a\"b\\c; an unescaped quote would end the parameter early.
        QTest::newRow("quote and backslash escaped") << QStringLiteral("a\"b\\c") << QString()
                                                     << QByteArray("form-data; name=\"a\\\"b\\\\c\"");
        // CR and LF become %0D%0A, so the "Content-Type:" after them stays part of the quoted name
        // and does not start a header line of its own.
        QTest::newRow("line breaks in a file name") << QStringLiteral("file")
            << QStringLiteral("x\r\nContent-Type: text/html.jpg")
            << QByteArray("form-data; name=\"file\"; filename=\"x%0D%0AContent-Type: text/html.jpg\"");
        // Letters outside ASCII go out as raw UTF-8 bytes; percent escapes are not used for them.
        QTest::newRow("Persian file name as UTF-8") << QStringLiteral("file") << QStringLiteral("عکس.jpg")
            << QByteArray("form-data; name=\"file\"; filename=\"") + QStringLiteral("عکس.jpg").toUtf8() + '"';
    }
    void dispositionEncoding()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        // Tests for null and not for empty: a null name means that the part is not a file. QTEST
        // compares the result with the "header" column of the current row.
        QTEST(formDataDisposition(name, fileName.isNull() ? std::nullopt : std::optional<QString>(fileName)),
              "header");
    }

    void multipartWithoutFileFailsBeforeSending()
    {
        const auto result = waitForResult([&](ApiCallback done) {
            api().postMultipart(QStringLiteral("frontend/ping"), QStringLiteral("/nonexistent/a.jpg"),
                                QStringLiteral("file"), {}, &m_context, done);
        });
        QVERIFY(result && !result->ok());
        // The File kind separates a problem with the local file from a network failure, and the
        // empty request list shows that the upload ended before the service saw anything of it.
        QCOMPARE(result->error().kind(), ApiException::Kind::File);
        QVERIFY(m_service->requests().isEmpty());
    }

    // ---- Failures without an answer ------------------------------------------------------

    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("base");
        // Plain http is accepted for the local services of these tests, so it is the other host
        // that makes this address fail.
        QTest::newRow("plain http to another host") << QStringLiteral("http://api.example.com/api/v1/");
        // The host is the local one, so the scheme is the one reason for refusing this address.
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1/api/v1/");
        // The bracket of the IPv6 address is not closed.
        QTest::newRow("does not parse") << QStringLiteral("https://[::1/api/v1/");
        QTest::newRow("no host") << QStringLiteral("https:///api/v1/");
    }
    void refusedAddresses()
    {
        QFETCH(QString, base);
        const auto result = waitForResult([&](ApiCallback done) {
            // The token in the query and the host in the address serve as markers: the checks
            // below search for them in the text of the error.
            ApiService(base).get(QStringLiteral("frontend/ping?api_token=SECRET-7"), &m_context, done);
        });
        QVERIFY(result && !result->ok());
        QCOMPARE(result->error().kind(), ApiException::Kind::Format);
        const QString text = result->error().toString();
        QVERIFY(text.startsWith(QStringLiteral("Exception: ")));
        // An address that was refused may hold a token, so the user's text repeats neither the
        // query nor the host nor the path.
        QVERIFY2(!text.contains(QStringLiteral("SECRET")) && !text.contains(QStringLiteral("example"))
                     && !text.contains(QStringLiteral("frontend")),
                 qPrintable(text));
    }

    void connectionRefusedNamesKindOnly()
    {
        const QString base = refusedApiBase();
        QVERIFY(!base.isEmpty());
        const auto result = waitForResult([&](ApiCallback done) {
            ApiService(base).get(QStringLiteral("frontend/ads/index?api_token=SECRET-7"), &m_context, done);
        });
        QVERIFY(result && !result->ok());
        QCOMPARE(result->error().kind(), ApiException::Kind::Transport);
        // 0 stands for "no HTTP status", since no answer came at all.
        QCOMPARE(result->error().status(), 0);
        QCOMPARE(result->error().toString(), QStringLiteral("Exception: اتصال به سرور برقرار نشد. اینترنت را بررسی کنید."));
        // What a debug line may print names the error, not the address.
        QCOMPARE(result->error().detail(), QStringLiteral("ConnectionRefusedError"));
    }

    // The faster of the two limits applies to its own kind of request only.
    void timeouts_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::newRow("transfer limit for GET") << false;
        QTest::newRow("multipart limit for uploads") << true;
    }
    void timeouts()
    {
        using namespace std::chrono_literals;
        // Each row makes the limit that should apply 300 ms and the other one 60 s. If a request
        // took the wrong limit, it would outlast the 20 s wait and the test would fail for want of
        // a result.
        QFETCH(bool, multipart);
        const ApiTimeouts limits = multipart ? ApiTimeouts{60s, 300ms} : ApiTimeouts{300ms, 60s};
        fake::ScriptedAnswer silent;
        // The service takes the request and stays silent, so nothing but a time limit can end it.
        silent.noAnswer = true;
        m_service->script(multipart ? QStringLiteral("POST") : QStringLiteral("GET"),
                          QStringLiteral("frontend/slow"), silent);
        QTemporaryDir dir;
        const QString upload = writeFile(dir, QStringLiteral("a.bin"), QByteArray("abc"));
        QVERIFY(!upload.isEmpty());

        QElapsedTimer clock;
        clock.start();
        const auto result = waitForResult([&](ApiCallback done) {
            const QString path = QStringLiteral("frontend/slow?api_token=SECRET-7");
            if (multipart)
                api(limits).postMultipart(path, upload, QStringLiteral("file"), {}, &m_context, done);
            else
                api(limits).get(path, &m_context, done);
        }, 20000);
        QVERIFY(result && !result->ok());
        // 10 s lies far above 300 ms and far below 60 s, so a slow machine passes and the wrong
        // limit does not.
        QVERIFY2(clock.elapsed() < 10000, "the shorter limit must end the request");
        QCOMPARE(result->error().kind(), ApiException::Kind::Transport);
        QCOMPARE(result->error().toString(), QStringLiteral("Exception: پاسخ سرور دیر رسید. دوباره تلاش کنید."));
    }

    // An answer that keeps dripping in restarts the idle limit on every byte; the overall
    // deadline still ends it.
    void tricklingAnswerEndsAtTheDeadline()
    {
        using namespace std::chrono_literals;
        // The body is 2011 bytes, 2000 of filler and 11 of JSON around them. At 20 ms per byte
        // that takes about 40 s.
        fake::ScriptedAnswer drip{200, "{\"data\":\"" + QByteArray(2000, 'x') + "\"}"};
        drip.trickleMs = 20;
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/drip"), drip);

        QElapsedTimer clock;
        clock.start();
        const auto result = waitForResult([&](ApiCallback done) {
            // The first limit, 30 s, is restarted by each byte, and the second, 120 s, is for
            // uploads. That leaves the third, 500 ms, as the one that can end this request in
            // time.
            api(ApiTimeouts{30s, 120s, 500ms}).get(QStringLiteral("frontend/drip"), &m_context, done);
        }, 20000);
        QVERIFY2(result, "the answer drips for 40 s: the deadline must end it first");
        QVERIFY(!result->ok());
        QCOMPARE(result->error().kind(), ApiException::Kind::Transport);
        QCOMPARE(result->error().message(), QStringLiteral("پاسخ سرور دیر رسید. دوباره تلاش کنید."));
        // 15 s is well before the last byte at about 40 s and also before the 30 s idle limit, so
        // neither of them can have ended the request.
        QVERIFY2(clock.elapsed() < 15000, "ended by the deadline, not by the last byte");
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("same origin followed") << true;
        QTest::newRow("other origin refused") << false;
    }
    void redirects()
    {
        QFETCH(bool, sameOrigin);
        // A second local server plays the service that redirects. It is separate from m_service,
        // so the other-origin row leads to a real service that would record a request reaching it.
        QHttpServer origin;
        // listen() returns the port it was given, or 0 when it failed, hence the check below.
        const quint16 port = origin.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port);
        const QString target = sameOrigin ? base + QStringLiteral("target")
                                          : m_service->apiBase() + QStringLiteral("frontend/ping");
        origin.route(QStringLiteral("/api/v1/jump"), [target](const QHttpServerRequest &) -> QHttpServerResponse {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
            // The target holds no token; the token is in the first request alone, so the check on
            // the error text is about that request's address.
            response.setHeader("Location", target.toUtf8());
            return response;
        });
        origin.route(QStringLiteral("/api/v1/target"), [](const QHttpServerRequest &) -> QHttpServerResponse {
            return QHttpServerResponse("application/json", QByteArray(R"({"reached":"same"})"));
        });

        const auto result = waitForResult([&](ApiCallback done) {
            ApiService(base).get(QStringLiteral("jump?api_token=SECRET-7"), &m_context, done);
        });
        QVERIFY(result);
        if (sameOrigin) {
            // The body comes from the target route, so getting it proves that the redirect was
            // followed and not just accepted.
            QCOMPARE(outcomeText(*result), QStringLiteral("{reached: same}"));
        } else {
            QVERIFY(!result->ok());
            QCOMPARE(result->error().kind(), ApiException::Kind::Transport);
            QVERIFY(!result->error().toString().contains(QStringLiteral("SECRET")));
            // A redirect to another origin must be stopped before it is followed: an error alone
            // would not do if the request had already gone to the other service.
            QVERIFY(m_service->requests().isEmpty());
        }
    }

    // A failure without an answer says whether the request's body had left: then the service
    // may have acted on it (stored an ad, a picture), and nothing may send it again blindly.
    // The client itself never sends it twice: where the connection is dropped once, after the
    // service read the whole request, and the service would answer a second sending, the
    // service still sees it once and the caller learns of the failure.
    void lostAnswerAfterTheBodyLeft_data()
    {
        // This word steers the test: a start of "held" or "dropped" sets how the answer is lost,
        // an end of "upload" selects a multipart request, and "refused" and "insecure" replace the
        // address.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("mayHaveArrived");
        QTest::newRow("answer held past the time-out") << "held" << true;
        QTest::newRow("connection dropped after the request") << "dropped" << true;
        QTest::newRow("upload answer held past the time-out") << "held upload" << true;
        QTest::newRow("connection dropped after the upload") << "dropped upload" << true;
        QTest::newRow("connection refused") << "refused" << false;
        QTest::newRow("address refused before sending") << "insecure" << false;
        // An answer did arrive, so the caller knows what the service made of the request and
        // nothing is in doubt.
        QTest::newRow("error status answered") << "status" << false;
    }
    void lostAnswerAfterTheBodyLeft()
    {
        using namespace std::chrono_literals;
        QFETCH(QString, how);
        QFETCH(bool, mayHaveArrived);
        fake::ScriptedAnswer answer{422, R"({"message":"تکراری"})"};
        // Neither flag is set for the rows "refused", "insecure" and "status"; the last of these
        // gets the 422 answer as it stands.
        answer.held = how.startsWith(QLatin1String("held"));
        answer.reset = how.startsWith(QLatin1String("dropped"));
        if (answer.reset) {
            // The 1 limits the dropped connection to one request. The script after it would answer
            // a second one with success, so a hidden repeat would turn the expected failure into
            // an ok result and add a recorded request.
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"), answer, 1);
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"),
                              {200, R"({"succeed":true,"data":{"id":7}})"});
        } else {
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/store"), answer);
        }
        QString base = m_service->apiBase();
        if (how == QLatin1String("refused")) {
            base = refusedApiBase();
            QVERIFY(!base.isEmpty());
        } else if (how == QLatin1String("insecure")) {
            base = QStringLiteral("http://api.example.com/api/v1/");
        }
        QTemporaryDir dir;
        const QString upload = writeFile(dir, QStringLiteral("a.jpg"), QByteArray(64 * 1024, 'x'));
        QVERIFY(!upload.isEmpty());

        // The idle and upload limits are 500 ms so that a held answer fails soon, for the POST and
        // the upload alike; the 5 s deadline lies far beyond them.
        const ApiService client(base, ApiTimeouts{500ms, 500ms, 5s});
        const auto result = waitForResult([&](ApiCallback done) {
            const QString path = QStringLiteral("frontend/ads/store?api_token=SECRET-7");
            // Both ways of sending use the same path, so the count of requests below holds for
            // either.
            if (how.endsWith(QLatin1String("upload")))
                client.postMultipart(path, upload, QStringLiteral("file"), {}, &m_context, done);
            else
                client.post(path, {{"category_id", 111}, {"title", "آپارتمان"}}, &m_context, done);
        });
        QVERIFY(result && !result->ok());
        // This flag is what a caller needs before it offers to send again: true means that the
        // service may already have stored the data.
        QCOMPARE(result->error().mayHaveArrived(), mayHaveArrived);
        if (mayHaveArrived)
            QCOMPARE(result->error().kind(), ApiException::Kind::Transport);
        if (answer.reset)
            QCOMPARE(result->error().message(), QStringLiteral("ارتباط با سرور قطع شد. دوباره تلاش کنید."));
        // With "refused" and "insecure" the client is given another address, so this service sees
        // nothing. In the other rows it sees the request exactly once, also where the answer was
        // lost.
        const qsizetype expected = (how == QLatin1String("refused") || how == QLatin1String("insecure")) ? 0 : 1;
        QCOMPARE(m_service->requestsTo(QStringLiteral("frontend/ads/store")).size(), expected);
        m_service->releaseHeld();
    }

    // A router or load balancer that forgets idle connections resets the next request on one
    // it forgot; a POST, whose body goes out only once, would then fail although the service
    // never got it. Idle connections end before such limits, so a like, a save or a submit
    // after a pause goes on a new connection and succeeds.
    void requestAfterAPauseGoesOnANewConnection_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("JSON POST (like, save, submit)") << false;
        QTest::newRow("upload") << true;
    }
    void requestAfterAPauseGoesOnANewConnection()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, upload);
        const QString path = QStringLiteral("frontend/ads/like/7");
        m_service->script(QStringLiteral("POST"), path, {200, R"({"succeed":true,"data":{"liked":true}})"});
        QTemporaryDir dir;
        const QString file = writeFile(dir, QStringLiteral("a.jpg"), QByteArray(1024, 'x'));
        ApiTimeouts timeouts;
        // Shortens the idle limit to 1 s so that the pause in this test can be short. The other
        // limits keep their defaults.
        timeouts.idleConnection = 1s;
        const ApiService client(m_service->apiBase(), timeouts);
        auto send = [&] {
            return waitForResult([&](ApiCallback done) {
                if (upload)
                    client.postMultipart(path, file, QStringLiteral("file"), {}, &m_context, done);
                else
                    client.post(path, nlohmann::ordered_json::object(), &m_context, done);
            });
        };
        const auto first = send();
        QVERIFY(first && first->ok());
        // The pause: the client lets its idle connection go (well before 10 s).
        QVERIFY2(QTest::qWaitFor([&] { return m_service->openConnections() == 0; }, 10000),
                 "the client kept its idle connection open");
        m_service->forgetIdleConnections();

        const auto second = send();
        QVERIFY(second);
        // The message may be built even when the check passes, so the error is read only if there
        // is one.
        QVERIFY2(second->ok(), qPrintable(second->ok() ? QString() : second->error().toString()));
        // Two sends, two requests: the second press did not succeed through a hidden repeat.
        QCOMPARE(m_service->requestsTo(path).size(), 2);
        // The number identifies the connection that a request came in on, so two different ones
        // mean that the old connection was not used again.
        QVERIFY(m_service->requestsTo(path).last().connection != m_service->requestsTo(path).first().connection);
    }

    // ---- What the user reads, per failure kind ---------------------------------------------

    // Every kind of failure the client raises, each the way it happens. A technical failure
    // speaks to the user in Persian, with what went wrong kept in detail(); an error status
    // keeps the "API Error" text that modules search for the service's message (they show
    // their own line beside it); a module's own failure keeps the module's text.
    void everyFailureKindSpeaksPersian_data()
    {
        QTest::addColumn<QString>("how");
        // Held as an int and turned back into a Kind for the switch at the end of the test, which
        // then applies the rules for that kind.
        QTest::addColumn<int>("kind");

        using Kind = ApiException::Kind;
        QTest::newRow("General: a module's own text") << "module" << int(Kind::General);
        QTest::newRow("Http: error status with the service's message") << "status 500" << int(Kind::Http);
        QTest::newRow("NonJson: a list where an object belongs") << "list" << int(Kind::NonJson);
        QTest::newRow("Transport: refused connection") << "refused" << int(Kind::Transport);
        QTest::newRow("Transport: connection dropped") << "dropped" << int(Kind::Transport);
        QTest::newRow("Transport: redirect without an address") << "302 without Location" << int(Kind::Transport);
        QTest::newRow("Transport: redirect to another origin") << "302 elsewhere" << int(Kind::Transport);
        QTest::newRow("Transport: not modified") << "304" << int(Kind::Transport);
        QTest::newRow("Transport: multiple choices with a body") << "300" << int(Kind::Transport);
        QTest::newRow("Format: plain http to another host") << "insecure address" << int(Kind::Format);
        QTest::newRow("Format: address does not parse") << "invalid address" << int(Kind::Format);
        QTest::newRow("Decoding: bytes invalid in the charset") << "bad utf-8" << int(Kind::Decoding);
        QTest::newRow("Type: a reader's field of the wrong kind") << "reader" << int(Kind::Type);
        QTest::newRow("File: the upload's file is gone") << "missing file" << int(Kind::File);
        QTest::newRow("ErrorPage: a proxy's page") << "html 502" << int(Kind::ErrorPage);
    }
    void everyFailureKindSpeaksPersian()
    {
        QFETCH(QString, how);
        QFETCH(int, kind);
        using Kind = ApiException::Kind;
        const auto scriptGet = [this](const fake::ScriptedAnswer &answer) {
            m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/answer"), answer);
        };
        // Sends a token in the query to whatever base is given; a later check makes sure that no
        // error text repeats it.
        const auto getFrom = [this](const QString &base) {
            return waitForResult([&](ApiCallback done) {
                ApiService(base).get(QStringLiteral("frontend/answer?api_token=SECRET-7"), &m_context, done);
            });
        };

        std::optional<ApiResult> result;
        if (how == QLatin1String("module")) {
            // No request is made here or for "reader": these errors are built directly, as a
            // module or a reader would raise them. Without a kind argument the error is of the
            // kind General.
            result = ApiResult(ApiException(QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید.")));
        } else if (how == QLatin1String("reader")) {
            result = ApiResult(ApiException(QStringLiteral("Unexpected type for \"data\""), Kind::Type));
        } else if (how == QLatin1String("refused")) {
            const QString base = refusedApiBase();
            QVERIFY(!base.isEmpty());
            result = getFrom(base);
        } else if (how == QLatin1String("insecure address")) {
            result = getFrom(QStringLiteral("http://api.example.com/api/v1/"));
        } else if (how == QLatin1String("invalid address")) {
            result = getFrom(QStringLiteral("https://[::1/api/v1/"));
        } else if (how == QLatin1String("missing file")) {
            result = waitForResult([&](ApiCallback done) {
                api().postMultipart(QStringLiteral("frontend/answer"), QStringLiteral("/nonexistent/a.jpg"),
                                    QStringLiteral("file"), {}, &m_context, done);
            });
        } else {
            fake::ScriptedAnswer answer;
            if (how == QLatin1String("status 500")) {
                answer = {500, R"({"message":"Server Error"})"};
            } else if (how == QLatin1String("list")) {
                answer = {200, "[]"};
            } else if (how == QLatin1String("dropped")) {
                // The other fields keep their defaults, since the connection is dropped and no
                // answer is sent.
                answer.reset = true;
            } else if (how == QLatin1String("302 without Location")) {
                // Body and content type are empty, and no Location header is set, so there is no
                // address to follow.
                answer = {302, QByteArray(), QByteArray()};
            } else if (how == QLatin1String("302 elsewhere")) {
                answer = {302, QByteArray(), QByteArray()};
                // The redirect's own address holds the token too, so an error text that quoted the
                // target would fail the check below.
                answer.headers = {{"Location", "https://elsewhere.example/api/v1/frontend/answer?api_token=SECRET-7"}};
            } else if (how == QLatin1String("304")) {
                answer = {304, QByteArray(), QByteArray()};
            } else if (how == QLatin1String("300")) {
                // The body is a JSON object that would be fine under status 200. The status
                // decides: a redirect status that leads nowhere is a Transport failure.
                answer = {300, R"({"message":"Multiple Choices"})"};
            } else if (how == QLatin1String("bad utf-8")) {
                answer = {200, "{\"message\":\"\xff\"}"};
            } else if (how == QLatin1String("html 502")) {
                answer = {502, "<html><body>Bad Gateway</body></html>", "text/html"};
            } else {
                // A row whose word matches no branch fails here at once and does not run with a
                // default answer.
                QFAIL(qPrintable(how));
            }
            scriptGet(answer);
            result = getFrom(m_service->apiBase());
        }
        QVERIFY(result && !result->ok());
        const ApiException &error = result->error();
        QCOMPARE(int(error.kind()), kind);
        // Applies to each row, also to those whose error text comes from the service or from a
        // module.
        QVERIFY2(!error.toString().contains(QStringLiteral("SECRET")), qPrintable(error.toString()));

        static const QRegularExpression kLatin(QStringLiteral("[A-Za-z]"));
        // Http and General have texts of their own; the remaining kinds share the rule in the
        // default branch, so a new technical kind falls under it without a change here.
        switch (Kind(kind)) {
        case Kind::Http:
            QVERIFY2(error.message().startsWith(QStringLiteral("API Error: 500 - {message: Server Error}")),
                     qPrintable(error.message()));
            // Empty tells the caller that there is no text fit for the user, so that the module
            // shows its own line.
            QCOMPARE(error.userText(), QString());
            break;
        case Kind::General:
            QCOMPARE(error.userText(), QStringLiteral("لطفاً ابتدا وارد حساب کاربری شوید."));
            break;
        default:
            // A Latin letter would mean that a technical text, such as an error name, had slipped
            // into what the user reads.
            QVERIFY2(!error.userText().isEmpty() && !error.userText().contains(kLatin),
                     qPrintable(error.toString()));
            QCOMPARE(error.message(), error.userText());
            // What went wrong stays for a debug line.
            QVERIFY(!error.detail().isEmpty());
            break;
        }
    }

    // ---- One network client ----------------------------------------------------------------

    // Separate instances, as separate repositories hold them, send one request after another
    // over kept-alive connections: the requests that must not be sent twice (a POST, an
    // upload) over one of their own, the others over another, which the presses between them
    // leave warm.
    void requestsShareKeptConnections()
    {
        QTemporaryDir dir;
        const QString upload = writeFile(dir, QStringLiteral("a.bin"), QByteArray("abc"));
        QVERIFY(!upload.isEmpty());
        const ApiService first = api();
        const ApiService second = api();
        // The flag marks the calls that must not be sent twice. They stand between the GETs, so
        // the last GET shows whether the first connection is still in use after them.
        const QList<std::pair<bool, std::function<void(ApiCallback)>>> calls = {
            {false, [&](ApiCallback done) { first.get(QStringLiteral("frontend/ping"), &m_context, done); }},
            {false, [&](ApiCallback done) { second.get(QStringLiteral("frontend/ping"), &m_context, done); }},
            {true, [&](ApiCallback done) { second.post(QStringLiteral("frontend/ping"), {{"a", 1}}, &m_context, done); }},
            {true, [&](ApiCallback done) {
                 first.postMultipart(QStringLiteral("frontend/ping"), upload, QStringLiteral("file"), {}, &m_context, done);
             }},
            {false, [&](ApiCallback done) { first.get(QStringLiteral("frontend/ping"), &m_context, done); }},
        };
        // Each call is finished before the next one starts; calls at the same time could need
        // further connections and spoil the count.
        for (const auto &call : calls)
            QVERIFY(waitForResult(call.second));
        const QList<fake::RecordedRequest> requests = m_service->requests();
        QCOMPARE(requests.size(), calls.size());
        QSet<int> kept;
        QSet<int> oneShot;
        // Request i belongs to call i, because the calls ran one after another and the sizes were
        // compared above. The flag selects the set that gets the connection's number.
        for (qsizetype i = 0; i < requests.size(); ++i)
            (calls.at(i).first ? oneShot : kept).insert(requests.at(i).connection);
        // The three GETs came over one connection and the two sending calls over one other, though
        // two ApiService objects took turns.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(oneShot.size(), 1);
        QVERIFY(!kept.intersects(oneShot));
    }

    // Presses after a pause longer than the trust in a quiet connection go on a new connection
    // each (the one before was let go by itself), while the pages' connection stays open and
    // serves the next page: the pool is never torn down for a press.
    void pressesAfterAPauseLeaveThePagesConnectionWarm()
    {
        using namespace std::chrono_literals;
        const QString like = QStringLiteral("frontend/ads/like/7");
        m_service->script(QStringLiteral("POST"), like, {200, R"({"succeed":true,"data":{"liked":true}})"});
        ApiTimeouts timeouts;
        timeouts.trustedQuiet = 1500ms;  // let go after a second
        const ApiService client(m_service->apiBase(), timeouts);
        const auto get = [&] {
            return waitForResult([&](ApiCallback done) { client.get(QStringLiteral("frontend/ping"), &m_context, done); });
        };
        const auto press = [&] {
            return waitForResult([&](ApiCallback done) {
                client.post(like, nlohmann::ordered_json::object(), &m_context, done);
            });
        };
        QVERIFY(get());
        // Two rounds of two presses each, with a pause after each round, give the four presses
        // that are compared below.
        for (int pause = 0; pause < 2; ++pause) {
            const auto pressed = press();
            QVERIFY(pressed && pressed->ok());
            // A second press at once shares the warm connection of the first.
            const auto again = press();
            QVERIFY(again && again->ok());
            // The pause, longer than the client trusts a quiet connection: the press's
            // connection is let go, the page's stays.
            QElapsedTimer quiet;
            quiet.start();
            // Both conditions are needed. The count of 1 shows that the press's connection is gone
            // and one remains, and the elapsed time makes sure that the pause was longer than
            // trustedQuiet, 1500 ms.
            QVERIFY(waitUntil([&] {
                return m_service->openConnections() == 1 && quiet.elapsed() > timeouts.trustedQuiet.count();
            }));
        }
        QVERIFY(get());
        const QList<fake::RecordedRequest> gets = m_service->requestsTo(QStringLiteral("frontend/ping"));
        const QList<fake::RecordedRequest> presses = m_service->requestsTo(like);
        QCOMPARE(gets.size(), 2);
        // The first and the last GET lie on either side of both pauses, yet share a connection, so
        // the pages' connection was not closed along with the others.
        QCOMPARE(gets.last().connection, gets.first().connection);
        QCOMPARE(presses.size(), 4);
        // Presses 0 and 1 belong to the first round, 2 and 3 to the second: within a round the
        // connection is shared, across the pause it is not.
        QCOMPARE(presses.at(1).connection, presses.at(0).connection);
        QCOMPARE(presses.at(3).connection, presses.at(2).connection);
        QVERIFY(presses.at(2).connection != presses.at(0).connection);
        // A press does not borrow the pages' connection, even for the first press, when that one
        // is already open.
        QVERIFY(presses.first().connection != gets.first().connection);
    }

    // The shared client keeps nothing of one answer for the next: a cookie the service sets
    // is never sent back, and an answer the service allows to be cached is asked for again.
    void sharedClientKeepsNoCookieNorAnswer()
    {
        QHttpServer origin;
        const quint16 port = origin.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
        // Counts the requests that reach the server. The number goes into the answer, so an answer
        // taken from a cache would show an old one.
        int hits = 0;
        QList<QByteArray> cookies;
        origin.route(QStringLiteral("/api/v1/state"), [&](const QHttpServerRequest &request) -> QHttpServerResponse {
            // A request without a Cookie header adds an empty entry, so the list has one entry per
            // request.
            cookies.append(request.value("Cookie"));
            QHttpServerResponse response("application/json",
                                         QStringLiteral(R"({"hit":%1})").arg(++hits).toUtf8());
            response.addHeader("Set-Cookie", "session=abc; Path=/");
            // Allows an hour of caching, which a client with a cache would use for the second and
            // third calls.
            response.addHeader("Cache-Control", "public, max-age=3600");
            response.addHeader("ETag", "\"same\"");
            return response;
        });
        const ApiService service(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port));
        for (int expected = 1; expected <= 3; ++expected) {
            const auto result = waitForResult([&](ApiCallback done) {
                service.get(QStringLiteral("state"), &m_context, done);
            });
            QVERIFY(result);
            // The hits must run 1, 2, 3: a repeated number would mean that the server was not
            // asked again.
            QCOMPARE(outcomeText(*result), QStringLiteral("{hit: %1}").arg(expected));
        }
        // Three requests, each without a cookie, although from the second on the server had
        // already set one.
        QCOMPARE(cookies, QList<QByteArray>(3, QByteArray()));
    }

    // ---- Delivery ------------------------------------------------------------------------

    void callbacksAreLaterAndGuarded_data()
    {
        QTest::addColumn<bool>("earlyFailure");
        QTest::newRow("answer from the service") << false;
        QTest::newRow("refused before sending") << true;
    }
    void callbacksAreLaterAndGuarded()
    {
        QFETCH(bool, earlyFailure);
        fake::ScriptedAnswer slow{200, QByteArray(R"({"a":1})")};
        // Leaves time to destroy the context while the request is still under way.
        slow.delayMs = 200;
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/slow"), slow);
        // Plain http to another host is refused before anything is sent. That is the case where a
        // client could easily call back at once, inside get().
        const ApiService service(earlyFailure ? QStringLiteral("http://example.com/api/v1/")
                                              : m_service->apiBase());

        // Alive context: called once, never inside the call.
        int calls = 0;
        service.get(QStringLiteral("frontend/slow"), &m_context, [&calls](const ApiResult &) { ++calls; });
        // Checked before the event loop runs again: a caller may finish its own set-up after get()
        // returns, also when the call is bound to fail.
        QCOMPARE(calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, velmora::testing::kWaitTimeoutMs);

        // Context gone before the answer: never called.
        auto *context = new QObject;
        bool called = false;
        service.get(QStringLiteral("frontend/slow"), context, [&called](const ApiResult &) { called = true; });
        // Deleted before control returns to the event loop, so neither a slow answer nor an early
        // failure has been delivered yet.
        delete context;
        // 500 ms against the answer's 200 ms: a callback that was still going to come would have
        // come by then.
        velmora::testing::allowStrayEffects(500);  // past the answer's delay
        QVERIFY(!called);
    }

    // A callback often closes the page that asked, and with it the context object. The client must
    // survive that while it is still delivering the result.
    void callbackMayDestroyItsContext()
    {
        auto *context = new QObject;
        bool called = false;
        const auto result = waitForResult([&](ApiCallback done) {
            // "done" is captured by value, so the callback holds its own copy to call after the
            // context is gone.
            api().get(QStringLiteral("frontend/ping"), context, [&, done](const ApiResult &r) {
                called = true;
                delete context;
                // Uses both the result and the callback's captures after the delete, so neither
                // may belong to the context.
                done(r);
            });
        });
        QVERIFY(called && result && result->ok());
        velmora::testing::allowStrayEffects();  // the job goes after its callback: no crash
    }

    void exceptionType()
    {
        // The text ends in a blank, as for an error status with an empty body, and it must come
        // through both forms below untrimmed.
        const ApiException error(QStringLiteral("API Error: 401 - "), ApiException::Kind::Http, 401);
        QCOMPARE(error.toString(), QStringLiteral("Exception: API Error: 401 - "));
        QCOMPARE(QByteArray(error.what()), QByteArray("Exception: API Error: 401 - "));
        const ApiResult failed(error);
        // A caller may work with exceptions and not with ok(): valueOrThrow() on a failed result
        // throws the ApiException it holds.
        QVERIFY_THROWS_EXCEPTION(ApiException, failed.valueOrThrow());
        try {
            failed.valueOrThrow();
        } catch (const std::exception &e) {
            // Caught by reference as the base class, the exception still gives the full text, so
            // general handlers can print what() and lose nothing.
            QCOMPARE(QString::fromUtf8(e.what()), error.toString());
        }
    }
};

// Makes the application object that the event loop needs and runs the private slots as tests. The
// class is declared in a .cpp file, so its moc code has to be included after it.
QTEST_MAIN(TestApiService)
#include "tst_api_service.moc"
