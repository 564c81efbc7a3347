// The ads REST layer against the fake service: the exact requests it sends, how it reads
// the answers, its caches on an injected clock, and the like and save toggles.
#include "modules/ads/data/ads_repository.h"

#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QTest>

#include <memory>

using namespace velmora;
using namespace velmora::ads;
using nlohmann::ordered_json;
using velmora::testing::waitUntil;

namespace {

// The token init() puts into the secure store; expected queries therefore end in "api_token=tok-1"
// unless a test changes the store.
const QString kToken = QStringLiteral("tok-1");
// Stands for "not given" in text columns of the test data, where an empty text is a case of its
// own.
const QString kNone = QStringLiteral("<none>");

// Makes a scripted answer from JSON text. The body is sent as UTF-8, and the text need not be a
// valid answer: many rows script wrong kinds on purpose.
fake::ScriptedAnswer json(const QString &text, int status = 200)
{
    fake::ScriptedAnswer answer;
    answer.status = status;
    answer.body = text.toUtf8();
    return answer;
}

// Method, decoded path and the query exactly as it went over the wire.
QString target(const fake::RecordedRequest &request)
{
    // The raw query is used so that the encoding and the order of the parameters are part of the
    // comparison: after decoding, "+" and "%20" would look the same. The "?" is added even when
    // the query is empty.
    return request.method + u' ' + request.path + u'?' + QString::fromLatin1(request.rawQuery);
}

template <typename T>
QString errorText(const ApiResultOf<T> &result)
{
    return result.ok() ? QStringLiteral("ok") : result.error().toString();
}

}  // namespace

// Tests call the repository through small wrappers that turn its callbacks into returned values,
// then look at the requests the service recorded and at the state the repository kept. Time is the
// fixture's own, so cache ages are set and not waited for.
class TestAdsRepository : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<fake::FakeService> m_service;
    // The channel between the repository and the secure store. Both get a plain pointer to it, so
    // it has to outlive them.
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    // The repository's present time. Its clock reads this member on each call, so moving it
    // forward ages the caches at once.
    QDateTime m_now;
    std::unique_ptr<AdsRepository> m_repo;

    // Starts a request and runs the event loop until its callback has delivered a result. The
    // callback writes into a local, so returning after a timeout would leave a late answer a dead
    // variable to write to; qFatal ends the run instead. QVERIFY is no option here, since it
    // returns without a value.
    template <typename T, typename Start>
    ApiResultOf<T> await(Start start)
    {
        std::optional<ApiResultOf<T>> result;
        start([&result](const ApiResultOf<T> &r) { result.emplace(r); });
        if (!waitUntil([&] { return result.has_value(); }))
            qFatal("no result");
        return *result;
    }
    // By default asks for the first page of location 1 with no other condition, so a test names
    // just what it is about. The fixture is the context object and outlives the wait.
    ApiResultOf<QList<AdModel>> fetchAds(int page = 1, std::optional<qint64> category = {},
                                         qint64 location = 1,
                                         std::optional<QString> search = {},
                                         std::optional<qint64> user = {},
                                         std::optional<ordered_json> filters = {})
    {
        return await<QList<AdModel>>([&](auto done) {
            m_repo->fetchAds(page, category, location, search, user, filters, this, done);
        });
    }
    ApiResultOf<QList<CategoryFlatModel>> fetchCategoriesFlat()
    {
        return await<QList<CategoryFlatModel>>(
            [&](auto done) { m_repo->fetchCategoriesFlat(this, done); });
    }
    ApiResultOf<QList<LocationFlatModel>> fetchLocationsFlat(int depth)
    {
        return await<QList<LocationFlatModel>>(
            [&](auto done) { m_repo->fetchLocationsFlat(depth, this, done); });
    }
    ApiResultOf<AdCategoryFilterFieldModel> fetchFilterField(qint64 id)
    {
        return await<AdCategoryFilterFieldModel>(
            [&](auto done) { m_repo->fetchCategoryFilterField(id, this, done); });
    }
    // The total for this path since init(). The cache tests rest on it: a count that stays the
    // same means the repository answered from memory.
    qsizetype requestsTo(const QString &path) const { return m_service->requestsTo(path).size(); }

private slots:
    // Runs before each test and each data row, so no row sees the caches, scripts or token of
    // another. The service listens before its address is handed to the repository, and the
    // messenger exists before the two objects that use it.
    void init()
    {
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_secure->values.insert(QStringLiteral("auth_api_token"), kToken);
        // A fixed start keeps results independent of the machine's clock; just the distance from
        // it matters to the caches.
        m_now = QDateTime(QDate(2024, 10, 1), QTime(12, 0));
        m_repo = std::make_unique<AdsRepository>(ApiService(m_service->apiBase()),
                                                 m_messenger.get(), [this] { return m_now; });
    }
    // Takes the objects down in the reverse order of init(): repository and store hold the
    // messenger's pointer and go before it, and the service goes last.
    void cleanup()
    {
        m_repo.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    // ---- Requests ------------------------------------------------------------------------

    void adsRequest_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<qint64>("category");  // -1: none
        QTest::addColumn<qint64>("location");
        QTest::addColumn<QString>("search");   // kNone: none
        QTest::addColumn<qint64>("user");      // -1: none
        QTest::addColumn<QString>("filters");  // JSON object, or "" for none
        QTest::addColumn<QString>("query");    // before "&api_token=tok-1"

        const QString base = QStringLiteral("page=1&per_page=15");
        QTest::newRow("first page, whole country")
            << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1) << ""
            << base + "&location_id=1";
        // Sets everything at once to pin the order. The three Persian letters take two UTF-8 bytes
        // each and so become six escapes, and the filter k becomes filter[k] with its brackets
        // escaped.
        QTest::newRow("everything, in order")
            << 3 << qint64(21) << qint64(101) << "پژو" << qint64(7) << R"({"k": 12})"
            << "page=3&per_page=15&q=%D9%BE%DA%98%D9%88&category_id=21&location_id=101"
               "&user_id=7&filter%5Bk%5D=12";
        // A blank is sent as "+", the form encoding, not as "%20".
        QTest::newRow("two words") << 1 << qint64(-1) << qint64(1) << "a b" << qint64(-1) << ""
                                   << base + "&q=a+b&location_id=1";
        // Characters with a meaning in a query are escaped, a real plus among them, which would
        // otherwise read as a blank. The four marks "~_.-" go as they are.
        QTest::newRow("reserved characters")
            << 1 << qint64(-1) << qint64(1) << "a&b=c+d/é~_.-" << qint64(-1) << ""
            << base + "&q=a%26b%3Dc%2Bd%2F%C3%A9~_.-&location_id=1";
        // The search text is not trimmed: two blanks go out as "++". Just the empty text in the
        // next row counts as no search.
        QTest::newRow("blanks are a search") << 1 << qint64(-1) << qint64(1) << "  "
                                             << qint64(-1) << "" << base + "&q=++&location_id=1";
        QTest::newRow("empty search is none") << 1 << qint64(-1) << qint64(1) << ""
                                              << qint64(-1) << "" << base + "&location_id=1";
        // 0 is a category like another; leaving the parameter out depends on there being no value,
        // not on the value.
        QTest::newRow("category 0 is sent") << 1 << qint64(0) << qint64(1) << kNone << qint64(-1)
                                            << "" << base + "&category_id=0&location_id=1";
        // An object filter is a range: min and max each become a parameter of their own under the
        // filter's key.
        QTest::newRow("range") << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1)
                               << R"({"k": {"min": 100, "max": 900}})"
                               << base + "&location_id=1&filter%5Bk%5D%5Bmin%5D=100"
                                         "&filter%5Bk%5D%5Bmax%5D=900";
        // A bound may be a text or a number. One that is blank is left out and the other still
        // goes; the next row shows the same for null.
        QTest::newRow("only min; blank max") << 1 << qint64(-1) << qint64(1) << kNone
                                             << qint64(-1)
                                             << R"({"k": {"min": "5", "max": "  "}})"
                                             << base + "&location_id=1&filter%5Bk%5D%5Bmin%5D=5";
        QTest::newRow("only max") << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1)
                                  << R"({"k": {"max": 7, "min": null}})"
                                  << base + "&location_id=1&filter%5Bk%5D%5Bmax%5D=7";
        // Blanks decide whether a bound is empty but are not removed from one that is sent: " 5 "
        // becomes "+5+". Plain values and list items, below, are trimmed.
        QTest::newRow("bound keeps its blanks") << 1 << qint64(-1) << qint64(1) << kNone
                                                << qint64(-1) << R"({"k": {"min": " 5 "}})"
                                                << base + "&location_id=1&filter%5Bk%5D%5Bmin%5D=+5+";
        // A list repeats the key with empty brackets once per item, and the number 3 and the text
        // "7" are written alike.
        QTest::newRow("list") << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1)
                              << R"({"k": [3, "7"]})"
                              << base + "&location_id=1&filter%5Bk%5D%5B%5D=3"
                                        "&filter%5Bk%5D%5B%5D=7";
        // Of four items one remains: " x y " loses its outer blanks and keeps the inner one, and
        // the empty, null and blank items send nothing.
        QTest::newRow("list skips empty and null, trims")
            << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1)
            << R"({"k": [" x y ", "", null, "  "]})"
            << base + "&location_id=1&filter%5Bk%5D%5B%5D=x+y";
        QTest::newRow("key trimmed, value trimmed")
            << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1) << R"({" رنگ ": " سفید "})"
            << base + "&location_id=1&filter%5B%D8%B1%D9%86%DA%AF%5D=%D8%B3%D9%81%DB%8C%D8%AF";
        // A blank key drops its entry even though there is a value, since no name would be left
        // between the brackets.
        QTest::newRow("nothing for empty, null or blank key")
            << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1)
            << R"({"a": "", "b": null, "  ": "x", "c": "   "})" << base + "&location_id=1";
        QTest::newRow("boolean and number") << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1)
                                            << R"({"a": true, "b": 2.5})"
                                            << base + "&location_id=1&filter%5Ba%5D=true"
                                                      "&filter%5Bb%5D=2.5";
        // ordered_json keeps the keys as written, z before a. The library's default json type
        // sorts them and would turn the query round.
        QTest::newRow("entries keep their order")
            << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1) << R"({"z": 1, "a": 2})"
            << base + "&location_id=1&filter%5Bz%5D=1&filter%5Ba%5D=2";
        QTest::newRow("empty map") << 1 << qint64(-1) << qint64(1) << kNone << qint64(-1) << "{}"
                                   << base + "&location_id=1";
    }
    void adsRequest()
    {
        QFETCH(int, page);
        QFETCH(qint64, category);
        QFETCH(qint64, location);
        QFETCH(QString, search);
        QFETCH(qint64, user);
        QFETCH(QString, filters);
        QFETCH(QString, query);
        // An empty list is enough of an answer, as the test looks at the request alone.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(R"({"data": []})"));

        // Turns the markers of the data table back into missing values. An empty search is passed
        // on as an empty text, not as none, so that row tests how the repository itself treats it.
        const auto result = fetchAds(
            page, category < 0 ? std::nullopt : std::optional(category), location,
            search == kNone ? std::nullopt : std::optional(search),
            user < 0 ? std::nullopt : std::optional(user),
            filters.isEmpty() ? std::nullopt
                              : std::optional(ordered_json::parse(filters.toStdString())));
        QVERIFY(result.ok());
        QCOMPARE(target(m_service->lastRequest()),
                 "GET frontend/ads/index?" + query + "&api_token=" + kToken);
    }

    // The operation is a small command: a name, then an id and a flag where needed.
    // include_categories is sent for a level either way, while parent_id goes out just when there
    // is a parent.
    void otherRequests_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("request");
        QTest::newRow("root level")
            << "categories" << "GET frontend/ads/categories?include_categories=true&api_token=tok-1";
        QTest::newRow("level of a parent, without categories")
            << "categories 5 false"
            << "GET frontend/ads/categories?parent_id=5&include_categories=false&api_token=tok-1";
        QTest::newRow("flat categories")
            << "flat" << "GET frontend/ads/categories/flat?api_token=tok-1";
        QTest::newRow("flat locations") << "locations 2"
                                        << "GET frontend/locations/flat?depth=2&api_token=tok-1";
        QTest::newRow("filter definition")
            << "filter 8"
            << "GET frontend/ads/categories/filter?attr_category_filter_id=8&api_token=tok-1";
        QTest::newRow("ad") << "show 1001" << "GET frontend/ads/show/1001?api_token=tok-1";
        QTest::newRow("like") << "like 1001" << "POST frontend/ads/like/1001?api_token=tok-1";
        QTest::newRow("save") << "bookmark 1001"
                              << "POST frontend/ads/bookmark/1001?api_token=tok-1";
    }
    void otherRequests()
    {
        QFETCH(QString, operation);
        const QStringList words = operation.split(u' ');
        const QString name = words.at(0);
        // value(1) gives an empty text when the command has no id, which converts to 0.
        const qint64 id = words.value(1).toLongLong();
        bool answered = false;
        // A generic lambda, because the operations deliver results of different types. It notes
        // that an answer came, whether good or bad.
        auto done = [&answered](const auto &) { answered = true; };
        // The number of words decides whether there is a parent: a missing id has become 0 by now
        // and would look like a real one.
        if (name == QLatin1String("categories"))
            m_repo->fetchCategories(words.value(2) != QLatin1String("false"),
                                    words.size() > 1 ? std::optional(id) : std::nullopt, this,
                                    done);
        else if (name == QLatin1String("flat"))
            m_repo->fetchCategoriesFlat(this, done);
        else if (name == QLatin1String("locations"))
            m_repo->fetchLocationsFlat(int(id), this, done);
        else if (name == QLatin1String("filter"))
            m_repo->fetchCategoryFilterField(id, this, done);
        else if (name == QLatin1String("show"))
            m_repo->fetchAdDetails(id, this, done);
        else if (name == QLatin1String("like"))
            m_repo->toggleLike(id, this, done);
        else
            m_repo->toggleBookmark(id, this, done);
        QVERIFY(waitUntil([&] { return answered; }));
        const fake::RecordedRequest request = m_service->lastRequest();
        QTEST(target(request), "request");
        // The toggles name the ad in the path and send an empty JSON object as the body, with no
        // wish for "on" or "off" in it.
        if (request.method == QLatin1String("POST")) {
            QCOMPARE(request.body, QByteArray("{}"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        }
    }

    // The token is read from the secure store for every request and encoded like any other
    // value; without one the parameter still goes, empty.
    void token_data()
    {
        QTest::addColumn<QString>("stored");  // kNone: nothing stored
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "tok-1" << false << "api_token=tok-1";
        QTest::newRow("reserved characters")
            << "a b+c/é&x=y" << false << "api_token=a+b%2Bc%2F%C3%A9%26x%3Dy";
        QTest::newRow("nothing stored") << kNone << false << "api_token=";
        QTest::newRow("read fails") << "tok-1" << true << "api_token=";
    }
    void token()
    {
        QFETCH(QString, stored);
        QFETCH(bool, failRead);
        QFETCH(QString, sent);
        // init() has stored a token already; it has to go, or the row with nothing stored would
        // not test that case.
        m_secure->values.clear();
        if (stored != kNone)
            m_secure->values.insert(QStringLiteral("auth_api_token"), stored);
        m_secure->failReads = failRead;
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(R"({"data": []})"));

        QVERIFY(fetchAds().ok());
        QVERIFY(fetchCategoriesFlat().ok());
        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), 2);
        // The list has other parameters in front, so the token is looked for at the end. The flat
        // tree has no others, so there the whole query is compared.
        QVERIFY(QString::fromLatin1(requests.at(0).rawQuery).endsWith(u'&' + sent));
        QCOMPARE(QString::fromLatin1(requests.at(1).rawQuery), sent);
    }

    // Changes the stored token between two requests of the same repository: one that had kept the
    // first value would send "tok-1" again.
    void tokenReadEachTime()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(R"({"data": []})"));
        QVERIFY(fetchAds().ok());
        m_secure->values.insert(QStringLiteral("auth_api_token"), QStringLiteral("tok-2"));
        QVERIFY(fetchAds().ok());
        QVERIFY(m_service->lastRequest().rawQuery.endsWith("&api_token=tok-2"));
    }

    // The third column holds the path or, where the name or id is refused, the text of the
    // exception. An id is required for "show" and "bookmark", ignored for "index", and 0 is a
    // proper one. Names match by exact case, so "Show" is unknown.
    void getEndpoint_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");  // -1: none
        QTest::addColumn<QString>("path");
        QTest::newRow("index") << "index" << qint64(-1) << "frontend/ads/index";
        QTest::newRow("index ignores an id") << "index" << qint64(4) << "frontend/ads/index";
        QTest::newRow("show") << "show" << qint64(12) << "frontend/ads/show/12";
        QTest::newRow("update") << "update" << qint64(3) << "frontend/ads/update/3";
        QTest::newRow("destroy") << "destroy" << qint64(3) << "frontend/ads/destroy/3";
        QTest::newRow("store") << "store" << qint64(-1) << "frontend/ads/store";
        QTest::newRow("categories_flat") << "categories_flat" << qint64(-1)
                                         << "frontend/ads/categories/flat";
        QTest::newRow("category_filter") << "category_filter" << qint64(-1)
                                         << "frontend/ads/categories/filter";
        QTest::newRow("locations_flat") << "locations_flat" << qint64(-1)
                                        << "frontend/locations/flat";
        QTest::newRow("like") << "like" << qint64(0) << "frontend/ads/like/0";
        QTest::newRow("bookmark without id") << "bookmark" << qint64(-1)
                                             << "Exception: id is required";
        QTest::newRow("show without id") << "show" << qint64(-1) << "Exception: id is required";
        QTest::newRow("unknown") << "Show" << qint64(1) << "Exception: Unknown endpoint: Show";
    }
    void getEndpoint()
    {
        QFETCH(QString, name);
        QFETCH(qint64, id);
        QString path;
        // The path is built without a request, so a refusal is thrown right here and not delivered
        // as a failed result.
        try {
            path = AdsRepository::getEndpoint(name, id < 0 ? std::nullopt : std::optional(id));
        } catch (const ApiException &error) {
            path = error.toString();
        }
        QTEST(path, "path");
    }

    // ---- Answers -------------------------------------------------------------------------

    void adsAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("read");        // ids, or the error kind
        QTest::addColumn<QString>("pagination");  // stored afterwards, kNone when none
        // The id "2" given as a text is read as the number 2.
        QTest::newRow("items and paging")
            << R"({"data": [{"id": 1}, {"id": "2"}], "pagination": {"current_page": 1}})"
            << "1,2" << R"({"current_page":1})";
        QTest::newRow("no data") << "{}" << "" << kNone;
        QTest::newRow("null data") << R"({"data": null, "pagination": null})" << "" << kNone;
        QTest::newRow("data is a text") << R"({"data": "x", "pagination": {"a": 1}})" << "Type"
                                        << kNone;
        QTest::newRow("an item that is not an object fails the whole answer")
            << R"({"data": [{"id": 1}, 5], "pagination": {"a": 1}})" << "Type"
            << R"({"a":1})";
        QTest::newRow("paging is a list") << R"({"data": [], "pagination": []})" << "Type"
                                          << kNone;
        // Digits in Persian script do not make a price, and one bad item costs the good one beside
        // it: there is no partial list.
        QTest::newRow("a bad price fails the whole answer")
            << R"({"data": [{"id": 1}, {"id": 2, "price": "۱۰"}]})" << "Type" << kNone;
        // Badges are treated more loosely than items: the text and the number are passed over and
        // the ad is still read.
        QTest::newRow("badges skip what is not an object")
            << R"({"data": [{"id": 3, "badges": ["x", 1, {"label": "فوری"}]}]})" << "3"
            << kNone;
    }
    void adsAnswer()
    {
        QFETCH(QString, answer);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(answer));
        const auto result = fetchAds();
        QString read;
        if (result.ok()) {
            QStringList ids;
            for (const AdModel &ad : result.value())
                ids.append(QString::number(ad.id));
            read = ids.join(u',');
        } else {
            // The rows expect one kind of failure, so any other kind stops the test here with its
            // own message.
            QCOMPARE(result.error().kind(), ApiException::Kind::Type);
            read = QStringLiteral("Type");
        }
        QTEST(read, "read");
        // Read from the repository and not from the result, because it is kept even for some
        // answers that fail.
        const auto &pagination = m_repo->pagination();
        QTEST(pagination ? QString::fromStdString(pagination->dump()) : kNone, "pagination");
    }

    // An HTTP error reaches the caller with its status and its body, the body written as a map
    // without quotes.
    void failuresPassThrough()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(R"({"message": "توکن نامعتبر", "succeed": false})", 401));
        const auto result = fetchAds();
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), ApiException::Kind::Http);
        QCOMPARE(result.error().toString(),
                 QStringLiteral("Exception: API Error: 401 - {message: توکن نامعتبر, succeed: false}"));
        // The list makes no envelope test: a refusal in a 2xx answer is an empty page.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(R"({"succeed": false, "message": "x"})"));
        const auto refused = fetchAds();
        QVERIFY(refused.ok());
        QVERIFY(refused.value().isEmpty());
    }

    // Uses the service's own data. The result carries the categories, while the rest of the level,
    // such as its parent, the way back, filters and breadcrumbs, is read from the repository and
    // describes the level loaded last.
    void categoriesLevel()
    {
        const auto result = await<QList<CategoryModel>>(
            [&](auto done) { m_repo->fetchCategories(true, 21, this, done); });
        QVERIFY(result.ok());
        QVERIFY(!result.value().isEmpty());
        QCOMPARE(m_repo->parentId(), std::optional<qint64>(21));
        QCOMPARE(m_repo->canBack(), true);
        QCOMPARE(m_repo->showAll(), true);
        // The way back from 21 leads to 2, the entry before it in the trail checked below.
        QCOMPARE(m_repo->backTo(), std::optional<qint64>(2));
        QVERIFY(!m_repo->filters().isEmpty());
        QStringList crumbs;
        for (const CategoryBreadcrumb &crumb : m_repo->breadcrumbs())
            crumbs.append(QString::number(crumb.id) + u':' + crumb.name);
        QCOMPARE(crumbs, QStringList({QStringLiteral("0:همه آگهی‌ها"),
                                      QStringLiteral("2:وسایل نقلیه"),
                                      QStringLiteral("21:خودرو")}));

        // The root level has no parent and no way back.
        QVERIFY(await<QList<CategoryModel>>(
                    [&](auto done) { m_repo->fetchCategories(true, std::nullopt, this, done); })
                    .ok());
        // These values were set by the level before, so the test also shows that a root answer
        // clears them. One crumb remains, the root's own.
        QCOMPARE(m_repo->parentId(), std::nullopt);
        QCOMPARE(m_repo->canBack(), false);
        QCOMPARE(m_repo->backTo(), std::nullopt);
        QCOMPARE(m_repo->breadcrumbs().size(), 1);
    }

    // Values are kept as they are read; a later key of the wrong kind fails the answer.
    void categoriesStrictKeys_data()
    {
        // The keys are read in order: data, parent_id, can_back, back_to, filters, breadcrumbs.
        // What was read before the bad key stays and what follows is not reached. With parent_id
        // "5" nothing is kept, not even the can_back true after it; with back_to 2.0 the parent 5
        // and can_back true are kept. A can_back of 1 is no failure but reads as false.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("kept");  // parentId canBack backTo filters
        QTest::newRow("parent as text") << R"({"parent_id": "5", "can_back": true})"
                                        << "none false none 0";
        QTest::newRow("back_to as real") << R"({"parent_id": 5, "can_back": true, "back_to": 2.0})"
                                         << "5 true none 0";
        QTest::newRow("filters with a text item")
            << R"({"parent_id": 5, "can_back": 1, "back_to": 2, "filters": ["x"]})"
            << "5 false 2 0";
        QTest::newRow("breadcrumbs as object")
            << R"({"parent_id": 5, "back_to": 2, "filters": [{"id": 1}], "breadcrumbs": {}})"
            << "5 false 2 1";
        QTest::newRow("data item not an object") << R"({"data": [1], "parent_id": 5})"
                                                 << "none false none 0";
    }
    void categoriesStrictKeys()
    {
        QFETCH(QString, answer);
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories"),
                          json(answer));
        const auto result = await<QList<CategoryModel>>(
            [&](auto done) { m_repo->fetchCategories(true, 5, this, done); });
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), ApiException::Kind::Type);
        // Each row has a new repository, so "none", "false" and 0 are the values it started with
        // and mean that the key was not stored.
        auto orNone = [](std::optional<qint64> v) { return v ? QString::number(*v) : "none"; };
        QTEST(QStringList({orNone(m_repo->parentId()), m_repo->canBack() ? "true" : "false",
                           orNone(m_repo->backTo()), QString::number(m_repo->filters().size())})
                  .join(u' '),
              "kept");
    }

    // An answer without a root id has none, and one without a root name gets a fixed caption, a
    // different one for categories and for locations.
    void flatRoots()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(R"({"data": [{"id": 1}]})"), 1);
        QVERIFY(fetchCategoriesFlat().ok());
        QCOMPARE(m_repo->categoriesFlatRootId(), std::nullopt);
        QCOMPARE(m_repo->categoriesFlatRootName(), QStringLiteral("انتخاب دسته‌بندی"));

        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/locations/flat"),
                          json(R"({"data": [], "root_id": 1, "root_name": "همه ایران"})"), 1);
        QVERIFY(fetchLocationsFlat(2).ok());
        QCOMPARE(m_repo->locationsRootId(), std::optional<qint64>(1));
        QCOMPARE(m_repo->locationsRootName(), QStringLiteral("همه ایران"));
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/locations/flat"),
                          json(R"({"data": []})"), 1);
        // Asks for another depth, since depth 2 would now come from the cache and leave the roots
        // as they are. This answer has none, so the earlier 1 and its name must give way.
        QVERIFY(fetchLocationsFlat(3).ok());
        QCOMPARE(m_repo->locationsRootId(), std::nullopt);
        QCOMPARE(m_repo->locationsRootName(), QStringLiteral("انتخاب شهر"));
    }

    // ---- Caches --------------------------------------------------------------------------

    void categoriesFlatCache_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("requests");
        QTest::newRow("at once") << 0 << 1;
        QTest::newRow("just under six hours") << 21599 << 1;
        QTest::newRow("exactly six hours") << 21600 << 2;
        QTest::newRow("a day") << 86400 << 2;
    }
    void categoriesFlatCache()
    {
        QFETCH(int, ageSeconds);
        const auto first = fetchCategoriesFlat();
        QVERIFY(first.ok());
        QVERIFY(!first.value().isEmpty());
        // The tree's time was taken before this step, so its age is now exactly ageSeconds.
        m_now = m_now.addSecs(ageSeconds);
        const auto second = fetchCategoriesFlat();
        QVERIFY(second.ok());
        QCOMPARE(second.value(), first.value());
        QTEST(int(requestsTo(QStringLiteral("frontend/ads/categories/flat"))), "requests");
    }

    // An empty tree counts as nothing cached, so three calls make three requests, although no time
    // passes between them. Locations behave differently, as a test below shows.
    void emptyCategoryTreeNotReused()
    {
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(R"({"data": [], "root_id": 0})"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(fetchCategoriesFlat().ok());
        QCOMPARE(requestsTo(QStringLiteral("frontend/ads/categories/flat")), 3);
    }

    // The tree of a failed answer is stored before the failing key, but without its time.
    void failedCategoryTreeNotReused()
    {
        // The version as a number is what fails the answer. It comes after the data, so the tree
        // with its one category is already stored. The script covers one request and the next gets
        // the service's own answer.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/flat"),
                          json(R"({"data": [{"id": 1}], "root_id": 0, "version": 3})"), 1);
        QVERIFY(!fetchCategoriesFlat().ok());
        // The tree can be read although the call failed. The second request below shows that
        // having a tree is not enough for the cache: without a time it is not reused.
        QCOMPARE(m_repo->categoriesFlat().size(), 1);
        QVERIFY(fetchCategoriesFlat().ok());
        QCOMPARE(requestsTo(QStringLiteral("frontend/ads/categories/flat")), 2);
    }

    // Each depth has its own entry and its own age, while the root id and name exist once for all
    // depths.
    void locationsCachePerDepth()
    {
        const QString path = QStringLiteral("frontend/locations/flat");
        // Two answers for one request each, used in this order, so depth 2 holds id 2 and depth 3
        // holds id 3 and a mix-up would show.
        m_service->script(QStringLiteral("GET"), path,
                          json(R"({"data": [{"id": 2}], "root_id": 1, "root_name": "A"})"), 1);
        m_service->script(QStringLiteral("GET"), path,
                          json(R"({"data": [{"id": 3}], "root_id": 7, "root_name": "B"})"), 1);
        QCOMPARE(fetchLocationsFlat(2).value().at(0).id, qint64(2));
        QCOMPARE(fetchLocationsFlat(3).value().at(0).id, qint64(3));
        QCOMPARE(requestsTo(path), 2);

        // One second short of six hours: depth 2 still comes from memory and the count stays at 2.
        // The single second added below reaches the limit and brings the third request.
        m_now = m_now.addSecs(21599);
        const auto cached = fetchLocationsFlat(2);
        QCOMPARE(cached.value().at(0).id, qint64(2));
        QCOMPARE(requestsTo(path), 2);
        // A cached depth leaves the roots of the last answer from the network.
        QCOMPARE(m_repo->locationsRootId(), std::optional<qint64>(7));
        QCOMPARE(m_repo->locationsRootName(), QStringLiteral("B"));

        m_now = m_now.addSecs(1);
        QVERIFY(fetchLocationsFlat(2).ok());
        QCOMPARE(requestsTo(path), 3);
        QCOMPARE(m_service->lastRequest().rawQuery, QByteArray("depth=2&api_token=tok-1"));
    }

    // In contrast to the category tree, an empty list of locations is a valid entry and is not
    // asked for again.
    void emptyLocationsAreCached()
    {
        const QString path = QStringLiteral("frontend/locations/flat");
        m_service->script(QStringLiteral("GET"), path, json(R"({"data": []})"));
        QVERIFY(fetchLocationsFlat(2).ok());
        QVERIFY(fetchLocationsFlat(2).ok());
        QCOMPARE(requestsTo(path), 1);
    }

    // One entry per filter id: 6 is fetched once for two calls, and asking for 1 does not stand in
    // for it. The entry ages by the same six hours.
    void filterFieldCachePerId()
    {
        const QString path = QStringLiteral("frontend/ads/categories/filter");
        QCOMPARE(fetchFilterField(6).value().type, QStringLiteral("badge"));
        QCOMPARE(fetchFilterField(6).value().type, QStringLiteral("badge"));
        QCOMPARE(requestsTo(path), 1);
        QCOMPARE(fetchFilterField(1).value().type, QStringLiteral("range"));
        QCOMPARE(requestsTo(path), 2);
        m_now = m_now.addSecs(21600);
        QVERIFY(fetchFilterField(6).ok());
        QCOMPARE(requestsTo(path), 3);
    }

    void cachesArePerRepository()
    {
        QVERIFY(fetchCategoriesFlat().ok());
        // A second repository on the same service and clock starts with nothing cached, so the
        // caches belong to the object and are not shared by the class.
        m_repo = std::make_unique<AdsRepository>(ApiService(m_service->apiBase()),
                                                 m_messenger.get(), [this] { return m_now; });
        QVERIFY(fetchCategoriesFlat().ok());
        QCOMPARE(requestsTo(QStringLiteral("frontend/ads/categories/flat")), 2);
    }

    // ---- Single records and toggles ------------------------------------------------------

    void envelope_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("outcome");
        const QString adError = QStringLiteral("Exception: خطا در دریافت آگهی");
        QTest::newRow("ad refused without message") << "show" << R"({"succeed": false})"
                                                    << adError;
        QTest::newRow("ad refused, null message")
            << "show" << R"({"succeed": false, "message": null})" << adError;
        QTest::newRow("ad refused with message")
            << "show" << R"({"succeed": false, "message": "آگهی حذف شده است"})"
            << "Exception: آگهی حذف شده است";
        QTest::newRow("message in text form") << "show"
                                              << R"({"succeed": false, "message": 404})"
                                              << "Exception: 404";
        // A refusal is the boolean false and nothing else: 0 passes, and the data is read as
        // usual.
        QTest::newRow("succeed 0 is no refusal") << "show"
                                                 << R"({"succeed": 0, "data": {"id": 5}})"
                                                 << "id 5";
        // Null data gives an ad with its default id 0, while data of the wrong kind, in the next
        // row, is a failure.
        QTest::newRow("no data is an empty ad") << "show" << R"({"data": null})" << "id 0";
        QTest::newRow("data as list fails") << "show" << R"({"data": []})" << "Type";
        QTest::newRow("filter refused") << "filter" << R"({"succeed": false})"
                                        << "Exception: خطا در دریافت فیلتر";
        QTest::newRow("filter without data") << "filter" << R"({"succeed": true})" << "type ";
        QTest::newRow("like refused") << "like" << R"({"succeed": false})"
                                      << "Exception: خطا در ثبت لایک";
        // The flag is on for the boolean true alone. A missing flag, the text "true" or the other
        // toggle's key all read as off and are not errors.
        QTest::newRow("like on") << "like" << R"({"data": {"liked": true}})" << "true";
        QTest::newRow("like without flag") << "like" << R"({"data": {}})" << "false";
        QTest::newRow("like flag as text") << "like" << R"({"data": {"liked": "true"}})"
                                           << "false";
        QTest::newRow("like reads its own key") << "like" << R"({"data": {"bookmarked": true}})"
                                                << "false";
        QTest::newRow("save refused") << "bookmark" << R"({"succeed": false})"
                                      << "Exception: خطا در ذخیره آگهی (بوکمارک)";
        QTest::newRow("save on") << "bookmark" << R"({"data": {"bookmarked": true}})" << "true";
        QTest::newRow("save data as text") << "bookmark" << R"({"data": "x"})" << "Type";
    }
    void envelope()
    {
        QFETCH(QString, operation);
        QFETCH(QString, answer);
        // The wording of a Type error is not part of the test, so it is reduced to one word; other
        // errors keep their text, which the rows compare. Each branch must return a QString,
        // because the lambda has a single deduced return type.
        auto outcomeOf = [](const auto &result, auto describe) {
            if (result.ok())
                return describe(result.value());
            if (result.error().kind() == ApiException::Kind::Type)
                return QStringLiteral("Type");
            return result.error().toString();
        };
        QString outcome;
        if (operation == QLatin1String("show")) {
            m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/show/9"),
                              json(answer));
            outcome = outcomeOf(
                await<AdDetails>([&](auto done) { m_repo->fetchAdDetails(9, this, done); }),
                [](const AdDetails &ad) { return QStringLiteral("id ") + QString::number(ad.id); });
        } else if (operation == QLatin1String("filter")) {
            m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/categories/filter"),
                              json(answer));
            outcome = outcomeOf(fetchFilterField(9), [](const AdCategoryFilterFieldModel &field) {
                return QStringLiteral("type ") + field.type;
            });
        } else {
            // The operation's name is also the part of the path that is scripted, so both toggles
            // share this branch.
            const bool like = operation == QLatin1String("like");
            m_service->script(QStringLiteral("POST"),
                              QStringLiteral("frontend/ads/%1/9").arg(operation), json(answer));
            outcome = outcomeOf(await<bool>([&](auto done) {
                                    if (like)
                                        m_repo->toggleLike(9, this, done);
                                    else
                                        m_repo->toggleBookmark(9, this, done);
                                }),
                                [](bool on) { return on ? QStringLiteral("true")
                                                        : QStringLiteral("false"); });
        }
        QTEST(outcome, "outcome");
    }

    // The refusal is scripted for one request. A cached one would be returned again, but the
    // second call goes to the service and succeeds.
    void refusedFilterNotCached()
    {
        const QString path = QStringLiteral("frontend/ads/categories/filter");
        m_service->script(QStringLiteral("GET"), path, json(R"({"succeed": false})"), 1);
        QVERIFY(!fetchFilterField(6).ok());
        QVERIFY(fetchFilterField(6).ok());
        QCOMPARE(requestsTo(path), 2);
    }

    // The fake service keeps the viewer's marks; the client only asks it to flip them.
    void togglesFlipOnTheService()
    {
        // Two answers, on and then off, for two identical calls: the values returned follow what
        // the service says and not a state kept by the client.
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/like/1001"),
                          json(R"({"succeed": true, "data": {"liked": true}})"), 1);
        m_service->script(QStringLiteral("POST"), QStringLiteral("frontend/ads/like/1001"),
                          json(R"({"succeed": true, "data": {"liked": false}})"), 1);
        auto like = [&] {
            return await<bool>([&](auto done) { m_repo->toggleLike(1001, this, done); });
        };
        QCOMPARE(like().value(), true);
        QCOMPARE(like().value(), false);
        // Both bodies are the empty object, so neither call told the service which state it wants.
        for (const auto &request : m_service->requestsTo(QStringLiteral("frontend/ads/like/1001")))
            QCOMPARE(request.jsonBody().dump(), std::string("{}"));
    }

    // A result is dropped when its context is gone; the repository still takes the answer.
    void resultDroppedWithContext()
    {
        // The page number in the pagination serves as the sign that the answer was taken in, since
        // no callback will report it.
        m_service->script(QStringLiteral("GET"), QStringLiteral("frontend/ads/index"),
                          json(R"({"data": [], "pagination": {"current_page": 4}})"));
        auto context = std::make_unique<QObject>();
        bool called = false;
        m_repo->fetchAds(1, std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt,
                         context.get(), [&called](const auto &) { called = true; });
        // The event loop has not run since the request was made, so the context is gone before the
        // answer can be handled.
        context.reset();
        QVERIFY(waitUntil([&] { return m_repo->pagination().has_value(); }));
        // That the callback stays away cannot be waited for, so a late call gets its chance before
        // the check.
        velmora::testing::allowStrayEffects();
        QVERIFY(!called);
    }
};

// No window is used here, so an application object without a GUI is enough; the event loop it
// provides drives the requests.
QTEST_GUILESS_MAIN(TestAdsRepository)
#include "tst_ads_repository.moc"
