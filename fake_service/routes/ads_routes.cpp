// Ads browsing endpoints of the fake service.
//
// Data: fixtures/ads_catalog.json (ads and their owners), ads_categories.json (a three-level
// category tree with icons of both icon fonts), ads_locations.json (country, provinces,
// cities and areas, id 1 being the whole country) and ads_filters.json (one definition of
// every filter field kind). Picture addresses are built per request from the service's own
// origin, so they work on any port.
//
// The session token rides in the "api_token" query parameter; a token the sign-in routes
// issued names the viewer (likes and saves are kept per viewer and per service instance).
// List answers make no envelope check on the client, so they always succeed; the single
// records (an ad, a filter definition, a toggle) refuse with "succeed" false.
#include "fake_service.h"

#include <QRegularExpression>

#include <algorithm>

namespace fake {

namespace {

using nlohmann::ordered_json;

constexpr int kDefaultPerPage = 15;

// Turns a fixture value into text for comparing or printing. Null becomes an empty string, and
// anything that is neither string nor null becomes its JSON text, so 12 gives "12" and true gives
// "true". Filter matching depends on this, since query values arrive as text.
QString str(const ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// Sets nothing but the JSON body and leaves the other Answer fields at their defaults. Refusals go
// through here too, so success or refusal shows only in the body.
Answer ok(ordered_json json)
{
    Answer answer;
    answer.json = std::move(json);
    return answer;
}

// Gives the members every JSON answer here starts with; callers then add "data" and the rest.
// ordered_json keeps insertion order, so these three lead the object. The 200 or 422 is a body
// member, not a status set on the Answer.
ordered_json envelope(bool succeed, const std::string &message)
{
    ordered_json json = ordered_json::object();
    json["succeed"] = succeed;
    json["status"] = succeed ? 200 : 422;
    json["message"] = message;
    return json;
}

Answer refused(const std::string &message)
{
    return ok(envelope(false, message));
}

// Query pairs as a form decodes them: "+" is a blank, then percent-decoding.
QList<QPair<QString, QString>> formPairs(const QByteArray &rawQuery)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &piece : rawQuery.split('&')) {
        // Skips the empty pieces left by "a=1&&b=2" or a trailing "&", and by an empty query,
        // which split() returns as one empty piece.
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c". A piece
        // without "=" becomes a name with an empty value.
        const qsizetype eq = piece.indexOf('=');
        QByteArray name = eq < 0 ? piece : piece.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        // The blanks must be put in before percent-decoding. The other way round, an encoded plus
        // ("%2B") would first become "+" and then wrongly a blank.
        name.replace('+', ' ');
        value.replace('+', ' ');
        pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return pairs;
}

// Returns the first pair with that name, so a repeated parameter keeps its earliest value. An
// absent name and an empty value both satisfy isEmpty(), and callers here treat them alike.
QString param(const QList<QPair<QString, QString>> &pairs, const QString &name)
{
    for (const auto &[key, value] : pairs) {
        if (key == name)
            return value;
    }
    return {};
}

// Yields a number only if the whole trimmed value is one: " 12 " gives 12, while "12a", an empty
// value and an absent parameter give nullopt. Callers can then apply a default with value_or()
// without telling these cases apart.
std::optional<qint64> intParam(const QList<QPair<QString, QString>> &pairs, const QString &name)
{
    bool ok = false;
    const qint64 value = param(pairs, name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Search text as people type it: Arabic yeh and kaf, the joiner and case do not matter.
QString folded(QString text)
{
    // Both sides of a comparison have to pass through here, or the same word typed on an Arabic
    // and on a Persian keyboard would not match.
    text.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9));
    // The joiner becomes a blank rather than vanishing, so a word written with it matches the same
    // word written with a space. This comes before simplified(), which trims the ends and folds
    // runs of blanks into one.
    text.replace(QChar(0x200C), QLatin1Char(' '));
    return text.simplified().toLower();
}

// ---- The data, indexed once per service ----------------------------------------------------

struct Node
{
    // Points into a fixture held by AdsData, so it stays valid only while that fixture is neither
    // replaced nor modified. A default Node, which QHash::value() returns for an unknown id, has
    // null here.
    const ordered_json *json = nullptr;
    qint64 id = 0;
    // Empty for a root of the index. A top category therefore has no parent here, even though the
    // flat list reports the fixture's root id for it.
    std::optional<qint64> parent;
    int depth = 0;
    // Position among the siblings, counted from 1, not a position in the whole tree.
    int order = 0;
    QList<qint64> children;
};

// Holds the fixtures and the lookups built over them, and reads the per-viewer state kept in the
// service. load() must have run before the other members are used, because until then the indexes
// are empty and the fixtures are null. The indexes hold raw pointers into the fixture members, so
// those members must not change after loading, and a copy of the object would still point into the
// original.
class AdsData
{
public:
    explicit AdsData(FakeService &service) : m_service(service) {}

    // Reads the fixtures on first use, so a service started on another data folder still
    // starts; a missing fixture then fails only the ads requests (answered 500).
    void load()
    {
        if (m_loaded)
            return;
        // All four fixtures are stored in their members before anything is indexed, since the
        // index takes addresses inside those members. Assigning a fixture again later would leave
        // the pointers dangling.
        m_categoriesFixture = m_service.fixture(QStringLiteral("ads_categories"));
        m_locationsFixture = m_service.fixture(QStringLiteral("ads_locations"));
        m_filtersFixture = m_service.fixture(QStringLiteral("ads_filters"));
        m_catalog = m_service.fixture(QStringLiteral("ads_catalog"));
        // The category file holds a list of top categories, so the loop numbers them 1, 2, 3 and
        // gives each depth 0 and no parent. The locations below have a single root and need one
        // call.
        int order = 0;
        for (const ordered_json &root : m_categoriesFixture.at("categories"))
            indexTree(m_categories, m_categoryOrder, root, std::nullopt, 0, ++order);
        indexTree(m_locations, m_locationOrder, m_locationsFixture.at("tree"), std::nullopt, 0, 1);
        for (const ordered_json &filter : m_filtersFixture.at("filters"))
            m_filters[filter.at("id").get<qint64>()] = &filter;
        for (const ordered_json &owner : m_catalog.at("owners"))
            m_owners[owner.at("id").get<qint64>()] = &owner;
        for (const ordered_json &ad : m_catalog.at("ads"))
            m_ads.append(&ad);
        // Set last, so that an exception on the way leaves the data marked as not loaded and the
        // next request tries again.
        m_loaded = true;
    }

    FakeService &service() { return m_service; }
    const QList<const ordered_json *> &ads() const { return m_ads; }
    // Scans the catalog from the start and returns a pointer into it, or null for an unknown id.
    // Callers turn that null into a refusal.
    const ordered_json *ad(qint64 id) const
    {
        for (const ordered_json *ad : m_ads) {
            if (ad->at("id").get<qint64>() == id)
                return ad;
        }
        return nullptr;
    }
    const ordered_json *owner(qint64 id) const { return m_owners.value(id, nullptr); }
    const ordered_json *filter(qint64 id) const { return m_filters.value(id, nullptr); }
    const QHash<qint64, Node> &categories() const { return m_categories; }
    // Ids with each parent ahead of its children and siblings in fixture order. QHash iterates in
    // no useful order, so listings walk this list and look each node up.
    const QList<qint64> &categoryOrder() const { return m_categoryOrder; }
    const QHash<qint64, Node> &locations() const { return m_locations; }
    const QList<qint64> &locationOrder() const { return m_locationOrder; }
    const ordered_json &categoriesFixture() const { return m_categoriesFixture; }
    const ordered_json &locationsFixture() const { return m_locationsFixture; }
    const ordered_json &catalog() const { return m_catalog; }

    // Ids from the root down to `id`.
    static QList<qint64> pathTo(const QHash<qint64, Node> &tree, qint64 id)
    {
        // Climbs from the node to its root and prepends each step. For an area 30 in city 20 of
        // province 10 under root 1 the result is 1, 10, 20, 30. An unknown id gives an empty list.
        QList<qint64> path;
        for (auto it = tree.find(id); it != tree.end();
             it = it->parent ? tree.find(*it->parent) : tree.end())
            path.prepend(it->id);
        return path;
    }
    // A node counts as within itself, so filtering by a category also finds ads placed directly in
    // it. An id that is not in the tree is within nothing.
    static bool isWithin(const QHash<qint64, Node> &tree, qint64 id, qint64 ancestor)
    {
        return pathTo(tree, id).contains(ancestor);
    }

    // The viewer the token names: the sign-in routes keep tokens → mobile → user.
    struct Viewer
    {
        // Marks are stored under this key rather than under the user id, which can be null.
        QString key;  // the mobile number
        ordered_json id;
    };
    // Resolves a token in two steps through the service state, and gives nullopt for an empty or
    // unknown token. A known token whose mobile has no user record still gives a viewer, with a
    // null id. Such a viewer can like and save, but "user_id=me" finds nothing for them.
    std::optional<Viewer> viewer(const QString &token)
    {
        if (token.isEmpty())
            return std::nullopt;
        const ordered_json &tokens = m_service.state(QStringLiteral("auth_tokens"));
        if (!tokens.is_object() || !tokens.contains(token.toStdString()))
            return std::nullopt;
        const std::string mobile = tokens.at(token.toStdString()).get<std::string>();
        const ordered_json &users = m_service.state(QStringLiteral("auth_users"));
        ordered_json id;
        if (users.is_object() && users.contains(mobile))
            id = users.at(mobile).value("id", ordered_json());
        return Viewer{QString::fromStdString(mobile), id};
    }

    // Likes or saves of one viewer: {"<ad id>": true}.
    ordered_json &marks(const char *kind, const Viewer &viewer)
    {
        // The state entry is named after the kind, so "likes" is kept in "ads_likes" and
        // "bookmarks" in "ads_bookmarks". Missing or non-object levels are replaced by empty
        // objects, which lets callers read and write without checks.
        ordered_json &all = m_service.state(QStringLiteral("ads_") + QLatin1String(kind));
        if (!all.is_object())
            all = ordered_json::object();
        ordered_json &mine = all[viewer.key.toStdString()];
        if (!mine.is_object())
            mine = ordered_json::object();
        // The caller gets the stored object itself, so changes to it are kept. ordered_json stores
        // members in a vector, so adding another viewer can move this object; use the reference
        // before calling marks() again.
        return mine;
    }
    // Without a viewer nothing is marked, and no state is touched. With one, marks() creates the
    // viewer's empty entry even for a mere lookup.
    bool isMarked(const char *kind, const std::optional<Viewer> &viewer, qint64 adId)
    {
        if (!viewer)
            return false;
        return marks(kind, *viewer).value(std::to_string(adId), false);
    }

private:
    // Walks one tree depth first and fills both the lookup and the ordered id list. The JSON
    // passed in has to live in a fixture member, because its address is stored in the node.
    static void indexTree(QHash<qint64, Node> &tree, QList<qint64> &order, const ordered_json &json,
                          std::optional<qint64> parent, int depth, int position)
    {
        Node node;
        node.json = &json;
        node.id = json.at("id").get<qint64>();
        node.parent = parent;
        node.depth = depth;
        node.order = position;
        // Appended before the recursion, which is what puts a parent ahead of its children. A root
        // 1 with children 2 and 5, where 2 has a child 3, gives 1, 2, 3, 5.
        order.append(node.id);
        int childPosition = 0;
        // Static, so that both branches of the conditional below are const lvalues. With a
        // temporary array there, the conditional would copy the children and the stored pointers
        // would refer to that copy.
        static const ordered_json kNoChildren = ordered_json::array();
        // A reference into the fixture: the index keeps pointers to the nodes.
        const ordered_json &children = json.contains("children") ? json.at("children") : kNoChildren;
        for (const ordered_json &child : children) {
            node.children.append(child.at("id").get<qint64>());
            indexTree(tree, order, child, node.id, depth + 1, ++childPosition);
        }
        // Inserted after the loop because the hash stores a copy of the node, which must already
        // carry its full list of children.
        tree.insert(node.id, node);
    }

    // Not owned. The service has to outlive this object.
    FakeService &m_service;
    bool m_loaded = false;
    // The fixtures, kept here: the index below points into them.
    ordered_json m_categoriesFixture;
    ordered_json m_locationsFixture;
    ordered_json m_filtersFixture;
    ordered_json m_catalog;
    QHash<qint64, Node> m_categories;
    QList<qint64> m_categoryOrder;
    QHash<qint64, Node> m_locations;
    QList<qint64> m_locationOrder;
    QHash<qint64, const ordered_json *> m_filters;
    QHash<qint64, const ordered_json *> m_owners;
    QList<const ordered_json *> m_ads;
};

// Reads the token from the query string for POST requests as well; the request body is not looked
// at.
QString tokenOf(const RecordedRequest &req)
{
    return param(formPairs(req.rawQuery), QStringLiteral("api_token"));
}

// ---- The ads list ----------------------------------------------------------------------------

double facetNumber(const ordered_json &value)
{
    // Numbers are used as they are, and text is parsed. Null or text that is no number gives 0, so
    // when sorting by price such ads rank as if their price were 0.
    if (value.is_number())
        return value.get<double>();
    return str(value).toDouble();
}

// Decides whether a facet holds at least one of the wanted values. The comparison is on text: a
// facet of 3 matches "3" but not "3.0", and an array such as [1,3] matches if one item does. A
// null facet matches nothing.
bool facetHas(const ordered_json &facet, const QStringList &wanted)
{
    if (facet.is_array()) {
        return std::any_of(facet.begin(), facet.end(),
                           [&](const ordered_json &item) { return wanted.contains(str(item)); });
    }
    return !facet.is_null() && wanted.contains(str(facet));
}

// Everything the query says about one field. Values are alternatives to each other, while the
// bounds and the values must both hold when both are given.
struct FilterParam
{
    QStringList values;
    std::optional<double> min;
    std::optional<double> max;
};

// filter[k]=v, filter[k][]=v and filter[k][min|max]=v, by field name.
QMap<QString, FilterParam> filterParams(const QList<QPair<QString, QString>> &pairs)
{
    // The first capture is the field name, the second is "min", "max" or empty. "filter[rooms]"
    // and "filter[rooms][]" both leave the second empty, so they are gathered alike. Names of any
    // other shape are not filters and are skipped.
    static const QRegularExpression shape(
        QStringLiteral("^filter\\[([^\\]]+)\\](?:\\[(min|max)?\\])?$"));
    QMap<QString, FilterParam> filters;
    for (const auto &[name, value] : pairs) {
        const auto match = shape.match(name);
        if (!match.hasMatch())
            continue;
        // Repeated parameters for a field add to one entry: "filter[rooms]=1,2" with
        // "filter[rooms][]=3" gives the values 1, 2 and 3.
        FilterParam &filter = filters[match.captured(1)];
        bool ok = false;
        // A bound that does not parse as a number is dropped. The field's entry then exists
        // without bounds or values, which rejects no ad on a facet field.
        const double number = value.toDouble(&ok);
        if (match.captured(2) == QLatin1String("min") && ok)
            filter.min = number;
        else if (match.captured(2) == QLatin1String("max") && ok)
            filter.max = number;
        else if (match.captured(2).isEmpty())
            filter.values.append(value.split(u',', Qt::SkipEmptyParts));
    }
    return filters;
}

// Location values arrive as ids, as a JSON list "[3,17]" or as "3,17".
QList<qint64> locationIds(const QStringList &values)
{
    QList<qint64> ids;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (const QString &value : values) {
        // Picks out each run of digits instead of parsing JSON, because filterParams() has already
        // split the value at its commas. "[3,17]" arrives as "[3" and "17]" and still gives 3 and
        // 17.
        for (auto it = digits.globalMatch(value); it.hasNext();)
            ids.append(it.next().captured().toLongLong());
    }
    return ids;
}

// An ad has to pass every field, and the first failing one ends the check. Fields with a meaning
// of their own are handled first; the others are looked up by name in the ad's facets. A facet the
// ad lacks reads as null and fails as soon as the field has a bound or a value.
bool passesFilters(AdsData &data, const ordered_json &ad, const QMap<QString, FilterParam> &filters)
{
    const ordered_json &facets = ad.at("facets");
    const qint64 location = ad.at("location_id").get<qint64>();
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        const QString &key = it.key();
        const FilterParam &filter = it.value();
        // Sorting travels in the filter syntax but rejects nothing; adsIndex() reads it after
        // filtering.
        if (key == QLatin1String("sort"))
            continue;
        if (key == QLatin1String("locations") || key == QLatin1String("city")) {
            const QList<qint64> ids = locationIds(filter.values);
            // No usable id, or id 1 for the whole country, means no restriction. The early exit
            // also lets an ad pass when 1 is listed next to narrower places.
            if (ids.isEmpty() || ids.contains(1))
                continue;
            // One matching place is enough, and a place covers everything beneath it, so a
            // province id finds ads in its cities and areas.
            if (std::none_of(ids.begin(), ids.end(), [&](qint64 id) {
                    return AdsData::isWithin(data.locations(), location, id);
                }))
                return false;
            continue;
        }
        // Looks for the whole text as one phrase, unlike the "q" search, which matches word by
        // word. An empty phrase is contained in every description and so rejects nothing.
        if (key == QLatin1String("description")) {
            const QString wanted = folded(filter.values.join(u' '));
            if (!folded(str(ad.at("description"))).contains(wanted))
                return false;
            continue;
        }
        const ordered_json facet = facets.value(key.toStdString(), ordered_json());
        // Bounds are inclusive: a minimum of 100 and a maximum of 200 accept both 100 and 200. An
        // ad whose facet is not a JSON number fails even when its text looks numeric.
        if (filter.min || filter.max) {
            if (!facet.is_number())
                return false;
            const double value = facetNumber(facet);
            if ((filter.min && value < *filter.min) || (filter.max && value > *filter.max))
                return false;
        }
        if (!filter.values.isEmpty()) {
            QStringList wanted;
            for (const QString &value : filter.values)
                wanted.append(value.trimmed());
            // A single colour is matched as part of the folded text, so "blue" finds "dark blue".
            // Several colours at once, or a colour facet that is an array, go through the exact
            // comparison in facetHas().
            if (facet.is_string() && !facet.is_array() && wanted.size() == 1
                && key == QLatin1String("color")) {
                if (!folded(str(facet)).contains(folded(wanted.first())))
                    return false;
            } else if (!facetHas(facet, wanted)) {
                return false;
            }
        }
    }
    return true;
}

// Builds the short form used in lists. It takes "price_list" where the single ad takes "price". An
// ad without a picture seed gets a null imageUrl, and an unknown owner gives an empty name, so
// each item has the same members.
ordered_json listItem(AdsData &data, const ordered_json &ad)
{
    const ordered_json *owner = data.owner(ad.at("owner_id").get<qint64>());
    const ordered_json &seed = ad.at("image_seed");
    ordered_json item = ordered_json::object();
    item["id"] = ad.at("id");
    item["name"] = ad.at("name");
    item["imageUrl"] = seed.is_string()
                           ? ordered_json(data.service().pictureUrl(str(seed), 480, 360).toStdString())
                           : ordered_json();
    item["price"] = ad.at("price_list");
    item["is_pinned"] = ad.at("is_pinned");
    item["shop_name"] = ad.at("shop_name");
    item["owner_id"] = ad.at("owner_id");
    item["owner_name"] = owner ? owner->at("name") : ordered_json("");
    item["locations"] = ad.at("locations");
    item["published_at_human"] = ad.at("published_at_human");
    item["status"] = ad.at("status");
    item["verified"] = ad.at("verified");
    item["badges"] = ad.at("badges");
    item["mortgage"] = ad.at("mortgage");
    item["discount"] = ad.at("discount");
    return item;
}

Answer adsIndex(AdsData &data, const RecordedRequest &req)
{
    const auto pairs = formPairs(req.rawQuery);
    // Out-of-range paging is corrected, not refused: page 0 becomes 1, and a per_page of 500
    // becomes 100. A missing or non-numeric value takes the default.
    const qint64 page = std::max<qint64>(1, intParam(pairs, QStringLiteral("page")).value_or(1));
    const qint64 perPage = std::clamp<qint64>(
        intParam(pairs, QStringLiteral("per_page")).value_or(kDefaultPerPage), 1, 100);
    const QString query = folded(param(pairs, QStringLiteral("q")));
    const std::optional<qint64> category = intParam(pairs, QStringLiteral("category_id"));
    const qint64 location = intParam(pairs, QStringLiteral("location_id")).value_or(1);
    const QString user = param(pairs, QStringLiteral("user_id")).trimmed();
    std::optional<qint64> ownerId;
    if (user == QLatin1String("me")) {
        const auto viewer = data.viewer(tokenOf(req));
        // When the viewer or their id is unknown, -1 stands in as an owner id that is meant to
        // match no ad. Leaving ownerId empty would drop the condition and list everybody's ads.
        ownerId = viewer && viewer->id.is_number_integer() ? viewer->id.get<qint64>() : -1;
    } else if (!user.isEmpty()) {
        ownerId = user.toLongLong();
    }
    const auto filters = filterParams(pairs);

    // Ads soft-deleted through "frontend/ads/softDestroy/{id}" (follows_routes.cpp) leave
    // every list: {"<ad id>": deleted_at}.
    const ordered_json &softDeleted = data.service().state(QStringLiteral("ads_soft_deleted"));
    QList<const ordered_json *> found;
    for (const ordered_json *ad : data.ads()) {
        if (softDeleted.is_object() && softDeleted.contains(ad->at("id").dump()))
            continue;
        // Category 0 means all categories, just as a missing one does. Otherwise the ad may sit
        // anywhere beneath the asked category.
        if (category && *category != 0
            && !AdsData::isWithin(data.categories(), ad->at("category_id").get<qint64>(),
                                  *category))
            continue;
        if (location != 1
            && !AdsData::isWithin(data.locations(), ad->at("location_id").get<qint64>(), location))
            continue;
        if (ownerId && ad->at("owner_id").get<qint64>() != *ownerId)
            continue;
        if (!query.isEmpty()) {
            // Name, description and place are searched as one text, and every word must occur
            // somewhere in it, in any order. A query can thus combine a word from the title with a
            // city name. Words match inside longer words too.
            const QString haystack = folded(str(ad->at("name")) + u' ' + str(ad->at("description"))
                                            + u' ' + str(ad->at("locations")));
            const QStringList words = query.split(u' ', Qt::SkipEmptyParts);
            if (!std::all_of(words.begin(), words.end(),
                             [&](const QString &word) { return haystack.contains(word); }))
                continue;
        }
        if (!passesFilters(data, *ad, filters))
            continue;
        found.append(ad);
    }

    // Only the first sort value counts. value() yields a default when the field or its list is
    // missing, so no sort ends in the pinned-first branch.
    const QString sort = filters.value(QStringLiteral("sort")).values.value(0);
    auto priceOf = [](const ordered_json *ad) {
        return facetNumber(ad->at("facets").value("price", ordered_json(0)));
    };
    if (sort == QLatin1String("cheapest") || sort == QLatin1String("expensive")) {
        const bool up = sort == QLatin1String("cheapest");
        // The stable sort keeps ads of equal price in catalog order, so pages do not reshuffle
        // between requests. Pinned ads get no precedence here.
        std::stable_sort(found.begin(), found.end(), [&](const auto *a, const auto *b) {
            return up ? priceOf(a) < priceOf(b) : priceOf(a) > priceOf(b);
        });
    } else {
        // Pinned ads lead the newest-first list.
        std::stable_sort(found.begin(), found.end(), [](const auto *a, const auto *b) {
            return a->at("is_pinned").template get<int>() > b->at("is_pinned").template get<int>();
        });
    }

    const qint64 total = found.size();
    // Division rounded up: 31 ads at 15 a page give (31 + 14) / 15 = 3 pages. An empty result
    // still reports one page.
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    // Zero-based index of the first ad on the page, whereas the reported "from" counts from 1.
    // With 31 ads at 15 a page, page 3 starts at index 30 and reports 31 to 31. On page 4 the
    // start is 45, so the loop adds nothing and both ends are null.
    const qint64 from = (page - 1) * perPage;
    ordered_json items = ordered_json::array();
    for (qint64 i = from; i < std::min(total, from + perPage); ++i)
        items.push_back(listItem(data, *found.at(i)));

    ordered_json json = envelope(true, "");
    json["data"] = std::move(items);
    json["pagination"] = {{"current_page", page},
                          {"last_page", lastPage},
                          {"per_page", perPage},
                          {"total", total},
                          {"from", total > from ? ordered_json(from + 1) : ordered_json()},
                          {"to", total > from ? ordered_json(std::min(total, from + perPage))
                                              : ordered_json()}};
    return ok(std::move(json));
}

// ---- One ad ----------------------------------------------------------------------------------

Answer adShow(AdsData &data, const RecordedRequest &req, const QString &idText)
{
    bool isNumber = false;
    const qint64 id = idText.toLongLong(&isNumber);
    // Text that is no number and an id not in the catalog lead to the same refusal.
    const ordered_json *found = isNumber ? data.ad(id) : nullptr;
    if (!found)
        return refused("آگهی مورد نظر یافت نشد.");
    const ordered_json &ad = *found;
    FakeService &service = data.service();
    const auto viewer = data.viewer(tokenOf(req));
    const ordered_json *owner = data.owner(ad.at("owner_id").get<qint64>());
    const qint64 category = ad.at("category_id").get<qint64>();
    const qint64 location = ad.at("location_id").get<qint64>();
    // The ad's location must exist in the locations fixture, because an unknown id yields a Node
    // with a null json that the next line dereferences. The category lookup further down relies on
    // the same rule.
    const auto &locationNode = data.locations().value(location);
    const bool isArea = str(locationNode.json->at("type")) == QLatin1String("area");

    ordered_json gallery = ordered_json::array();
    const QString seed = str(ad.at("image_seed"));
    const int pictures = ad.at("gallery_count").get<int>();
    for (int i = 0; i < pictures; ++i) {
        // The first picture uses the bare seed, as the list item does, and later ones append their
        // number: "x", "x-2", "x-3".
        const QString pictureSeed = i == 0 ? seed : seed + QStringLiteral("-") + QString::number(i + 1);
        // Ad 12 gets the picture ids 121, 122 and so on. With up to ten pictures per ad these do
        // not collide with ad 13, whose ids start at 131.
        gallery.push_back({{"id", id * 10 + i + 1},
                           {"title", i == 0 ? ad.at("name") : ordered_json()},
                           {"url", service.pictureUrl(pictureSeed, 960, 720).toStdString()},
                           {"main", i == 0},
                           {"type", "image"},
                           {"format", "png"}});
    }

    // Stays an empty object, not null, when the owner is unknown.
    ordered_json ownerJson = ordered_json::object();
    if (owner) {
        const ordered_json &avatar = owner->at("avatar_seed");
        ownerJson = {{"id", owner->at("id")},
                     {"name", owner->at("name")},
                     {"mobile", owner->at("mobile")},
                     {"avatar", avatar.is_string()
                                    ? ordered_json(service.pictureUrl(str(avatar), 160, 160).toStdString())
                                    : ordered_json()},
                     {"profile_url", "https://velmora.ir/page/user-" + std::to_string(owner->at("id").get<qint64>())}};
    }

    const std::string web = ad.at("id").dump();
    ordered_json item = ordered_json::object();
    item["id"] = ad.at("id");
    item["name"] = ad.at("name");
    item["description"] = ad.at("description");
    item["thumbnail"] = pictures > 0 ? ordered_json(service.pictureUrl(seed, 160, 120).toStdString())
                                     : ordered_json("");
    item["price"] = ad.at("price");
    item["attributes_grouped"] = ad.at("attributes");
    item["has_gallery"] = pictures > 0;
    item["gallery"] = std::move(gallery);
    item["category"] = {{"id", category},
                        {"name", data.categories().value(category).json->at("name")}};
    item["created_at"] = ad.at("created_at");
    item["created_at_human"] = ad.at("published_at_human");
    item["expired"] = {{"is_expired", false},
                       {"diff_in_days", 30},
                       {"expired_at", "2024-11-27 23:59:59"},
                       {"expired_at_human", "۳۰ روز دیگر"}};
    item["location"] = {{"text", ad.at("locations")},
                        {"area_name", isArea ? locationNode.json->at("name") : ordered_json()}};
    item["shop_name"] = ad.at("shop_name");
    item["owner"] = std::move(ownerJson);
    item["tags"] = ad.at("tags");
    // Likes and saves are read for the requesting viewer, so this block is the part of the answer
    // that depends on the token. Anonymous requests get a null id and false marks.
    item["viewer_state"] = {{"id", viewer ? viewer->id : ordered_json()},
                            {"is_authenticated", viewer.has_value()},
                            {"bookmarked", data.isMarked("bookmarks", viewer, id)},
                            {"liked", data.isMarked("likes", viewer, id)},
                            {"support", ordered_json()}};
    item["urls"] = {{"web", data.catalog().value("web_base", std::string("https://velmora.ir/v/")) + web},
                    {"full", "https://velmora.ir/ads/" + web}};

    ordered_json json = envelope(true, "");
    json["data"] = std::move(item);
    return ok(std::move(json));
}

// The service flips the mark; the client sends no wanted state.
Answer toggle(AdsData &data, const RecordedRequest &req, const QString &idText, const char *kind,
              const char *dataKey, const std::string &on, const std::string &off)
{
    // Sign-in is checked before the ad, so an anonymous request is refused for that reason even if
    // the ad does not exist. In both refusals no mark is changed.
    const auto viewer = data.viewer(tokenOf(req));
    if (!viewer)
        return refused("برای این کار ابتدا وارد حساب کاربری خود شوید.");
    bool isNumber = false;
    const qint64 id = idText.toLongLong(&isNumber);
    if (!isNumber || !data.ad(id))
        return refused("آگهی مورد نظر یافت نشد.");
    ordered_json &marks = data.marks(kind, *viewer);
    const std::string key = std::to_string(id);
    // Flips the stored mark, so sending the same request twice restores the first state. Clearing
    // erases the key instead of storing false, which keeps only marked ads in the object.
    const bool now = !marks.value(key, false);
    if (now)
        marks[key] = true;
    else
        marks.erase(key);
    ordered_json json = envelope(true, now ? on : off);
    // The caller picks the member name, "liked" or "bookmarked", and its value is the state after
    // the flip.
    json["data"] = {{dataKey, now}, {"ad_id", id}};
    return ok(std::move(json));
}

// ---- Categories ------------------------------------------------------------------------------

ordered_json levelItem(const AdsData &data, qint64 id)
{
    // value() returns a copy of the node, which this reference keeps alive until the function
    // ends. The id must be a known category; the callers take it from the index.
    const Node &node = data.categories().value(id);
    return {{"id", id},
            {"name", node.json->at("name")},
            {"icon", node.json->at("icon")},
            {"has_children", !node.children.isEmpty()},
            {"children_count", node.children.size()}};
}

// The filters offered at a level: the everywhere ones, then those of the level's path.
ordered_json levelFilters(const AdsData &data, std::optional<qint64> parent)
{
    QList<qint64> ids;
    for (const ordered_json &id : data.categoriesFixture().at("global_filters"))
        ids.append(id.get<qint64>());
    if (parent) {
        for (qint64 step : AdsData::pathTo(data.categories(), *parent)) {
            // The Node from value() is a temporary, but its json pointer leads into the fixture,
            // so the list being looped over outlives it.
            for (const ordered_json &id : data.categories().value(step).json->at("filters")) {
                // A filter may be named at several levels of the path or among the global ones,
                // and is offered once.
                if (!ids.contains(id.get<qint64>()))
                    ids.append(id.get<qint64>());
            }
        }
    }
    // The final order comes from each filter's own "order", whichever level brought it in. Every
    // id gathered above must be defined in the filters fixture, since the pointers are used
    // without a null check.
    std::sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) {
        return data.filter(a)->at("order").get<int>() < data.filter(b)->at("order").get<int>();
    });
    ordered_json list = ordered_json::array();
    for (qint64 id : ids) {
        const ordered_json *filter = data.filter(id);
        list.push_back({{"id", id}, {"label", filter->at("label")}, {"order", filter->at("order")}});
    }
    return list;
}

Answer categoriesLevel(AdsData &data, const RecordedRequest &req)
{
    const auto pairs = formPairs(req.rawQuery);
    std::optional<qint64> parent = intParam(pairs, QStringLiteral("parent_id"));
    // Parent 0 and unknown parents fall back to the top level instead of refusing.
    if (parent && (*parent == 0 || !data.categories().contains(*parent)))
        parent.reset();
    // Only the exact text "false" leaves the categories out. Filters and breadcrumbs are sent
    // either way.
    const bool include = param(pairs, QStringLiteral("include_categories")) != QLatin1String("false");

    ordered_json items = ordered_json::array();
    if (include) {
        if (parent) {
            // Binding the loop to a member of the returned Node keeps that temporary alive for the
            // whole loop. This works for direct member access, but would not through an accessor
            // function returning a reference.
            for (qint64 child : data.categories().value(*parent).children)
                items.push_back(levelItem(data, child));
        } else {
            // Top categories are the nodes without a parent, picked from the ordered list so they
            // appear in fixture order.
            for (qint64 id : data.categoryOrder()) {
                if (!data.categories().value(id).parent)
                    items.push_back(levelItem(data, id));
            }
        }
    }
    ordered_json crumbs = ordered_json::array();
    // The root crumb has no id: going to it shows every category again.
    crumbs.push_back({{"id", nullptr}, {"name", data.categoriesFixture().at("all_name")}});
    if (parent) {
        for (qint64 step : AdsData::pathTo(data.categories(), *parent))
            crumbs.push_back({{"id", step}, {"name", data.categories().value(step).json->at("name")}});
    }
    // Null in two cases: at the top level, and inside a top category, where going back leads to
    // the top level. "can_back" tells the two apart.
    const auto grandParent = parent ? data.categories().value(*parent).parent : std::nullopt;

    ordered_json json = envelope(true, "");
    json["data"] = std::move(items);
    json["parent_id"] = parent ? ordered_json(*parent) : ordered_json();
    json["can_back"] = parent.has_value();
    json["show_all"] = parent.has_value();
    json["back_to"] = grandParent ? ordered_json(*grandParent) : ordered_json();
    json["filters"] = levelFilters(data, parent);
    json["breadcrumbs"] = std::move(crumbs);
    return ok(std::move(json));
}

// Lists the steps from the root down to the node, the node itself included.
ordered_json pathJson(const QHash<qint64, Node> &tree, qint64 id)
{
    ordered_json path = ordered_json::array();
    for (qint64 step : AdsData::pathTo(tree, id))
        path.push_back({{"id", step}, {"name", tree.value(step).json->at("name")}});
    return path;
}

Answer categoriesFlat(AdsData &data)
{
    const ordered_json &fixture = data.categoriesFixture();
    // The tree hangs under a root node of its own, which the top categories name as their
    // parent; the root itself is not listed.
    const ordered_json &rootId = fixture.at("root_id");
    ordered_json items = ordered_json::array();
    for (qint64 id : data.categoryOrder()) {
        const Node &node = data.categories().value(id);
        const qsizetype filters = node.json->at("filters").size();
        // Nodes appear with parents ahead of their children. "depth" counts from 0 at the top
        // categories, since the root that "parent_id" names is not a node of the index.
        items.push_back({{"id", id},
                         {"name", node.json->at("name")},
                         {"parent_id", node.parent ? ordered_json(*node.parent) : rootId},
                         {"depth", node.depth},
                         {"order", node.order},
                         {"has_children", !node.children.isEmpty()},
                         {"children_count", node.children.size()},
                         {"has_filters", filters > 0},
                         {"filters_count", filters},
                         {"icon", node.json->at("icon")},
                         {"path", pathJson(data.categories(), id)},
                         {"badge", node.json->value("badge", ordered_json("noraml"))}});
    }
    ordered_json json = envelope(true, "");
    json["data"] = std::move(items);
    json["root_id"] = fixture.at("root_id");
    json["root_name"] = fixture.at("root_name");
    json["version"] = fixture.at("version");
    return ok(std::move(json));
}

Answer categoryFilter(AdsData &data, const RecordedRequest &req)
{
    // A missing, non-numeric or unknown id is refused; otherwise the definition is sent exactly as
    // the fixture has it.
    const auto id = intParam(formPairs(req.rawQuery), QStringLiteral("attr_category_filter_id"));
    const ordered_json *filter = id ? data.filter(*id) : nullptr;
    if (!filter)
        return refused("فیلتر مورد نظر یافت نشد.");
    ordered_json json = envelope(true, "");
    json["data"] = *filter;
    return ok(std::move(json));
}

// ---- Locations -------------------------------------------------------------------------------

Answer locationsFlat(AdsData &data, const RecordedRequest &req)
{
    // Depth 0 is the country alone, and each further level adds provinces, cities and areas. The
    // default of 2 therefore stops at cities, and values outside 0 to 3 are pulled to the nearest
    // end.
    const qint64 depth =
        std::clamp<qint64>(intParam(formPairs(req.rawQuery), QStringLiteral("depth")).value_or(2), 0, 3);
    ordered_json items = ordered_json::array();
    for (qint64 id : data.locationOrder()) {
        const Node &node = data.locations().value(id);
        if (node.depth > depth)
            continue;
        // Children beyond the asked depth are not in the answer, so they are not counted.
        const qsizetype children = node.depth < depth ? node.children.size() : 0;
        const QString type = str(node.json->at("type"));
        // Always an array: one picture for a city or province, empty for other types. The seed is
        // built from the id, as in "place-17", so a place asks for the same picture each time.
        ordered_json thumbnail = ordered_json::array();
        if (type == QLatin1String("city") || type == QLatin1String("province"))
            thumbnail.push_back(data.service().pictureUrl(QStringLiteral("place-%1").arg(id), 320, 200).toStdString());
        items.push_back({{"id", id},
                         {"name", node.json->at("name")},
                         {"parent_id", node.parent ? ordered_json(*node.parent) : ordered_json()},
                         {"depth", node.depth},
                         {"order", node.order},
                         {"type", node.json->at("type")},
                         {"has_children", children > 0},
                         {"children_count", children},
                         {"latitude", node.json->value("latitude", ordered_json())},
                         {"longitude", node.json->value("longitude", ordered_json())},
                         {"thumbnail", std::move(thumbnail)},
                         {"path", pathJson(data.locations(), id)}});
    }
    const ordered_json &fixture = data.locationsFixture();
    ordered_json json = envelope(true, "");
    json["data"] = std::move(items);
    json["root_id"] = fixture.at("root_id");
    json["root_name"] = fixture.at("root_name");
    return ok(std::move(json));
}

}  // namespace

// Registers the handlers without reading any data. All of them share one AdsData through the
// captured pointer, which lives as long as a handler holds it. Each handler calls load() first,
// and a new route has to do the same. The AdsData refers back to the service, so the handlers must
// not run after the service is gone.
void registerAdsRoutes(FakeService &service)
{
    auto data = std::make_shared<AdsData>(service);
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.route(get, QStringLiteral("frontend/ads/index"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      data->load();
                      return adsIndex(*data, req);
                  });
    // The "{}" part of the path arrives as the first capture. value(0) gives an empty string if
    // there is none, which adShow() refuses as not being a number.
    service.route(get, QStringLiteral("frontend/ads/show/{}"),
                  [data](const RecordedRequest &req, const QStringList &captures) -> Answer {
                      data->load();
                      return adShow(*data, req, captures.value(0));
                  });
    service.route(get, QStringLiteral("frontend/ads/categories"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      data->load();
                      return categoriesLevel(*data, req);
                  });
    service.route(get, QStringLiteral("frontend/ads/categories/flat"),
                  [data](const RecordedRequest &, const QStringList &) -> Answer {
                      data->load();
                      return categoriesFlat(*data);
                  });
    service.route(get, QStringLiteral("frontend/ads/categories/filter"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      data->load();
                      return categoryFilter(*data, req);
                  });
    service.route(get, QStringLiteral("frontend/locations/flat"),
                  [data](const RecordedRequest &req, const QStringList &) -> Answer {
                      data->load();
                      return locationsFlat(*data, req);
                  });
    // Likes and saves share toggle() and differ in the kind, which picks the state entry, and in
    // the answer's member name and messages. The kind must be spelled as in adShow(), or the ad
    // would not show the mark.
    service.route(post, QStringLiteral("frontend/ads/like/{}"),
                  [data](const RecordedRequest &req, const QStringList &captures) -> Answer {
                      data->load();
                      return toggle(*data, req, captures.value(0), "likes", "liked",
                                    "آگهی به علاقه‌مندی‌ها اضافه شد.",
                                    "آگهی از علاقه‌مندی‌ها حذف شد.");
                  });
    service.route(post, QStringLiteral("frontend/ads/bookmark/{}"),
                  [data](const RecordedRequest &req, const QStringList &captures) -> Answer {
                      data->load();
                      return toggle(*data, req, captures.value(0), "bookmarks", "bookmarked",
                                    "آگهی ذخیره شد.", "آگهی از ذخیره‌ها حذف شد.");
                  });
}

}  // namespace fake
