// The posting REST layer against the fake service: the exact requests, its own failures,
// the six-hour tree caches on an injected clock, and the temporary picture upload.
#include "modules/add/data/add_repository.h"

#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;
using namespace velmora::add;
using nlohmann::ordered_json;
using velmora::testing::waitUntil;

namespace {

// init() stores this token in the secure store and registers it with the service, so the expected
// queries below end in api_token=tok-1.
const QString kToken = QStringLiteral("tok-1");

// Builds the answer for FakeService::script(). Encoding the text as UTF-8 keeps the Persian
// messages intact, and a caller may still set further fields such as delayMs on the returned
// value.
fake::ScriptedAnswer json(const QString &text, int status = 200)
{
    fake::ScriptedAnswer answer;
    answer.status = status;
    answer.body = text.toUtf8();
    return answer;
}

// Joins method, path and undecoded query into one comparable line. Using the raw query means
// parameter order and percent-encoding are checked too; the question mark is added even when the
// query is empty.
QString target(const fake::RecordedRequest &request)
{
    return request.method + u' ' + request.path + u'?' + QString::fromLatin1(request.rawQuery);
}

// Folds a result into one string so a data row can hold either "ok" or the exact error text,
// including the "Exception: " prefix that toString() puts before the message.
template <typename T>
QString outcome(const ApiResultOf<T> &result)
{
    return result.ok() ? QStringLiteral("ok") : result.error().toString();
}

}  // namespace

// Drives a real AddRepository over HTTP against a local fake service. The helpers turn its
// callback methods into plain return values, after which a test looks at the result, the
// repository's stored roots and the service's request log. Answers scripted with script() must be
// in place before the call that should receive them; without a script the fake service answers
// from its own routes.
class TestAddRepository : public QObject
{
    Q_OBJECT

private:
    // The repository and the secure store are built with a raw pointer to the messenger, so the
    // messenger has to outlive both. init() creates these members and cleanup() releases them in
    // the opposite order.
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    // The time the repository sees. Moving it forward ages a cached tree without any waiting.
    QDateTime m_now;
    std::unique_ptr<AddRepository> m_repo;
    QTemporaryDir m_dir;

    // Runs an asynchronous call to its end and returns its result. T cannot be deduced from the
    // arguments, so callers name it, while Start is deduced. The callback may run at once or
    // later, because the optional is looked at only after start() returns. A timeout aborts
    // through qFatal, so the callback cannot write into a local variable that has gone.
    template <typename T, typename Start>
    ApiResultOf<T> await(Start start)
    {
        std::optional<ApiResultOf<T>> result;
        start([&result](const ApiResultOf<T> &r) { result.emplace(r); });
        if (!waitUntil([&] { return result.has_value(); }))
            qFatal("no result");
        return *result;
    }
    // Passes the test object as context, which outlives the wait. With the default argument a
    // second call may be answered from the cache without a request.
    auto categories(bool useCache = true)
    {
        return await<QList<ads::CategoryFlatModel>>(
            [&](auto done) { m_repo->fetchCategoriesFlat(useCache, this, done); });
    }
    auto locations(bool useCache = true)
    {
        return await<QList<ads::LocationFlatModel>>(
            [&](auto done) { m_repo->fetchLocationsFlat(useCache, this, done); });
    }
    auto createForm(qint64 id)
    {
        return await<AddFormResponse>([&](auto done) { m_repo->fetchAddFormSchema(id, this, done); });
    }
    auto editForm(qint64 id)
    {
        return await<ordered_json>([&](auto done) { m_repo->fetchEditForm(id, this, done); });
    }
    auto upload(const QString &path)
    {
        return await<TmpFileModel>([&](auto done) { m_repo->uploadTmpFile(path, this, done); });
    }
    // Writes a file into the temporary directory and returns its full path. The QFile is closed
    // when the function ends, so the bytes are on disk before the caller can use the path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write");
        out.write(bytes);
        return path;
    }
    // Adds the token to the fake service's own table of known tokens. This is separate from the
    // client's secure store, and init() needs both sides to agree.
    void signIn(const QString &token)
    {
        m_service->state(QStringLiteral("auth_tokens"))[token.toStdString()] = "9121234567";
    }

private slots:
    // Qt Test runs this before each test function and each data row, so caches, request log and
    // scripts start empty. The exact request counts below depend on that.
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        // The entry the repository reads its token from; token() replaces it to try other
        // contents.
        m_secure->values.insert(QStringLiteral("auth_api_token"), kToken);
        signIn(kToken);
        m_now = QDateTime(QDate(2024, 10, 1), QTime(12, 0));
        // The clock is a lambda that reads m_now at the moment of the call, not a copied time, so
        // a later change to m_now reaches the repository.
        m_repo = std::make_unique<AddRepository>(ApiService(m_service->apiBase()),
                                                 m_messenger.get(), [this] { return m_now; });
    }
    // Releases the users of the messenger before the messenger itself, and the service last, so
    // nothing is left holding a dead pointer.
    void cleanup()
    {
        m_repo.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    void requests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("categories") << "categories" << "GET frontend/ads/categories/flat?api_token=tok-1";
        // The helper passes no depth, so depth=3 is a value the repository adds itself.
        QTest::newRow("locations") << "locations" << "GET frontend/locations/flat?depth=3&api_token=tok-1";
        QTest::newRow("create form") << "create" << "GET frontend/ads/create?category_id=7&api_token=tok-1";
        QTest::newRow("edit form") << "edit" << "GET frontend/ads/edit?ad_id=1001&api_token=tok-1";
        QTest::newRow("store") << "store" << "POST frontend/ads/store?api_token=tok-1";
        QTest::newRow("update") << "update" << "POST frontend/ads/update/1004?api_token=tok-1";
        QTest::newRow("upload") << "upload" << "POST frontend/tmp_files/upload?api_token=tok-1";
    }
    void requests()
    {
        QFETCH(QString, operation);
        // The keys are deliberately out of alphabetical order and include a null, so the byte
        // comparison below shows that order and null values survive.
        const ordered_json body = ordered_json::parse(R"({"category_id": 1, "b": [2], "a": null})");
        if (operation == "categories")
            categories();
        else if (operation == "locations")
            locations();
        else if (operation == "create")
            createForm(7);
        else if (operation == "edit")
            editForm(1001);
        else if (operation == "store")
            await<ordered_json>([&](auto done) { m_repo->submitAd(body, this, done); });
        else if (operation == "update")
            await<ordered_json>([&](auto done) { m_repo->updateAd(1004, body, this, done); });
        else
            upload(file(QStringLiteral("a.png"), "png"));
        // The await has already returned, so the log is complete. A count of one also rules out a
        // repeated or additional request.
        QCOMPARE(m_service->requests().size(), 1);
        const fake::RecordedRequest request = m_service->lastRequest();
        QTEST(target(request), "expected");
        // The body is compared byte for byte: the spaces of the parsed text are gone, and the keys
        // keep their order.
        if (operation == "store" || operation == "update") {
            QCOMPARE(request.body, QByteArray(R"({"category_id":1,"b":[2],"a":null})"));
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        }
        // The upload is a multipart form with one part called "file". Its file name is the bare
        // "a.png", without the temporary directory it was read from.
        if (operation == "upload") {
            QCOMPARE(request.parts.size(), 1);
            QCOMPARE(request.parts.first().name, QByteArray("file"));
            QCOMPARE(request.parts.first().fileName, QByteArray("a.png"));
            QCOMPARE(request.parts.first().data, QByteArray("png"));
        }
    }

    // An absent or unreadable token still sends the api_token parameter, with an empty value.
    void token_data()
    {
        QTest::addColumn<QString>("stored");   // "<none>" for no entry
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("query");
        QTest::newRow("no token") << "<none>" << false << "api_token=";
        // A valid token is stored here, so the empty value in the query comes from the failed read
        // alone.
        QTest::newRow("store fails") << "tok-1" << true << "api_token=";
        QTest::newRow("blanks trimmed") << "  tok-1 \n" << false << "api_token=tok-1";
        // Encoding works on UTF-8 bytes: é becomes %C3%A9, and the blank becomes %20 while a real
        // plus sign becomes %2B, so the two stay distinct.
        QTest::newRow("reserved characters encoded")
            << "a+b&c=d/é x" << false << "api_token=a%2Bb%26c%3Dd%2F%C3%A9%20x";
    }
    void token()
    {
        QFETCH(QString, stored);
        QFETCH(bool, readFails);
        m_secure->values.clear();
        if (stored != QLatin1String("<none>"))
            m_secure->values.insert(QStringLiteral("auth_api_token"), stored);
        m_secure->failReads = readFails;
        // The result is ignored on purpose: these tokens need not be known to the service, and
        // only the query that was sent matters.
        categories();
        QTEST(QString::fromLatin1(m_service->lastRequest().rawQuery), "query");
    }

    void idChecksSendNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        QTest::newRow("create 0") << "create" << "Exception: categoryId must be positive";
        QTest::newRow("edit -1") << "edit" << "Exception: adId must be positive";
        QTest::newRow("update 0") << "update" << "Exception: adId must be positive";
    }
    // The ids come from the branches here, not from the data rows. Zero and -1 are both refused,
    // and the error arrives through the normal callback rather than as an exception.
    void idChecksSendNothing()
    {
        QFETCH(QString, operation);
        QString error;
        if (operation == "create")
            error = outcome(createForm(0));
        else if (operation == "edit")
            error = outcome(editForm(-1));
        else
            error = outcome(await<ordered_json>(
                [&](auto done) { m_repo->updateAd(0, ordered_json::object(), this, done); }));
        QTEST(error, "error");
        // Lets pending work run before the log is read; a request sent with some delay would
        // otherwise go unnoticed.
        velmora::testing::allowStrayEffects();
        QVERIFY(m_service->requests().isEmpty());
    }

    // getEndpoint() is static and appends a given id to the path. For a name it does not know it
    // throws, unlike the fetch methods, which report errors in their result.
    void unknownEndpoint()
    {
        QCOMPARE(AddRepository::getEndpoint(QStringLiteral("ads_update"), 5),
                 QStringLiteral("frontend/ads/update/5"));
        QCOMPARE(AddRepository::getEndpoint(QStringLiteral("tmp_files_destroy"), 9),
                 QStringLiteral("frontend/tmp_files/destroy/9"));
        try {
            AddRepository::getEndpoint(QStringLiteral("ads_delete"));
            QFAIL("no failure");
        } catch (const ApiException &error) {
            // message() is the bare text; the "Exception: " seen in other tests is added by
            // toString().
            QCOMPARE(error.message(), QStringLiteral("Unknown endpoint: ads_delete"));
        }
    }

    // The roots are optional in the answer but strictly typed when present. In the "type" rows
    // both roots stay unset, so a tree that fails to parse leaves no half-filled state behind.
    void treeRoots_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("rootId");
        QTest::addColumn<QString>("rootName");
        QTest::newRow("named root") << R"({"data": [{"id": 1}], "root_id": 0, "root_name": "همه"})"
                                    << "ok" << "0" << "همه";
        // Id and name fall back separately: the id 5 is kept while the missing name gets the
        // default caption.
        QTest::newRow("no root name") << R"({"data": [{"id": 1}], "root_id": 5})" << "ok" << "5"
                                      << "انتخاب دسته‌بندی";
        QTest::newRow("no root") << R"({"data": []})" << "ok" << "none" << "انتخاب دسته‌بندی";
        QTest::newRow("text root id") << R"({"data": [], "root_id": "3"})" << "type" << "none" << "none";
        QTest::newRow("numeric name") << R"({"data": [], "root_name": 4})" << "type" << "none" << "none";
        // One bad item fails the whole tree; the valid item before it is not delivered on its own.
        QTest::newRow("item not an object") << R"({"data": [{"id": 1}, 2]})" << "type" << "none" << "none";
        QTest::newRow("numeric version") << R"({"data": [], "version": 2})" << "type" << "none" << "none";
    }
    void treeRoots()
    {
        QFETCH(QString, answer);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"), json(answer));
        const auto result = categories();
        // Type errors are reduced to "type", so their wording may change without breaking the
        // rows. Any other error shows its full text.
        QTEST(result.ok() ? QStringLiteral("ok") : (result.error().kind() == ApiException::Kind::Type ? QStringLiteral("type") : result.error().toString()), "outcome");
        // The roots are read from the repository after the load, since the returned list holds
        // just the categories.
        const auto id = m_repo->categoryRootId();
        QTEST(id ? QString::number(*id) : QStringLiteral("none"), "rootId");
        QTEST(m_repo->categoryRootName().value_or(QStringLiteral("none")), "rootName");
    }

    // Locations have their own default caption, different from the one for categories, while a
    // missing root id again stays without a value.
    void locationRootNameDefault()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/locations/flat"),
                          json(R"({"data": [{"id": 1, "has_children": true}]})"));
        QVERIFY(locations().ok());
        QCOMPARE(m_repo->locationRootName(), std::optional<QString>(QStringLiteral("انتخاب موقعیت")));
        QCOMPARE(m_repo->locationRootId(), std::nullopt);
    }

    void categoryCache_data()
    {
        QTest::addColumn<QString>("firstAnswer");
        QTest::addColumn<int>("hoursLater");
        QTest::addColumn<bool>("useCache");
        QTest::addColumn<int>("requests");
        const QString tree = QStringLiteral(R"({"data": [{"id": 1}], "root_id": 0})");
        // With a limit of six hours, or 21600 seconds, five hours (18000) is still inside and
        // seven hours (25200) is past it.
        QTest::newRow("five hours: kept") << tree << 5 << true << 1;
        QTest::newRow("seven hours: asked again") << tree << 7 << true << 2;
        QTest::newRow("forced") << tree << 0 << false << 2;
        // No time passes in this row, so the second request is due to the empty list alone.
        // Location trees behave differently, see emptyLocationTreeIsKept().
        QTest::newRow("empty tree never kept") << R"({"data": []})" << 0 << true << 2;
    }
    void categoryCache()
    {
        QFETCH(QString, firstAnswer);
        QFETCH(int, hoursLater);
        QFETCH(bool, useCache);
        // The first answer is scripted for one use, and the next serves any later request. Their
        // different ids and roots show which of the two a result came from.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(firstAnswer), 1);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(R"({"data": [{"id": 2}], "root_id": 9})"));
        QVERIFY(categories().ok());
        m_now = m_now.addSecs(hoursLater * 3600);
        const auto second = categories(useCache);
        QVERIFY(second.ok());
        QTEST(int(m_service->requestsTo(QStringLiteral("frontend/ads/categories/flat")).size()), "requests");
        // A kept tree comes with the roots of the answer that filled it.
        if (m_service->requests().size() == 1)
            QCOMPARE(m_repo->categoryRootId(), std::optional<qint64>(0));
        else
            QCOMPARE(second.value().first().id, 2);
    }

    // An empty location list is cached, unlike an empty category list. The reads happen at hours
    // 0, 5 and 7. The last one asks again although the previous read was just two hours earlier,
    // so reading from the cache does not extend its life.
    void emptyLocationTreeIsKept()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/locations/flat"), json(R"({"data": []})"));
        QVERIFY(locations().ok());
        m_now = m_now.addSecs(5 * 3600);
        QVERIFY(locations().ok());
        QCOMPARE(m_service->requests().size(), 1);
        m_now = m_now.addSecs(2 * 3600);
        QVERIFY(locations().ok());
        QCOMPARE(m_service->requests().size(), 2);
    }

    // The forced reload skips the cache but must not clear it when it fails. The count of two
    // covers the first load and the failed one; the third call is answered from the cache.
    void failedLoadKeepsCache()
    {
        QVERIFY(categories().ok());
        const auto kept = m_repo->categoryRootName();
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(R"({"message": "down"})", 503));
        const auto failed = categories(false);
        // The JSON body appears in the error text as {message: down}, without quotes.
        QCOMPARE(outcome(failed), QStringLiteral("Exception: API Error: 503 - {message: down}"));
        QCOMPARE(m_repo->categoryRootName(), kept);
        QVERIFY(categories().ok());
        QCOMPARE(m_service->requests().size(), 2);
    }

    // For form definitions the "succeed" flag is ignored and the data decides: a refusal with a
    // category passes, while data without one is a Type error. The second call uses the same id
    // and gets the new answer, so forms are not cached as the trees are.
    void formDefinitionIsReturnedWhateverItsSucceed()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
                          json(R"({"succeed": false, "message": "x", "data": {"category": {"id": 4}}})"));
        const auto result = createForm(4);
        QVERIFY(result.ok());
        QCOMPARE(result.value().data.category.id, 4);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/create"),
                          json(R"({"data": {"base_fields": {}}})"));
        QCOMPARE(createForm(4).error().kind(), ApiException::Kind::Type);
    }

    void upload_data()
    {
        QTest::addColumn<QString>("answer");  // "" uses the fake service's own route
        QTest::addColumn<QString>("outcome");
        QTest::newRow("service record") << "" << "ok";
        // An id is enough for a valid record. Name and url become null, the other texts empty and
        // the size 0.
        QTest::newRow("only id") << R"({"succeed": true, "data": {"id": 12}})"
                                 << R"({"id":12,"name":null,"disk":"","path":"","mime_type":"","size":0,"url":null})";
        // The text for a refused upload is chosen in steps: the first entry of errors.file, then
        // the message, then a fixed text. Here the first of two entries wins over "m"; the next
        // two rows take away one source each.
        QTest::newRow("file error") << R"({"succeed": false, "message": "m", "errors": {"file": ["حجم زیاد", "x"]}})"
                                    << "Exception: حجم زیاد";
        QTest::newRow("empty file errors") << R"({"succeed": false, "message": "m", "errors": {"file": []}})"
                                           << "Exception: m";
        QTest::newRow("bare refusal") << R"({"succeed": false})" << "Exception: خطا در آپلود فایل موقت";
        QTest::newRow("no data") << R"({"succeed": true})" << "type";
        QTest::newRow("text id") << R"({"succeed": true, "data": {"id": "12"}})" << "type";
    }
    void upload()
    {
        QFETCH(QString, answer);
        if (!answer.isEmpty())
            m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/tmp_files/upload"), json(answer));
        const auto result = upload(file(QStringLiteral("photo.jpg"), QByteArray(2048, 'x')));
        QString text;
        // For the service's own record just "ok" is compared, as its id and url are not fixed in
        // advance; scripted answers are compared as the whole serialized record.
        if (result.ok())
            text = answer.isEmpty() ? QStringLiteral("ok") : QString::fromStdString(result.value().toJson().dump());
        else
            text = result.error().kind() == ApiException::Kind::Type ? QStringLiteral("type") : result.error().toString();
        QTEST(text, "outcome");
        // A failed QTEST above leaves the function, so value() is not reached for a failed upload.
        // The content is 2048 times "x", so image/jpeg cannot stem from the bytes themselves.
        if (answer.isEmpty()) {
            QVERIFY(result.value().id > 0);
            QCOMPARE(result.value().name, std::optional<QString>(QStringLiteral("photo.jpg")));
            QCOMPARE(result.value().mimeType, QStringLiteral("image/jpeg"));
            QCOMPARE(result.value().size, 2048);
            QVERIFY(result.value().url->startsWith(m_service->origin()));
        }
    }

    // Uses no script: the fake service itself refuses the text file, and its message reaches the
    // caller unchanged behind the prefix.
    void uploadRefusedByService()
    {
        const auto result = upload(file(QStringLiteral("notes.txt"), "text"));
        QCOMPARE(outcome(result), QStringLiteral("Exception: فرمت فایل باید jpg، png یا webp باشد."));
    }

    // The context object decides whether a callback may still run. Once it is destroyed, an answer
    // that arrives later must not call back, as the receiver's captured state may be gone.
    void lateAnswerForGoneContextIsDropped()
    {
        fake::ScriptedAnswer slow = json(R"({"data": []})");
        slow.delayMs = 200;
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"), slow);
        auto context = std::make_unique<QObject>();
        bool called = false;
        m_repo->fetchCategoriesFlat(true, context.get(), [&](const auto &) { called = true; });
        // The request has to be on its way before the context goes; otherwise the test would cover
        // a call dropped before sending instead of a late answer.
        QVERIFY(waitUntil([&] { return !m_service->requests().isEmpty(); }));
        context.reset();
        velmora::testing::allowStrayEffects(400);  // past the answer's delay
        QVERIFY(!called);
    }
};

// The repository works through an event loop, which this main supplies without needing a display.
QTEST_GUILESS_MAIN(TestAddRepository)
#include "tst_add_repository.moc"
