// The fake service's ads data, read through the ads REST layer: the demo's answers must be
// complete, readable by the app's own readers, and honour paging and the list's filters.
#include "modules/ads/data/ads_repository.h"

#include "core/auth/auth_repository.h"
#include "core/widgets/icon_tables.h"
#include "engine/binary_messenger.h"
#include "fake_service.h"
#include "support/channel_test_helpers.h"
#include "support/fake_channels.h"

#include <QSet>
#include <QTest>

#include <memory>

using namespace velmora;
using namespace velmora::ads;
using nlohmann::ordered_json;
using velmora::testing::waitUntil;

// Runs the ads REST layer against a local fake service and checks that the demo data is complete,
// consistent and filtered as asked. A fresh service, messenger, secure store and repository are
// built before each test function and each data row, so nothing a test changes reaches the next.
// Requests are asynchronous: the helpers start one, spin until its callback has filled a local
// result, and hand back the value. The filter test then compares the returned ads with the
// service's own catalogue and location fixtures, so the list is not judged only by its own claims.
// Signing in puts a token in the fake secure store, after which the same repository acts as that
// user.
class TestAdsSampleData : public QObject
{
    Q_OBJECT

private:
    // Declared so that destruction in reverse order matches cleanup(): the repository goes first
    // and the service last.
    std::unique_ptr<fake::FakeService> m_service;
    std::unique_ptr<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<velmora::testing::FakeSecureStore> m_secure;
    std::unique_ptr<AdsRepository> m_repo;

    // Turns a callback-style call into a plain return value. The callback writes to a local by
    // reference, so this function must not return before the result has arrived; a timeout ends
    // the process through qFatal. An error result ends it too, which is why tests that expect a
    // refusal collect the result themselves.
    template <typename T, typename Start>
    T await(Start start)
    {
        // Empty until the callback runs, which tells "no answer yet" apart from an answer that is
        // an error.
        std::optional<ApiResultOf<T>> result;
        start([&result](const ApiResultOf<T> &r) { result.emplace(r); });
        if (!waitUntil([&] { return result.has_value(); }))
            qFatal("no result");
        if (!result->ok())
            qFatal("%s", qPrintable(result->error().toString()));
        return result->value();
    }
    // Fetches one page. The default location 1 is the root of the location tree, so it stands for
    // the whole country, while the other choices are left out of the request when they are
    // nullopt.
    QList<AdModel> page(int page, std::optional<qint64> category = {}, qint64 location = 1,
                        std::optional<QString> search = {}, std::optional<qint64> user = {},
                        std::optional<ordered_json> filters = {})
    {
        return await<QList<AdModel>>([&](auto done) {
            m_repo->fetchAds(page, category, location, search, user, filters, this, done);
        });
    }
    // Every ad the list gives for these choices, page by page.
    QList<AdModel> all(std::optional<qint64> category = {}, qint64 location = 1,
                       std::optional<QString> search = {}, std::optional<qint64> user = {},
                       std::optional<ordered_json> filters = {})
    {
        QList<AdModel> ads;
        // A page shorter than kPageSize is the last one. When the ads fill the last page exactly,
        // one more request returns an empty page and ends the loop. The limit of 19 pages stops
        // the loop if the service never gives a short page.
        for (int number = 1; number < 20; ++number) {
            const QList<AdModel> items = page(number, category, location, search, user, filters);
            ads.append(items);
            if (items.size() < AdsRepository::kPageSize)
                break;
        }
        return ads;
    }
    // The catalogue's record of an ad, to check what the list claims.
    ordered_json catalogAd(qint64 id) const
    {
        // The fixture is held in a local because the loop walks a reference into it. Iterating
        // over at("ads") of a temporary would leave that reference dangling.
        const ordered_json catalog = m_service->fixture(QStringLiteral("ads_catalog"));
        for (const ordered_json &ad : catalog.at("ads")) {
            if (ad.at("id").get<qint64>() == id)
                return ad;
        }
        // An unknown id gives a null JSON value, on which the callers' at() throws, so an ad
        // missing from the catalogue cannot pass unnoticed.
        return {};
    }
    // Gives the ids from the top category down to the category itself, so contains() on the result
    // answers "is it this category or one below it". The tree's root is not part of the path, and
    // an unknown id gives an empty list. The whole tree is fetched again on every call.
    QList<qint64> categoryPath(qint64 id)
    {
        const auto tree = await<QList<CategoryFlatModel>>(
            [&](auto done) { m_repo->fetchCategoriesFlat(this, done); });
        for (const CategoryFlatModel &node : tree) {
            if (node.id == id) {
                QList<qint64> ids;
                for (const FlatBreadcrumb &crumb : node.path)
                    ids.append(crumb.id);
                return ids;
            }
        }
        return {};
    }
    QString signIn()
    {
        // The nested callbacks capture this local and the token by reference, so both have to live
        // until the wait below is over.
        AuthRepository auth(ApiService(m_service->apiBase()));
        std::optional<QString> token;
        auth.sendOtp(QStringLiteral("9121234567"), this, [&](const auto &) {
            auth.verifyOtp(QStringLiteral("9121234567"), QStringLiteral("1234"), this,
                           [&](const auto &result) {
                               // A refused code and a missing token both become an empty string,
                               // so the wait ends in either case instead of running into its
                               // timeout.
                               token = result.ok() ? auth.apiToken().value_or(QString())
                                                   : QString();
                           });
        });
        if (!waitUntil([&] { return token.has_value(); }))
            qFatal("no sign-in");
        // The repository was built on the same messenger as this store, so its later requests
        // carry the token without it being rebuilt.
        m_secure->values.insert(QStringLiteral("auth_api_token"), *token);
        return *token;
    }

private slots:
    void init()
    {
        // The base address is read only once listen() has succeeded. If it fails, QVERIFY leaves
        // init() with the remaining members still null.
        m_service = std::make_unique<fake::FakeService>();
        QVERIFY(m_service->listen());
        m_messenger = std::make_unique<engine::BinaryMessenger>();
        m_secure = std::make_unique<velmora::testing::FakeSecureStore>(m_messenger.get());
        m_repo = std::make_unique<AdsRepository>(ApiService(m_service->apiBase()),
                                                 m_messenger.get());
    }
    void cleanup()
    {
        // Reverse order of creation: the repository and the secure store were both given a raw
        // pointer to the messenger, so they go before it.
        m_repo.reset();
        m_secure.reset();
        m_messenger.reset();
        m_service.reset();
    }

    void listPagesThroughEveryAd()
    {
        const QList<AdModel> ads = all();
        QVERIFY2(ads.size() >= 60, qPrintable(QString::number(ads.size())));
        QSet<qint64> ids;
        QSet<QString> places;
        int withBadges = 0;
        int rentals = 0;
        for (const AdModel &ad : ads) {
            ids.insert(ad.id);
            // Keeps the text before the first Persian comma, or the whole text if there is none,
            // so places are counted by the leading part of their label.
            places.insert(ad.locations.section(u'،', 0, 0));
            QVERIFY(!ad.name.isEmpty());
            QVERIFY(!ad.price.isEmpty());
            QVERIFY(!ad.publishedAtHuman.isEmpty());
            QVERIFY(!ad.ownerName.isEmpty());
            // A picture is optional, but one that is given must be served by the fake service
            // itself, so the demo needs no outside host.
            if (ad.imageUrl)
                QVERIFY2(ad.imageUrl->startsWith(m_service->origin() + "/img/"),
                         qPrintable(*ad.imageUrl));
            withBadges += ad.badges.isEmpty() ? 0 : 1;
            rentals += ad.mortgage ? 1 : 0;
        }
        // Equal sizes mean that no ad came back twice, for instance on two neighbouring pages.
        QCOMPARE(ids.size(), ads.size());
        QVERIFY(places.size() >= 10);
        QVERIFY(withBadges >= 30);
        QVERIFY(rentals >= 3);

        // Describes the repository's latest list answer, here the last page all() asked for.
        // Another list request before these checks would change what they look at.
        const auto &pagination = *m_repo->pagination();
        QCOMPARE(pagination.at("total").get<qsizetype>(), ads.size());
        QCOMPARE(pagination.at("per_page").get<int>(), 15);
        // Rounds up to whole pages: 60 ads give 74 / 15 = 4 pages, and 61 ads give 75 / 15 = 5.
        QCOMPARE(pagination.at("last_page").get<qsizetype>(), (ads.size() + 14) / 15);
        // Pinned ads lead the list.
        QVERIFY(ads.first().isPinned);
    }

    void listFilters_data()
    {
        QTest::addColumn<qint64>("category");  // -1: none
        QTest::addColumn<qint64>("location");
        QTest::addColumn<QString>("search");   // "": none
        QTest::addColumn<qint64>("user");      // -1: none
        QTest::addColumn<QString>("filters");  // "": none
        // What every returned ad must satisfy, as conditions joined by ", ". Each starts with a
        // keyword followed by its operands, separated by spaces, so an operand cannot contain a
        // space. A new keyword needs its own branch in listFilters().
        QTest::addColumn<QString>("check");
        QTest::newRow("vehicles") << qint64(2) << qint64(1) << "" << qint64(-1) << ""
                                  << "category 2";
        QTest::newRow("cars in Tehran province") << qint64(21) << qint64(2) << "" << qint64(-1)
                                                 << "" << "category 21, location 2";
        QTest::newRow("Tehran city") << qint64(-1) << qint64(101) << "" << qint64(-1) << ""
                                     << "location 101";
        QTest::newRow("search") << qint64(-1) << qint64(1) << "پژو" << qint64(-1) << ""
                                << "name پژو";
        QTest::newRow("owner") << qint64(-1) << qint64(1) << "" << qint64(101) << ""
                               << "owner 101";
        QTest::newRow("price range")
            << qint64(2) << qint64(1) << "" << qint64(-1)
            << R"({"price": {"min": 500000000, "max": 2500000000}})"
            << "price 500000000 2500000000";
        QTest::newRow("brands") << qint64(211) << qint64(1) << "" << qint64(-1)
                                << R"({"brand": ["peugeot", "kia"]})" << "brand peugeot kia";
        QTest::newRow("badge") << qint64(-1) << qint64(1) << "" << qint64(-1)
                               << R"({"badge": "urgent"})" << "badge urgent";
        // Here the places travel inside the filters rather than as the location argument. The
        // value is a string that holds a JSON list, unlike the brands above, which are a real JSON
        // array.
        QTest::newRow("places") << qint64(-1) << qint64(1) << "" << qint64(-1)
                                << R"({"locations": "[1001,131]"})" << "location 1001 131";
    }
    void listFilters()
    {
        QFETCH(qint64, category);
        QFETCH(qint64, location);
        QFETCH(QString, search);
        QFETCH(qint64, user);
        QFETCH(QString, filters);
        QFETCH(QString, check);
        // The columns cannot hold "nothing", so -1 and the empty string are turned into nullopt
        // here. The filters are parsed only when present, because parsing an empty text throws.
        const QList<AdModel> ads =
            all(category < 0 ? std::nullopt : std::optional(category), location,
                search.isEmpty() ? std::nullopt : std::optional(search),
                user < 0 ? std::nullopt : std::optional(user),
                filters.isEmpty() ? std::nullopt
                                  : std::optional(ordered_json::parse(filters.toStdString())));
        // Without this an empty answer would pass, as the loop below would have nothing to check.
        QVERIFY(!ads.isEmpty());
        // The choice must also leave some ads out; a service that ignored it would return as many
        // as the unfiltered list.
        QVERIFY(ads.size() < all().size());

        const ordered_json locations = m_service->fixture(QStringLiteral("ads_locations"));
        // Ids of a place and every place under it.
        std::function<void(const ordered_json &, qint64, bool, QSet<qint64> &)> under =
            [&](const ordered_json &node, qint64 place, bool inside, QSet<qint64> &out) {
                // Once the wanted place is met, the flag stays true for its whole subtree, while
                // siblings get the flag of their common parent and remain outside.
                const bool here = inside || node.at("id").get<qint64>() == place;
                if (here)
                    out.insert(node.at("id").get<qint64>());
                // Leaves must carry an empty "children" list too, since at() throws when the key
                // is absent.
                for (const ordered_json &child : node.at("children"))
                    under(child, place, here, out);
            };

        // "category 21, location 2" becomes two conditions, and each then splits into a keyword
        // and its operands, such as "category" and "21". An ad has to meet both.
        const QStringList words = check.split(QStringLiteral(", "));
        for (const AdModel &ad : ads) {
            const ordered_json source = catalogAd(ad.id);
            for (const QString &word : words) {
                const QStringList parts = word.split(u' ');
                if (parts[0] == QLatin1String("category")) {
                    QVERIFY(categoryPath(source.at("category_id").get<qint64>())
                                .contains(parts[1].toLongLong()));
                } else if (parts[0] == QLatin1String("location")) {
                    // Collects the subtrees of all operands in one set, so "location 1001 131"
                    // accepts an ad that lies in either place.
                    QSet<qint64> allowed;
                    for (const QString &place : parts.mid(1))
                        under(locations.at("tree"), place.toLongLong(), false, allowed);
                    QVERIFY(allowed.contains(source.at("location_id").get<qint64>()));
                } else if (parts[0] == QLatin1String("name")) {
                    // A search hit may be in the name or only in the description, so both are
                    // accepted.
                    QVERIFY(ad.name.contains(parts[1])
                            || QString::fromStdString(source.at("description").get<std::string>())
                                   .contains(parts[1]));
                } else if (parts[0] == QLatin1String("owner")) {
                    QCOMPARE(ad.ownerId, parts[1].toLongLong());
                } else if (parts[0] == QLatin1String("price")) {
                    // Compares the catalogue's numeric price, with both bounds inclusive.
                    const double price = source.at("facets").at("price").get<double>();
                    QVERIFY(price >= parts[1].toDouble() && price <= parts[2].toDouble());
                } else if (parts[0] == QLatin1String("brand")) {
                    // The operands are alternatives: "brand peugeot kia" accepts an ad of either
                    // brand.
                    QVERIFY(parts.mid(1).contains(QString::fromStdString(
                        source.at("facets").at("brand").get<std::string>())));
                } else if (parts[0] == QLatin1String("badge")) {
                    QVERIFY(std::any_of(ad.badges.begin(), ad.badges.end(),
                                        [&](const AdBadge &b) { return b.key == parts[1]; }));
                }
            }
        }
    }

    void categoryTree()
    {
        const auto tree = await<QList<CategoryFlatModel>>(
            [&](auto done) { m_repo->fetchCategoriesFlat(this, done); });
        QCOMPARE(m_repo->categoriesFlatRootId(), std::optional<qint64>(1000));
        QSet<qint64> ids;
        QSet<qint64> depths;
        QSet<QString> families;
        // All ids are gathered before the checks, so a parent is found even if it is listed after
        // its child.
        for (const CategoryFlatModel &node : tree)
            ids.insert(node.id);
        for (const CategoryFlatModel &node : tree) {
            depths.insert(node.depth);
            // An icon is a pair of family and name. The size is checked first because at(0) and
            // at(1) below depend on it.
            QCOMPARE(node.icon.size(), 2);
            families.insert(node.icon.at(0));
            // The family picks the table for the lookup. Every family other than "icong" goes to
            // the second table, and the comparison of families after the loop makes sure that only
            // the two expected names occur.
            const bool known = node.icon.at(0) == QLatin1String("icong")
                                   ? widgets::Icong::byName(node.icon.at(1)).has_value()
                                   : widgets::Iconx::byName(node.icon.at(1)).has_value();
            QVERIFY2(known, qPrintable(node.icon.join(u' ')));
            // The path includes the node itself: a top category at depth 0 has one crumb, and a
            // node at depth 2 has three.
            QCOMPARE(node.path.size(), node.depth + 1);
            QCOMPARE(node.path.last().id, node.id);
            // The top categories name the tree's root, which is not itself a listed node.
            QVERIFY(node.depth == 0 ? node.parentId == *m_repo->categoriesFlatRootId() : ids.contains(node.parentId));
        }
        QCOMPARE(depths, QSet<qint64>({0, 1, 2}));
        QVERIFY(!ids.contains(*m_repo->categoriesFlatRootId()));
        QCOMPARE(families, QSet<QString>({QStringLiteral("icong"), QStringLiteral("iconix")}));
    }

    void locationTree()
    {
        // The number is the deepest level wanted. Unlike the category tree, this list contains its
        // own root, as the first node at depth 0.
        const auto deep = await<QList<LocationFlatModel>>(
            [&](auto done) { m_repo->fetchLocationsFlat(3, this, done); });
        QCOMPARE(m_repo->locationsRootId(), std::optional<qint64>(1));
        QSet<qint64> depths;
        for (const LocationFlatModel &node : deep)
            depths.insert(node.depth);
        QCOMPARE(depths, QSet<qint64>({0, 1, 2, 3}));
        QCOMPARE(deep.first().id, qint64(1));
        QCOMPARE(deep.first().name, QStringLiteral("همه ایران"));

        const auto cities = await<QList<LocationFlatModel>>(
            [&](auto done) { m_repo->fetchLocationsFlat(2, this, done); });
        for (const LocationFlatModel &node : cities) {
            QVERIFY(node.depth <= 2);
            if (node.depth == 1)
                QCOMPARE(node.type, std::optional<QString>(QStringLiteral("province")));
            if (node.depth == 2) {
                QCOMPARE(node.type, std::optional<QString>(QStringLiteral("city")));
                // The flag describes this answer and not the full tree: with the depth cut at 2, a
                // city has no children here even where a deeper request lists some.
                QVERIFY(!node.hasChildren);  // their areas are not in this answer
            }
        }
        QVERIFY(cities.size() > 30);
    }

    // Every filter a level offers has a definition, and together they cover every field kind.
    void filterDefinitions()
    {
        QSet<qint64> offered;
        // The root level, and the levels down to a few leaves.
        const QList<std::optional<qint64>> parents = {std::nullopt, 1, 11, 111, 2, 21, 211,
                                                      3, 31, 311, 5, 9};
        for (const std::optional<qint64> &parent : parents) {
            // The returned categories are not needed. The call is made for the filters the
            // repository keeps from it, which must be read before the next level is fetched.
            await<QList<CategoryModel>>(
                [&](auto done) { m_repo->fetchCategories(true, parent, this, done); });
            for (const AdFilterModel &filter : m_repo->filters())
                offered.insert(filter.id);
        }
        QSet<QString> kinds;
        // The set has already merged filters offered at several levels, so each definition is
        // fetched once.
        for (qint64 id : offered) {
            const auto field = await<AdCategoryFilterFieldModel>(
                [&](auto done) { m_repo->fetchCategoryFilterField(id, this, done); });
            QCOMPARE(field.id, id);
            QVERIFY(!field.fieldName.isEmpty());
            // Builds a label for the field: a "range" with the format "price" becomes
            // "range/price", while a "slider" stays as it is. If the format or input type is
            // missing, the label ends in a bare slash, which matches no expected kind.
            QString kind = field.type;
            if (field.type == QLatin1String("range"))
                kind += u'/' + field.formatType.value_or(QString());
            if (field.type == QLatin1String("location") || field.type == QLatin1String("selection")
                || field.type == QLatin1String("badge"))
                kind += u'/' + field.inputType.value_or(QString());
            kinds.insert(kind);
            if (field.type == QLatin1String("badge") || field.type == QLatin1String("selection"))
                QVERIFY(!field.options.isEmpty());
        }
        const QSet<QString> expected = {
            "range/price", "range/year", "range/number", "selection/checkbox", "selection/radio",
            "badge/checkbox", "badge/radio", "location/checkbox", "location/radio", "slider",
            "order", "textarea", "category", "text"};
        // Set equality works both ways: a kind that no level offers any more fails, and so does a
        // new kind that is not listed above.
        QCOMPARE(kinds, expected);
    }

    void everyAdHasDetails()
    {
        int links = 0;
        int installments = 0;
        int rentals = 0;
        int negotiated = 0;
        for (const AdModel &item : all()) {
            const AdDetails ad = await<AdDetails>(
                [&](auto done) { m_repo->fetchAdDetails(item.id, this, done); });
            QCOMPARE(ad.id, item.id);
            QCOMPARE(ad.name, item.name);
            QCOMPARE(ad.owner.id, item.ownerId);
            QVERIFY(!ad.description.isEmpty());
            QVERIFY(!ad.categoryName.isEmpty());
            QCOMPARE(ad.price.currency, QStringLiteral("تومان"));
            // The gallery flag, the gallery itself and the picture shown in the list must agree,
            // so an ad has all three or none.
            QCOMPARE(ad.hasGallery, !ad.gallery.isEmpty());
            QCOMPARE(ad.hasGallery, item.imageUrl.has_value());
            for (const AdGalleryItem &picture : ad.gallery)
                QVERIFY(picture.url.startsWith(m_service->origin() + "/img/"));
            QVERIFY(ad.webUrl.startsWith(QLatin1String("https://")));
            // Nobody has signed in during this test, so the details must describe a guest.
            QCOMPARE(ad.viewerState.isAuthenticated, false);
            for (const AdAttributeGroup &group : ad.attributesGrouped) {
                // Counts groups rather than ads, so an ad with two such groups adds two.
                installments += group.type == QLatin1String("installment") ? 1 : 0;
                for (const ordered_json &value : group.values) {
                    // Values that are not strings become an empty text, which matches none of the
                    // link patterns; reading them as strings directly would throw.
                    const QString text = value.is_string()
                                             ? QString::fromStdString(value.get<std::string>())
                                             : QString();
                    links += text.startsWith(QLatin1String("https://")) || text.contains(".com")
                                     || text.contains(".ir")
                                 ? 1
                                 : 0;
                }
            }
            rentals += ad.price.isMortage ? 1 : 0;
            negotiated += ad.price.negotiated ? 1 : 0;
        }
        // The minimums keep enough variety in the demo data for links, installments, rentals and
        // negotiated prices to be seen. Removing such ads from the data can break these lines.
        QVERIFY(links >= 5);
        QVERIFY(installments >= 3);
        QVERIFY(rentals >= 3);
        QVERIFY(negotiated >= 3);
    }

    void togglesRememberPerViewer()
    {
        // Returns the whole result, error included, because the guest's refusal below is an
        // expected answer that await() would treat as fatal.
        auto like = [&](qint64 id) {
            std::optional<ApiResultOf<bool>> result;
            m_repo->toggleLike(id, this, [&](const ApiResultOf<bool> &r) { result.emplace(r); });
            if (!waitUntil([&] { return result.has_value(); }))
                qFatal("no result");
            return *result;
        };
        // A guest is refused with the service's own message.
        const auto guest = like(1001);
        QVERIFY(!guest.ok());
        QVERIFY(guest.error().message().contains(QStringLiteral("وارد حساب کاربری")));

        signIn();
        // The answer is the state after the toggle: the first call turns the like on, and the
        // second one further down turns it off.
        QCOMPARE(like(1001).value(), true);
        // A different ad is bookmarked than the one liked, so the details below show that the two
        // marks are kept apart and per ad.
        const auto save = await<bool>([&](auto done) { m_repo->toggleBookmark(1002, this, done); });
        QCOMPARE(save, true);
        AdDetails ad = await<AdDetails>([&](auto done) { m_repo->fetchAdDetails(1001, this, done); });
        QCOMPARE(ad.viewerState.liked, true);
        QCOMPARE(ad.viewerState.bookmarked, false);
        QCOMPARE(ad.viewerState.isAuthenticated, true);
        // The id is kept as JSON. Its dump has no quotes, which shows it is the number 101 and not
        // a string.
        QCOMPARE(ad.viewerState.id.dump(), std::string("101"));
        QCOMPARE(like(1001).value(), false);
        // The details fetched earlier are a snapshot, so the other ad's state needs a request of
        // its own.
        ad = await<AdDetails>([&](auto done) { m_repo->fetchAdDetails(1002, this, done); });
        QCOMPARE(ad.viewerState.bookmarked, true);
        QCOMPARE(ad.viewerState.liked, false);

        // The signed-in user's own ads.
        for (const AdModel &own : all(std::nullopt, 1, std::nullopt, 101))
            QCOMPARE(own.ownerId, qint64(101));
    }

    void unknownAdIsRefused()
    {
        // Collected by hand because await() ends the process on an error, and an error is what
        // this test wants.
        std::optional<ApiResultOf<AdDetails>> result;
        m_repo->fetchAdDetails(999999, this,
                               [&](const ApiResultOf<AdDetails> &r) { result.emplace(r); });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!result->ok());
        // Compares the full text of toString(), prefix included, whereas the guest check above
        // looks only for a part of message().
        QCOMPARE(result->error().toString(), QStringLiteral("Exception: آگهی مورد نظر یافت نشد."));
    }
};

// Runs the tests on a core application without a GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAdsSampleData)
#include "tst_ads_sample_data.moc"
