// Follows endpoints of the fake service: the feed of the followed users' ads, the viewer's
// followers and followings, a user's public profile, the follow toggle and the soft
// deletion of one's own ad.
//
// Data: fixtures/follows.json (who follows whom among the sample users, and user names),
// the users and ads of fixtures/ads_catalog.json, and the users the sign-in routes know.
// Follow pairs are kept per service instance, so the counts change with the toggles.
// A soft-deleted ad is recorded in state("ads_soft_deleted") ({"<ad id>": deleted_at}),
// which the ads list of ads_routes.cpp also leaves out.
//
// The session token rides in the "api_token" query parameter and must be one the sign-in
// routes issued (it names the viewer); otherwise the answer is 401 "Unauthenticated.".
// The user's own ads ("frontend/ads/index?user_id=me") are served by ads_routes.cpp.
#include "fake_service.h"

#include <QDateTime>
#include <QUrlQuery>

#include <algorithm>

namespace fake {

namespace {

using nlohmann::ordered_json;

// The state under this key is an array of two-number arrays, follower first and followed second.
// The pair [3, 7] means user 3 follows user 7.
const QString kPairsKey = QStringLiteral("follows_pairs");
const QString kDeletedKey = QStringLiteral("ads_soft_deleted");

// Strings come back without JSON quotes and null becomes empty text. Any other value becomes its
// JSON text, so the number 12 gives "12". Toggle relies on this to read an id sent either as a
// number or as text.
QString str(const ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump());
}

// The status set here is the one of the answer itself. The "status" inside the body comes from
// envelope(), and the two differ when toggle or softDestroy refuses a request.
Answer json(ordered_json body, int status = 200)
{
    Answer answer;
    answer.status = status;
    answer.json = std::move(body);
    return answer;
}

ordered_json envelope(bool succeed, int status, const std::string &message)
{
    return {{"succeed", succeed}, {"status", status}, {"message", message}};
}

// Puts the same code in the answer and in its body. Refusals in toggle and softDestroy call json()
// directly instead, so they go out with status 200 and carry 422, 404 or 403 only in the body.
Answer failure(int status, const std::string &message)
{
    return json(envelope(false, status, message), status);
}

// Full decoding turns percent escapes back into plain characters, so a token can be compared with
// the stored keys. A missing parameter reads as empty text, which viewer() rejects and intValue()
// turns into its fallback.
QString queryValue(const RecordedRequest &req, const QString &name)
{
    return req.query().queryItemValue(name, QUrl::FullyDecoded);
}

// The whole trimmed text must be a number that fits: " 12 " gives 12, while "12abc", empty text
// and an overflowing number give the fallback. Negative numbers pass through, so callers that need
// a range clamp the result.
qint64 intValue(const QString &text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

// Built anew for each request. The fixtures are held as the object's own copies, while follow
// pairs and deletions are reached through the service, which is why changes outlive the request.
// Pointers returned by liveAds() and ad() point into the catalogue copy and must not be kept
// longer than this object.
class FollowsState
{
public:
    explicit FollowsState(FakeService &service)
        : m_service(service),
          m_fixture(service.fixture(QStringLiteral("follows"))),
          m_catalog(service.fixture(QStringLiteral("ads_catalog")))
    {
        ordered_json &pairs = m_service.state(kPairsKey);
        // Only a missing value is seeded. Once every pair has been removed the state is an empty
        // array, not null, so the sample follows do not come back on the next request.
        if (pairs.is_null())
            pairs = m_fixture.at("follows");
        if (!m_service.state(kDeletedKey).is_object())
            m_service.state(kDeletedKey) = ordered_json::object();
    }

    ordered_json &pairs() { return m_service.state(kPairsKey); }
    ordered_json &deleted() { return m_service.state(kDeletedKey); }

    // The viewer's user id for a token the sign-in routes issued.
    std::optional<qint64> viewer(const RecordedRequest &req)
    {
        // Two lookups lead to the id: the token gives a mobile number, and the mobile number gives
        // the account. A gap at either step yields no viewer, which the handlers answer with 401.
        const std::string token = queryValue(req, QStringLiteral("api_token")).trimmed().toStdString();
        const ordered_json &tokens = m_service.state(QStringLiteral("auth_tokens"));
        if (token.empty() || !tokens.is_object() || !tokens.contains(token))
            return std::nullopt;
        const ordered_json &users = m_service.state(QStringLiteral("auth_users"));
        const std::string mobile = tokens.at(token).get<std::string>();
        if (!users.is_object() || !users.contains(mobile) || !users.at(mobile).value("id", ordered_json()).is_number())
            return std::nullopt;
        return users.at(mobile).at("id").get<qint64>();
    }

    // A user as the lists and the profile show it, or null when nobody has this id.
    ordered_json user(qint64 id) const
    {
        // Two sources are merged. The catalogue owner is taken first and keeps its name; a
        // matching account then replaces the avatar if it has one and supplies the username. A
        // user known only from the accounts is built from the account alone.
        ordered_json found;
        for (const ordered_json &owner : m_catalog.at("owners")) {
            if (owner.at("id").get<qint64>() == id) {
                const ordered_json &seed = owner.at("avatar_seed");
                found = {{"id", id},
                         {"name", owner.at("name")},
                         {"avatar", seed.is_string()
                                        ? ordered_json(m_service.pictureUrl(str(seed), 160, 160).toStdString())
                                        : ordered_json()}};
            }
        }
        const ordered_json &accounts = const_cast<FakeService &>(m_service).state(QStringLiteral("auth_users"));
        if (accounts.is_object()) {
            for (const ordered_json &account : accounts) {
                // An account without an id compares as null, which never equals a number, so it is
                // skipped.
                if (account.value("id", ordered_json()) != id)
                    continue;
                const ordered_json avatar = account.value("avatar", ordered_json());
                if (found.is_null())
                    found = {{"id", id}, {"name", account.value("name", ordered_json())}, {"avatar", avatar}};
                else if (!avatar.is_null())
                    found["avatar"] = avatar;
                if (account.value("username", ordered_json()).is_string())
                    found["username"] = account.at("username");
            }
        }
        // Must come before the username step, which would turn the null into an object and hide
        // from callers that the user is unknown.
        if (found.is_null())
            return found;
        const ordered_json &names = m_fixture.at("usernames");
        // The fixture is only the fallback for an account's own username. Its keys are ids as
        // text, and an id not listed there gives null, so a found user always carries the
        // "username" key.
        if (!found.contains("username"))
            found["username"] = names.value(std::to_string(id), ordered_json());
        return found;
    }

    // Ids come in the order of the stored pairs. Because toggle() appends, the newest follower is
    // last.
    QList<qint64> followersOf(qint64 id)
    {
        QList<qint64> ids;
        for (const ordered_json &pair : pairs()) {
            if (pair.at(1).get<qint64>() == id)
                ids.append(pair.at(0).get<qint64>());
        }
        return ids;
    }

    QList<qint64> followingsOf(qint64 id)
    {
        QList<qint64> ids;
        for (const ordered_json &pair : pairs()) {
            if (pair.at(0).get<qint64>() == id)
                ids.append(pair.at(1).get<qint64>());
        }
        return ids;
    }

    bool follows(qint64 follower, qint64 followed)
    {
        return followingsOf(follower).contains(followed);
    }

    // Flips the pair; answers whether it now stands.
    bool toggle(qint64 follower, qint64 followed)
    {
        ordered_json &all = pairs();
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (it->at(0).get<qint64>() == follower && it->at(1).get<qint64>() == followed) {
                // Erasing invalidates the iterator, so the method returns at once instead of going
                // on with the loop.
                all.erase(it);
                return false;
            }
        }
        // The two numbers are stored as one array element, e.g. [3, 7], the shape that
        // followersOf() and followingsOf() read by position.
        all.push_back({follower, followed});
        return true;
    }

    // The ads still listed, in catalogue order.
    QList<const ordered_json *> liveAds() const
    {
        QList<const ordered_json *> ads;
        const ordered_json &gone = const_cast<FakeService &>(m_service).state(kDeletedKey);
        for (const ordered_json &ad : m_catalog.at("ads")) {
            // A numeric id dumps as plain digits, e.g. 12 as "12", which matches the
            // std::to_string() key that softDestroy writes.
            if (!gone.contains(ad.at("id").dump()))
                ads.append(&ad);
        }
        return ads;
    }

    // Searches the whole catalogue, deleted ads included, so a caller that cares must check
    // deleted() itself. Null means no ad has this id.
    const ordered_json *ad(qint64 id) const
    {
        for (const ordered_json &ad : m_catalog.at("ads")) {
            if (ad.at("id").get<qint64>() == id)
                return &ad;
        }
        return nullptr;
    }

    // Carries the same fields as savedListItem() in bookmarks_routes.cpp plus a nested "user". The
    // owner is resolved through user(), so an owner nobody knows gives an empty "owner_name" and a
    // null "user" rather than an error.
    ordered_json adItem(const ordered_json &ad) const
    {
        const qint64 ownerId = ad.at("owner_id").get<qint64>();
        const ordered_json owner = user(ownerId);
        const ordered_json &seed = ad.at("image_seed");
        ordered_json item = ordered_json::object();
        item["id"] = ad.at("id");
        item["name"] = ad.at("name");
        // Without a text seed the url is null. Both branches are wrapped in ordered_json because
        // the conditional operator needs one common type.
        item["imageUrl"] = seed.is_string()
                               ? ordered_json(m_service.pictureUrl(str(seed), 480, 360).toStdString())
                               : ordered_json();
        item["price"] = ad.at("price_list");
        item["owner_id"] = ownerId;
        item["owner_name"] = owner.is_null() ? ordered_json("") : owner.at("name");
        item["user"] = owner.is_null() ? ordered_json() : ordered_json{{"id", ownerId}, {"name", owner.at("name")}};
        item["locations"] = ad.at("locations");
        item["published_at_human"] = ad.at("published_at_human");
        item["status"] = ad.at("status");
        item["verified"] = ad.at("verified");
        return item;
    }

private:
    FakeService &m_service;
    const ordered_json m_fixture;
    const ordered_json m_catalog;
};

// The last page is a division rounded up: 41 entries at 20 per page give (41 + 19) / 20 = 3. An
// empty list still reports page 1 as its last. The divisor must be at least 1, which pageOf()
// ensures.
ordered_json pagination(qint64 total, qint64 page, qint64 perPage)
{
    return {{"current_page", page},
            {"last_page", std::max<qint64>(1, (total + perPage - 1) / perPage)},
            {"per_page", perPage},
            {"total", total}};
}

// Unreadable or missing values take the defaults, a page below 1 becomes 1, and the page size is
// held between 1 and 100, so per_page=500 gives 100. The page has no upper limit here; one past
// the end simply yields an empty list.
void pageOf(const RecordedRequest &req, qint64 defaultPerPage, qint64 *page, qint64 *perPage)
{
    *page = std::max<qint64>(1, intValue(queryValue(req, QStringLiteral("page")), 1));
    *perPage = std::clamp<qint64>(intValue(queryValue(req, QStringLiteral("per_page")), defaultPerPage), 1, 100);
}

Answer explorer(FakeService &service, const RecordedRequest &req)
{
    FollowsState state(service);
    const auto viewer = state.viewer(req);
    if (!viewer)
        return failure(401, "Unauthenticated.");
    qint64 page = 1, perPage = 15;
    pageOf(req, 15, &page, &perPage);
    const QList<qint64> followed = state.followingsOf(*viewer);
    QList<const ordered_json *> found;
    // Filtering comes before paging, so the total counts only live ads of followed users. The
    // result keeps catalogue order, not the order of following.
    for (const ordered_json *ad : state.liveAds()) {
        if (followed.contains(ad->at("owner_id").get<qint64>()))
            found.append(ad);
    }
    ordered_json items = ordered_json::array();
    // With 20 ads and 15 per page, page 2 covers indexes 15 to 19, because the end is capped at
    // the number of ads found.
    for (qint64 i = (page - 1) * perPage; i < std::min<qint64>(found.size(), page * perPage); ++i)
        items.push_back(state.adItem(*found.at(i)));
    ordered_json body = envelope(true, 200, "");
    body["data"] = std::move(items);
    body["pagination"] = pagination(found.size(), page, perPage);
    return json(std::move(body));
}

Answer userList(FakeService &service, const RecordedRequest &req, bool followers)
{
    FollowsState state(service);
    const auto viewer = state.viewer(req);
    if (!viewer)
        return failure(401, "Unauthenticated.");
    qint64 page = 1, perPage = 20;
    pageOf(req, 20, &page, &perPage);
    const QList<qint64> ids = followers ? state.followersOf(*viewer) : state.followingsOf(*viewer);
    ordered_json items = ordered_json::array();
    for (qint64 i = (page - 1) * perPage; i < std::min<qint64>(ids.size(), page * perPage); ++i) {
        // An id that resolves to nobody is dropped after the page has been cut, so a page may hold
        // fewer items than per_page while the total still counts that id.
        const ordered_json user = state.user(ids.at(i));
        if (!user.is_null())
            items.push_back(user);
    }
    ordered_json body = envelope(true, 200, "");
    // Here the pagination sits inside "data" beside "items", whereas explorer puts it next to
    // "data" at the top level.
    body["data"] = {{"items", std::move(items)}, {"pagination", pagination(ids.size(), page, perPage)}};
    return json(std::move(body));
}

Answer profile(FakeService &service, const RecordedRequest &req)
{
    FollowsState state(service);
    const auto viewer = state.viewer(req);
    if (!viewer)
        return failure(401, "Unauthenticated.");
    // A missing or non-numeric user_id becomes 0 and is then looked up like any other id, ending
    // in the 404 below unless some user has id 0.
    const qint64 id = intValue(queryValue(req, QStringLiteral("user_id")), 0);
    const ordered_json user = state.user(id);
    if (user.is_null())
        return failure(404, "کاربر مورد نظر یافت نشد.");
    qint64 posts = 0;
    // Counts live ads only, so deleting an ad lowers the owner's "posts" at once.
    for (const ordered_json *ad : state.liveAds())
        posts += ad->at("owner_id").get<qint64>() == id ? 1 : 0;
    ordered_json body = envelope(true, 200, "");
    body["data"] = {{"user", user},
                    {"counts", {{"followers", state.followersOf(id).size()},
                                {"followings", state.followingsOf(id).size()},
                                {"posts", posts}}},
                    {"is_me", id == *viewer},
                    {"is_following", state.follows(*viewer, id)}};
    return json(std::move(body));
}

Answer toggle(FakeService &service, const RecordedRequest &req)
{
    FollowsState state(service);
    const auto viewer = state.viewer(req);
    if (!viewer)
        return failure(401, "Unauthenticated.");
    const ordered_json body = req.jsonBody();
    const ordered_json followed = body.is_object() ? body.value("followed_id", ordered_json()) : ordered_json();
    // Accepts both 7 and "7". A missing field, a body that is not an object, or a value such as
    // 7.5 ends up as 0.
    const qint64 id = followed.is_number_integer() ? followed.get<qint64>() : intValue(str(followed), 0);
    // Both refusals come before the toggle, so a rejected request leaves the pairs untouched.
    if (state.user(id).is_null())
        return json(envelope(false, 422, "کاربر مورد نظر یافت نشد."));
    if (id == *viewer)
        return json(envelope(false, 422, "نمی‌توانید خودتان را دنبال کنید."));
    const bool now = state.toggle(*viewer, id);
    ordered_json answer = envelope(true, 200, now ? "کاربر دنبال شد." : "دنبال کردن لغو شد.");
    // The count is read after the flip, so it already includes or excludes the viewer.
    answer["data"] = {{"is_following", now}, {"followers_count", state.followersOf(id).size()}};
    return json(std::move(answer));
}

Answer softDestroy(FakeService &service, const RecordedRequest &req, const QString &idText)
{
    FollowsState state(service);
    const auto viewer = state.viewer(req);
    if (!viewer)
        return failure(401, "Unauthenticated.");
    const qint64 id = intValue(idText, 0);
    const ordered_json *ad = state.ad(id);
    // An ad that is already deleted gets the same answer as an unknown one, so a repeated request
    // does not overwrite the first deletion time.
    if (!ad || state.deleted().contains(std::to_string(id)))
        return json(envelope(false, 404, "آگهی مورد نظر یافت نشد."));
    if (ad->at("owner_id").get<qint64>() != *viewer)
        return json(envelope(false, 403, "این آگهی متعلق به شما نیست."));
    const std::string when = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // Only this mark is written; the catalogue entry stays, and liveAds() filters it out from the
    // next request on.
    state.deleted()[std::to_string(id)] = when;
    ordered_json answer = envelope(true, 200, "آگهی حذف شد.");
    answer["data"] = {{"id", id}, {"deleted_at", when}};
    return json(std::move(answer));
}

}  // namespace

// The handlers hold the service by reference, so it must outlive them. They keep no state of their
// own: each call builds a new FollowsState.
void registerFollowsRoutes(FakeService &service)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.route(get, QStringLiteral("frontend/follows/explorer"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      return explorer(service, req);
                  });
    service.route(get, QStringLiteral("frontend/follows/followers"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      return userList(service, req, true);
                  });
    service.route(get, QStringLiteral("frontend/follows/followings"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      return userList(service, req, false);
                  });
    service.route(get, QStringLiteral("frontend/follows/profile"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      return profile(service, req);
                  });
    service.route(post, QStringLiteral("frontend/follows/toggle"),
                  [&service](const RecordedRequest &req, const QStringList &) -> Answer {
                      return toggle(service, req);
                  });
    service.route(post, QStringLiteral("frontend/ads/softDestroy/{}"),
                  [&service](const RecordedRequest &req, const QStringList &captures) -> Answer {
                      // The text matched by "{}" in the path arrives as the first capture.
                      // value(0) gives empty text if there is none, which softDestroy reads as id
                      // 0.
                      return softDestroy(service, req, captures.value(0));
                  });
}

}  // namespace fake
