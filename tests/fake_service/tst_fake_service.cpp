// The fake service as the app's tests see it: over real HTTP on 127.0.0.1.
#include "fake_service.h"
#include "support/channel_test_helpers.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using fake::Answer;
using fake::FakeService;
using fake::MultipartPart;
using fake::RecordedRequest;
using fake::ScriptedAnswer;

namespace {

// Plays both ends of a conversation: all tests but the last create a FakeService, script or route
// its answers, and send requests through Client, which turns a reply into an Exchange of plain
// values. The checks then compare what the client got with what the service recorded. The service
// has to listen before its address is used, and a script has to be in place before the request it
// answers. The last test starts the stand-alone program instead and learns the address from its
// output.
constexpr int kWaitMs = velmora::testing::kWaitTimeoutMs;

// What is left of a reply once it is read, so a test can compare it without touching the reply
// again. The defaults describe a reply that has not come: not finished, status 0.
struct Exchange
{
    bool finished = false;
    int status = 0;
    QByteArray body;
    // Tells a missing header from one with an empty value; the bytes alone look the same in both
    // cases.
    bool hasContentType = false;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Waits at most `waitMs` and returns either way, so the caller has to look at `finished`. The body
// is read out of the reply, so a second collect of the same reply would find it empty. The reply
// is not deleted here.
Exchange collect(QNetworkReply *reply, int waitMs = kWaitMs)
{
    Exchange ex;
    // The finished signal is not repeated: waiting on a reply that is already done would use up
    // the whole time limit.
    if (!reply->isFinished()) {
        QSignalSpy spy(reply, &QNetworkReply::finished);
        spy.wait(waitMs);
    }
    ex.finished = reply->isFinished();
    // Without a status line the attribute is invalid and toInt() gives 0.
    ex.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    ex.body = reply->readAll();
    ex.hasContentType = reply->hasRawHeader("Content-Type");
    ex.contentType = reply->rawHeader("Content-Type");
    ex.error = reply->error();
    return ex;
}

class Client
{
public:
    // A proxy configured on the machine must not come between the client and the service on
    // 127.0.0.1.
    Client() { m_nam.setProxy(QNetworkProxy::NoProxy); }

    // Returns at once with the reply still running, for tests that act while an answer is pending;
    // send() is the same with the wait added.
    QNetworkReply *start(const QByteArray &method, const QString &url,
                         const QByteArray &body = {},
                         const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        // Reads the address as already encoded, so %2F and %2B reach the service as written
        // instead of being encoded a second time.
        QNetworkRequest request{QUrl::fromEncoded(url.toUtf8())};
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // Takes the method as bytes, so GET, POST, PUT and DELETE share this one path, with or
        // without a body.
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        reply->setParent(&m_owner);
        return reply;
    }

    // The wait turns the event loop, so other replies already started make progress meanwhile.
    Exchange send(const QByteArray &method, const QString &url, const QByteArray &body = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return collect(start(method, url, body, headers));
    }

    // For requests start() cannot make, such as a multipart upload. Replies got this way belong to
    // the manager, not to m_owner.
    QNetworkAccessManager &nam() { return m_nam; }

private:
    // Declared before m_owner and therefore destroyed after it: the replies go first, while their
    // manager still exists.
    QNetworkAccessManager m_nam;
    QObject m_owner; // replies die with the client, even unfinished ones
};

// A u8 literal is made of char8_t, which QByteArray does not take directly. Reads up to the
// terminating null, so it is not for binary data.
QByteArray utf8(const char8_t *text)
{
    return QByteArray(reinterpret_cast<const char *>(text));
}

} // namespace

class TestFakeService : public QObject
{
    Q_OBJECT

private slots:
    void scriptedAnswerIsServedAndRecorded_data();
    void scriptedAnswerIsServedAndRecorded();
    void multipartPartsAreRecordedInOrder();
    void scriptsQueueThenFallBackToRoutes_data();
    void scriptsQueueThenFallBackToRoutes();
    void noAnswerHoldsTheConnectionUntilTheServiceGoes();
    void heldAnswerGoesOutOnRelease();
    void routesCaptureAndAnswer_data();
    void routesCaptureAndAnswer();
    void picturesAreDrawnAtTheAskedSize_data();
    void picturesAreDrawnAtTheAskedSize();
    void programPrintsItsAddress_data();
    void programPrintsItsAddress();
};

void TestFakeService::scriptedAnswerIsServedAndRecorded_data()
{
    QTest::addColumn<QByteArray>("method");
    // Percent-encoded, as it goes over the wire; compared byte for byte with the recording.
    QTest::addColumn<QByteArray>("rawQuery");
    QTest::addColumn<QByteArray>("requestBody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QByteArray>("sentContentType"); // empty: no header at all

    // `%2B` is a plus sign while a bare `+` is often read as a space, and `empty=` has a name but
    // no value. Decoding and encoding again could lose these differences. The plain JSON type
    // gains a charset on its way out.
    QTest::newRow("Persian JSON, encoded query kept as sent")
        << QByteArray("GET")
        << QByteArray("q=%D8%A2%DA%AF%D9%87%DB%8C&tag=a%2Bb+c&page=2&empty=")
        << QByteArray() << 200 << utf8(u8"{\"message\":\"آگهی‌ها\",\"price\":14.0}")
        << QByteArray("application/json") << 0
        << QByteArray("application/json; charset=utf-8");
    // `%26` is an ampersand inside the value; decoded too early it would look like the start of
    // another parameter.
    QTest::newRow("validation error with a bare list")
        << QByteArray("POST") << QByteArray("api_token=t%26k") << QByteArray("{\"price\":14}")
        << 422 << QByteArray("[]") << QByteArray("application/json") << 0
        << QByteArray("application/json; charset=utf-8");
    // A type that already names a charset goes out unchanged.
    QTest::newRow("HTML page with its own type")
        << QByteArray("GET") << QByteArray() << QByteArray() << 200
        << QByteArray("<!DOCTYPE html><html><body>502</body></html>")
        << QByteArray("text/html; charset=UTF-8") << 0 << QByteArray("text/html; charset=UTF-8");
    // The script names a type, but a 204 has no body to describe, so no header is expected.
    QTest::newRow("204 without body") << QByteArray("DELETE") << QByteArray("id=7") << QByteArray()
                                      << 204 << QByteArray() << QByteArray("application/json")
                                      << 0 << QByteArray();
    QTest::newRow("empty type sends no header")
        << QByteArray("PUT") << QByteArray() << QByteArray("x=1") << 500 << QByteArray()
        << QByteArray() << 0 << QByteArray();
    // Long enough for the ping beside it to be answered first on a busy machine.
    QTest::newRow("delayed") << QByteArray("GET") << QByteArray() << QByteArray() << 200
                             << QByteArray("{}") << QByteArray("application/json") << 1900
                             << QByteArray("application/json; charset=utf-8");
}

void TestFakeService::scriptedAnswerIsServedAndRecorded()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, rawQuery);
    QFETCH(QByteArray, requestBody);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, delayMs);
    QFETCH(QByteArray, sentContentType);

    FakeService service;
    QVERIFY(service.listen());
    ScriptedAnswer scripted;
    scripted.status = status;
    scripted.body = body;
    scripted.contentType = contentType;
    scripted.delayMs = delayMs;
    // The script names the path relative to the API base, while the request is recorded with its
    // full path, as checked below.
    service.script(QString::fromLatin1(method), QStringLiteral("frontend/ads/index"), scripted);

    Client client;
    QString url = service.apiBase() + QStringLiteral("frontend/ads/index");
    if (!rawQuery.isEmpty())
        url += u'?' + QString::fromLatin1(rawQuery);
    // Sent in mixed case and looked up in lower case below, since header names do not depend on
    // case.
    QList<QPair<QByteArray, QByteArray>> headers{{"X-Client-Version", "1.0.0"}};
    if (!requestBody.isEmpty())
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));

    // Started before the request, so the measured time covers the whole delay.
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = client.start(method, url, requestBody, headers);
    // Another request is answered while a delayed one waits: the delay must not block.
    const Exchange ping = client.send("GET", service.apiBase() + QStringLiteral("frontend/ping"));
    QCOMPARE(ping.status, 200);
    // Checked for delayed rows alone: an undelayed answer may or may not have come in beside the
    // ping.
    if (delayMs > 0)
        QVERIFY(!reply->isFinished());

    const Exchange ex = collect(reply);
    QVERIFY(ex.finished);
    QCOMPARE(ex.status, status);
    QCOMPARE(ex.body, body);
    QCOMPARE(ex.hasContentType, !sentContentType.isEmpty());
    QCOMPARE(ex.contentType, sentContentType);
    // A lower bound only, since a busy machine can add any amount on top.
    QVERIFY(clock.elapsed() >= delayMs);

    const QList<RecordedRequest> recorded = service.requestsTo(QStringLiteral("frontend/ads/index"));
    // Also guards first() below, which needs a non-empty list.
    QCOMPARE(recorded.size(), 1);
    const RecordedRequest &rec = recorded.first();
    QCOMPARE(rec.method, QString::fromLatin1(method));
    QCOMPARE(rec.rawPath, QStringLiteral("/api/v1/frontend/ads/index"));
    QCOMPARE(rec.rawQuery, rawQuery);
    QCOMPARE(rec.header("x-client-version"), QByteArray("1.0.0"));
    QCOMPARE(rec.body, requestBody);
    // The scripted request and the ping: scripted or routed, both are recorded.
    QCOMPARE(service.requests().size(), 2);
}

void TestFakeService::multipartPartsAreRecordedInOrder()
{
    // Binary data that looks like a boundary line, and file names that need quoting.
    const QList<MultipartPart> sent{
        {"title", "", "", utf8(u8"دوچرخه کوهستان")},
        {"images[]", utf8(u8"عکس ۱.jpg"), "image/jpeg", QByteArray("\xff\xd8\r\n--x\0\r\n", 11)},
        {"images[]", "a\\\"b;c.png", "image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"empty", "", "text/plain", ""},
    };

    FakeService service;
    QVERIFY(service.listen());
    Client client;
    // Has no parent yet. The upload reads from it while sending, so it must stay alive until the
    // reply is done; the reply takes it over below.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart &part : sent) {
        QHttpPart http;
        // Put together by hand so that the bytes of names and file names go out exactly as spelled
        // in the list.
        QByteArray disposition = "form-data; name=\"" + part.name + '"';
        // The file name is already escaped: a\"b;c.png travels between the quotes and has to be
        // recorded as a"b;c.png, with the semicolon part of the name. A part without a file name
        // leaves the parameter out and is expected back with an empty one.
        if (!part.fileName.isEmpty())
            disposition += "; filename=\"" + part.fileName + '"';
        http.setRawHeader("Content-Disposition", disposition);
        if (!part.contentType.isEmpty())
            http.setRawHeader("Content-Type", part.contentType);
        http.setBody(part.data);
        multi->append(http);
    }
    // A path no module serves, so only the recording is under test.
    QNetworkRequest request(QUrl(service.apiBase() + QStringLiteral("frontend/test/multipart")));
    QNetworkReply *reply = client.nam().post(request, multi);
    multi->setParent(reply);
    // Waiting for the 404 also means that the request has been taken in whole, so its parts can be
    // read next.
    QCOMPARE(collect(reply).status, 404);

    const QList<MultipartPart> parts = service.lastRequest().parts;
    // The count comes first because the loop below indexes `parts` by the length of `sent`.
    QCOMPARE(parts.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QCOMPARE(parts.at(i).name, sent.at(i).name);
        // The quoted form is unescaped; the rest arrive as sent.
        QCOMPARE(parts.at(i).fileName, QByteArray(sent.at(i).fileName).replace("\\\"", "\""));
        QCOMPARE(parts.at(i).contentType, sent.at(i).contentType);
        // Compared at full length: the null bytes and line breaks in the binary part must not cut
        // it short.
        QCOMPARE(parts.at(i).data, sent.at(i).data);
    }
}

void TestFakeService::scriptsQueueThenFallBackToRoutes_data()
{
    // Entry i of `times` belongs to entry i of `statuses`, and they are scripted in that order. A
    // positive number is how many requests the script answers, -1 means it stands until replaced
    // or cleared, and 0 adds nothing.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QList<int>>("expected"); // one status per request, in order

    QTest::newRow("once, then the route") << QList<int>{1} << QList<int>{503}
                                          << QList<int>{503, 200, 200};
    // 500 answers two requests and 401 one; the fourth finds the queue empty and gets the route's
    // 200.
    QTest::newRow("finite scripts queue up in order")
        << QList<int>{2, 1} << QList<int>{500, 401} << QList<int>{500, 500, 401, 200};
    // The standing 502 is scripted first, yet the single 401 is used up before it; from then on
    // 502 answers every request.
    QTest::newRow("finite ones go before the standing one")
        << QList<int>{-1, 1} << QList<int>{502, 401} << QList<int>{401, 502, 502};
    QTest::newRow("a newer standing answer replaces the older")
        << QList<int>{-1, -1} << QList<int>{502, 503} << QList<int>{503, 503};
    QTest::newRow("zero times is no script") << QList<int>{0} << QList<int>{500}
                                             << QList<int>{200};
}

void TestFakeService::scriptsQueueThenFallBackToRoutes()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, statuses);
    QFETCH(QList<int>, expected);

    FakeService service;
    QVERIFY(service.listen());
    const QString ping = QStringLiteral("frontend/ping");
    for (qsizetype i = 0; i < times.size(); ++i) {
        ScriptedAnswer answer;
        answer.status = statuses.at(i);
        service.script(QStringLiteral("GET"), ping, answer, times.at(i));
    }
    // A script belongs to its method only.
    ScriptedAnswer teapot;
    // A status that no other script or route here gives, so it would stand out if the POST script
    // answered a GET.
    teapot.status = 418;
    service.script(QStringLiteral("POST"), ping, teapot);

    Client client;
    QList<int> got;
    // Each request is answered before the next one is sent, so the order of the statuses is fixed.
    for (qsizetype i = 0; i < expected.size(); ++i)
        got.append(client.send("GET", service.apiBase() + ping).status);
    QCOMPARE(got, expected);

    // Takes away the standing answers and the POST script too. The route shows again, and the POST
    // below gets its 405, not 418: the path is known but not for that method.
    service.clearScripts();
    const Exchange routed = client.send("GET", service.apiBase() + ping);
    QCOMPARE(routed.status, 200);
    QCOMPARE(routed.body, QByteArray("{\"succeed\":true}"));
    QCOMPARE(client.send("POST", service.apiBase() + ping, "x").status, 405);
}

void TestFakeService::heldAnswerGoesOutOnRelease()
{
    FakeService service;
    QVERIFY(service.listen());
    ScriptedAnswer held;
    held.body = R"({"n":1})";
    held.held = true;
    // Scripted for one request, so just this answer is held back.
    service.script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"), held, 1);

    Client client;
    QNetworkReply *reply = client.start("GET", service.apiBase() + QStringLiteral("frontend/ads/index"));
    // The request has to be inside the service before the ping is sent and the held answers are
    // counted.
    QVERIFY(velmora::testing::waitUntil([&] { return service.requests().size() == 1; }));
    // Others are answered meanwhile, and only what went out is counted.
    QCOMPARE(client.send("GET", service.apiBase() + QStringLiteral("frontend/ping")).status, 200);
    // The one answer sent so far is the ping's.
    QCOMPARE(service.answersSent(), 1);
    QVERIFY(!reply->isFinished());
    QCOMPARE(service.heldCount(), 1);

    // Returns how many answers it let go, which is what makes the second call's 0 below
    // meaningful.
    QCOMPARE(service.releaseHeld(), 1);
    const Exchange ex = collect(reply);
    QVERIFY(ex.finished);
    QCOMPARE(ex.status, 200);
    QCOMPARE(ex.body, QByteArray(R"({"n":1})"));
    QCOMPARE(service.answersSent(), 2);
    QCOMPARE(service.releaseHeld(), 0);  // nothing left: nothing sent twice
    QCOMPARE(service.answersSent(), 2);
}

void TestFakeService::noAnswerHoldsTheConnectionUntilTheServiceGoes()
{
    // On the heap, so that the test can destroy it while requests are still open.
    auto service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    ScriptedAnswer hold;
    hold.noAnswer = true;
    service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"), hold);
    ScriptedAnswer late;
    // A minute, so that this answer is still pending when the service is destroyed at the end.
    late.delayMs = 60000;
    service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/late"), late);

    Client client;
    QNetworkReply *held =
        client.start("GET", service->apiBase() + QStringLiteral("frontend/ads/index"));
    // Silence has no signal to wait for, so a short fixed time has to do.
    const Exchange early = collect(held, 300);
    QVERIFY(!early.finished);
    // The request did arrive and was recorded; it is the answer that is missing.
    QCOMPARE(service->requestsTo(QStringLiteral("frontend/ads/index")).size(), 1);

    // The held connection does not stop others; an abort is the client's way out.
    QCOMPARE(client.send("GET", service->apiBase() + QStringLiteral("frontend/ping")).status, 200);
    held->abort();
    // abort() finishes the reply at once, so the error can be read without another wait.
    QCOMPARE(held->error(), QNetworkReply::OperationCanceledError);

    // A client that leaves before a delayed answer is due gets nothing, and nothing breaks.
    ScriptedAnswer soon;
    soon.delayMs = 200;
    service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/soon"), soon);
    QNetworkReply *left =
        client.start("GET", service->apiBase() + QStringLiteral("frontend/ads/soon"));
    // Aborting before the request has arrived would leave no delayed answer to test.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestsTo(QStringLiteral("frontend/ads/soon")).size(), 1,
                              velmora::testing::kWaitTimeoutMs);
    left->abort();
    velmora::testing::allowStrayEffects(400);  // past the answer's delay
    // The delay has run out with its client gone, and the service still answers.
    QCOMPARE(client.send("GET", service->apiBase() + QStringLiteral("frontend/ping")).status, 200);

    // Destroying the service with held and delayed answers pending closes them cleanly.
    QNetworkReply *heldAgain =
        client.start("GET", service->apiBase() + QStringLiteral("frontend/ads/index"));
    QNetworkReply *delayed =
        client.start("GET", service->apiBase() + QStringLiteral("frontend/ads/late"));
    // Six in all: index, ping, soon, ping, then index and late again. Both last requests have to
    // be inside the service before it goes, or its destruction would not meet them.
    QTRY_COMPARE_WITH_TIMEOUT(service->requests().size(), 6, velmora::testing::kWaitTimeoutMs);
    service.reset();
    for (QNetworkReply *reply : {heldAgain, delayed}) {
        const Exchange ex = collect(reply);
        QVERIFY(ex.finished);
        // The clients are told that the connection is gone rather than left waiting.
        QCOMPARE_NE(ex.error, QNetworkReply::NoError);
    }
}

void TestFakeService::routesCaptureAndAnswer_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path"); // after the origin, as sent
    // How often the same request is sent; more than once for routes that remember something.
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // of the last answer
    QTest::addColumn<QByteArray>("contentType");

    const QByteArray json = "application/json; charset=utf-8";
    const QByteArray notFound = R"({"succeed":false,"status":404,"message":"Not Found"})";
    // The path arrives percent-encoded and the handler gets readable text.
    QTest::newRow("capture is decoded")
        << QByteArray("GET")
        << QStringLiteral("/api/v1/frontend/ads/show/%D8%AF%D9%88%DA%86%D8%B1%D8%AE%D9%87") << 1
        << 200 << utf8(u8R"({"captures":["دوچرخه"]})") << json;
    // The path is split at its slashes before the segments are decoded: `a%2Fb` stays one segment
    // and is captured as `a/b`. Decoded first, it would make two segments and match no route.
    QTest::newRow("encoded slash stays inside its segment")
        << QByteArray("GET") << QStringLiteral("/api/v1/frontend/ads/12/comments/a%2Fb") << 1
        << 200 << QByteArray(R"({"captures":["12","a/b"]})") << json;
    // A placeholder stands for one segment, so `1/2` does not fit `show/{}`.
    QTest::newRow("extra segment is unknown")
        << QByteArray("GET") << QStringLiteral("/api/v1/frontend/ads/show/1/2") << 1 << 404
        << notFound << json;
    QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/api/v1/frontend/nothing")
                                  << 1 << 404 << notFound << json;
    // Routes live under the API base; the same path straight after the origin is not found.
    QTest::newRow("route path outside the API")
        << QByteArray("GET") << QStringLiteral("/frontend/ping") << 1 << 404 << notFound << json;
    // `zeta` stays ahead of `alpha`, and 14 and 14.0 stay different. The file is indented, but the
    // answer comes compact.
    QTest::newRow("fixture keeps key order and number kinds")
        << QByteArray("GET") << QStringLiteral("/api/v1/frontend/fixture/sample") << 1 << 200
        << utf8(u8R"({"zeta":"آگهی","alpha":14,"price":14.0})") << json;
    QTest::newRow("throwing handler answers 500")
        << QByteArray("GET") << QStringLiteral("/api/v1/frontend/fixture/missing") << 1 << 500
        << QByteArray(R"({"succeed":false,"status":500,"message":"fixture not found: missing"})")
        << json;
    // The flag goes true, false, true over the three requests while the counter goes 1, 2, 3; the
    // last answer is the one compared.
    QTest::newRow("state remembers a toggle")
        << QByteArray("POST") << QStringLiteral("/api/v1/frontend/bookmarks/toggle/5") << 3 << 200
        << QByteArray(R"({"bookmarked":true,"count":3})") << json;
    QTest::newRow("raw body with its own type")
        << QByteArray("GET") << QStringLiteral("/api/v1/frontend/terms") << 1 << 200
        << utf8(u8"<p>قوانین</p>") << QByteArray("text/html; charset=utf-8");
}

void TestFakeService::routesCaptureAndAnswer()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, sends);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    QTemporaryDir fixtures;
    QVERIFY(fixtures.isValid());
    QFile sample(fixtures.filePath(QStringLiteral("sample.json")));
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.write(utf8(u8"{\n  \"zeta\": \"آگهی\",\n  \"alpha\": 14,\n  \"price\": 14.0\n}\n"));
    // Closing writes the buffered text out before the service reads the file.
    sample.close();

    FakeService service(fixtures.path());
    QVERIFY(service.listen());
    // Sends back what the placeholders caught, in order, so the decoding and splitting of the path
    // show in the body.
    const auto echo = [](const RecordedRequest &, const QStringList &captures) -> Answer {
        Answer answer;
        answer.json["captures"] = nlohmann::ordered_json::array();
        for (const QString &c : captures)
            answer.json["captures"].push_back(c.toStdString());
        return answer;
    };
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/{}"), echo);
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/ads/{}/comments/{}"), echo);
    // fixture() throws when the named file is missing. What leaves the handler as an exception
    // becomes a 500 answer with its text as the message, which the `missing` row compares.
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/fixture/{}"),
                  [&service](const RecordedRequest &, const QStringList &captures) -> Answer {
                      try {
                          Answer answer;
                          answer.json = service.fixture(captures.at(0));
                          return answer;
                      } catch (const std::runtime_error &) {
                          // Keep the temporary folder's name out of the compared text.
                          throw std::runtime_error("fixture not found: "
                                                   + captures.at(0).toStdString());
                      }
                  });
    service.route(QStringLiteral("POST"), QStringLiteral("frontend/bookmarks/toggle/{}"),
                  [&service](const RecordedRequest &, const QStringList &captures) -> Answer {
                      // Has to be a reference: the new value is written into the service's own
                      // state and is found there by the next request.
                      nlohmann::ordered_json &on = service.state(QStringLiteral("bookmark/") + captures.at(0));
                      // An entry not yet set is no boolean, so the first toggle gives true and
                      // get<bool>() is skipped, which would throw on null. After that the value
                      // flips.
                      on = !on.is_boolean() || !on.get<bool>();
                      nlohmann::ordered_json &count = service.state(QStringLiteral("toggles"));
                      // Starts at 1 when nothing is stored yet. The entry has one name for all
                      // bookmarks, so it counts toggles overall.
                      count = count.is_null() ? 1 : count.get<int>() + 1;
                      Answer answer;
                      // ordered_json keeps the keys as listed here, and the expected text depends
                      // on that order.
                      answer.json = {{"bookmarked", on}, {"count", count}};
                      return answer;
                  });
    service.route(QStringLiteral("GET"), QStringLiteral("frontend/terms"),
                  [](const RecordedRequest &, const QStringList &) -> Answer {
                      Answer answer;
                      // Sent as it stands in place of `json`, together with the type set below.
                      answer.rawBody = utf8(u8"<p>قوانین</p>");
                      answer.contentType = "text/html; charset=utf-8";
                      return answer;
                  });

    // The failing handler makes the service log a warning. An announced message that does not come
    // fails the test, so it is announced for this row alone.
    if (status == 500)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed")));
    Client client;
    Exchange ex;
    // Each round overwrites `ex`, so the checks below see the last answer.
    for (int i = 0; i < sends; ++i)
        ex = client.send(method, service.origin() + path, method == "POST" ? "{}" : "",
                         {{"Content-Type", "application/json"}});
    QCOMPARE(ex.status, status);
    QCOMPARE(ex.body, body);
    QCOMPARE(ex.contentType, contentType);
}

void TestFakeService::picturesAreDrawnAtTheAskedSize_data()
{
    QTest::addColumn<QString>("seed");
    // Null and empty differ here: null takes the address from pictureUrl(), empty asks for the
    // picture without any query.
    QTest::addColumn<QString>("query"); // null: built by pictureUrl() from `size`
    QTest::addColumn<QSize>("size");

    // The seed has a space and Persian letters and digits, so the address works only if it is
    // encoded on one side and decoded on the other.
    QTest::newRow("built address") << QStringLiteral("آگهی ۱۲") << QString() << QSize(200, 120);
    QTest::newRow("default size") << QStringLiteral("ad-7") << QStringLiteral("")
                                  << QSize(480, 360);
    // Each side is bounded by itself: 5000 and 2000 both become 1600, and the proportions are not
    // kept.
    QTest::newRow("bounded") << QStringLiteral("ad-7") << QStringLiteral("w=5000&h=2000")
                             << QSize(1600, 1600);
    // A width that is no number and a negative height each fall back to their default, 480 and
    // 360.
    QTest::newRow("nonsense falls back") << QStringLiteral("ad-7") << QStringLiteral("w=abc&h=-5")
                                         << QSize(480, 360);
}

void TestFakeService::picturesAreDrawnAtTheAskedSize()
{
    QFETCH(QString, seed);
    QFETCH(QString, query);
    QFETCH(QSize, size);

    FakeService service;
    QVERIFY(service.listen());
    QString url = service.pictureUrl(seed, size.width(), size.height());
    if (!query.isNull()) {
        // The seed is encoded by hand here because pictureUrl() would add a size of its own.
        url = service.origin() + QStringLiteral("/img/") + QUrl::toPercentEncoding(seed)
            + QStringLiteral(".png");
        // An empty query leaves out the question mark as well.
        if (!query.isEmpty())
            url += u'?' + query;
    }

    Client client;
    const Exchange first = client.send("GET", url);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.contentType, QByteArray("image/png"));
    QImage image;
    // Decoding shows that the body really is a PNG; the header alone would not.
    QVERIFY(image.loadFromData(first.body, "PNG"));
    QCOMPARE(image.size(), size);
    // Recorded decoded, although the address was sent encoded.
    QCOMPARE(service.lastRequest().path, QStringLiteral("/img/") + seed + QStringLiteral(".png"));

    // Same seed, same picture; another seed, other colours.
    QCOMPARE(client.send("GET", url).body, first.body);
    QImage other;
    QVERIFY(other.loadFromData(
        client.send("GET", service.pictureUrl(seed + u'x', size.width(), size.height())).body));
    // Both pictures have the same size, so the difference in this pixel comes from the seed.
    QCOMPARE_NE(other.pixel(0, 0), image.pixel(0, 0));
}

void TestFakeService::programPrintsItsAddress_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("listens");

    // Port 0 lets the system pick a free one, so the test does not collide with a port in use.
    QTest::newRow("free port") << QStringList{QStringLiteral("--port"), QStringLiteral("0")}
                               << true;
    QTest::newRow("missing fixtures folder")
        << QStringList{QStringLiteral("--data"), QStringLiteral("/nonexistent/fixtures")} << false;
    // A word where a number is expected has to end the program, not start it on some other port.
    QTest::newRow("bad port") << QStringList{QStringLiteral("--port"), QStringLiteral("http")}
                              << false;
}

void TestFakeService::programPrintsItsAddress()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, listens);

    QProcess program;
    // The macro has to be a string literal, since QStringLiteral takes nothing else.
    program.start(QStringLiteral(VELMORA_FAKE_SERVICE_PROGRAM), arguments);
    QVERIFY(program.waitForStarted());
    // A failed check returns from the test early, and the guard still ends the process. It is
    // declared after `program`, so it runs before the QProcess is destroyed.
    auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });

    if (!listens) {
        QVERIFY(program.waitForFinished(kWaitMs));
        QCOMPARE_NE(program.exitCode(), 0);
        // A failed start prints nothing on standard output, so a caller reading it cannot mistake
        // a message for an address.
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        return;
    }

    // True once a whole line with its end has come, so the address is not read in halves.
    QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), kWaitMs);
    const QString line = QString::fromUtf8(program.readLine()).trimmed();
    // The port may not begin with 0: the program was asked for port 0 and has to print the one it
    // really got.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:[1-9][0-9]*)$"))
            .match(line);
    // Without a match captured(1) would be empty and the request below would go nowhere.
    QVERIFY2(match.hasMatch(), qPrintable(line));

    Client client;
    // Uses the address just as printed, which shows that the program really listens there and
    // serves its built-in route.
    const Exchange ex = client.send("GET", match.captured(1) + QStringLiteral("/api/v1/frontend/ping"));
    QCOMPARE(ex.status, 200);
    QCOMPARE(ex.body, QByteArray("{\"succeed\":true}"));
}

// Creates the application object whose event loop drives the network replies and waits.
QTEST_MAIN(TestFakeService)
#include "tst_fake_service.moc"
