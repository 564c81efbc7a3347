#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"
#include "modules/follows/models/ad_card_model.h"
#include "modules/follows/models/follow_profile_model.h"
#include "modules/follows/models/follow_user_item.h"
#include "modules/follows/models/pagination_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora::follows {

// One page of a list answer.
template <typename T>
struct PagedItems
{
    QList<T> items;  // in the answer's order
    PaginationModel pagination;
};

// The outcome of a soft deletion.
struct SoftDeleteResult
{
    std::optional<QString> deletedAt;
    qint64 id = 0;
};

// The REST client of the follows module: a user's ads, the feed of the followed users' ads,
// the signed-in user's followers and followings, another user's profile, following toggles
// and the soft deletion of one's own ad. It keeps no state between calls and logs nothing.
//
// The session token is read from the secure store ("auth_api_token") on every call, trimmed,
// and sent percent-encoded as the query parameter "api_token". Every call but fetchAds needs
// it and fails with kLoginRequired, before any request, when none is stored; fetchAds leaves
// the parameter out, so another user's ads can be listed without a session.
//
// Results arrive on a later turn of the event loop and only while `context` (and the
// repository) live. A failure is an ApiException whose text form the views show:
//   - kLoginRequired for a missing token, or a failed request or refused answer that reads
//     as unauthorised (a 401 status, "unauthorized");
//   - another failed request: the REST client's message unchanged;
//   - an answer whose "succeed" is false or whose "status" is not 200: its "message", else
//     the operation's fallback text;
//   - a container of the wrong JSON kind: the reader's Type error.
class FollowsRepository : public QObject
{
    Q_OBJECT

public:
    template <typename T>
    using Callback = std::function<void(const ApiResultOf<T> &result)>;

    static const QString kLoginRequired;

    // `api` defaults to a client on AppConfig::apiBase(); `messenger` reaches the secure store.
    explicit FollowsRepository(QObject *parent = nullptr);
    FollowsRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // GET "frontend/ads/index?user_id=<me|id>&page=&per_page=" (page size kept in 5..100).
    void fetchAds(int page, int perPage, const QString &userId, QObject *context,
                  Callback<PagedItems<AdCardModel>> done);
    // GET "frontend/follows/explorer?page=1&per_page=" (page size kept in 5..100).
    void fetchFollowingFeed(int perPage, QObject *context, Callback<PagedItems<AdCardModel>> done);
    // GET "frontend/follows/followings?page=1&per_page=20".
    void fetchFollowings(QObject *context, Callback<PagedItems<FollowUserItem>> done);
    // GET "frontend/follows/followers?page=1&per_page=20".
    void fetchFollowers(QObject *context, Callback<PagedItems<FollowUserItem>> done);
    // GET "frontend/follows/profile?user_id=".
    void fetchProfile(qint64 userId, QObject *context, Callback<FollowProfileModel> done);
    // POST "frontend/follows/toggle" {"followed_id"}: whether the user now follows.
    void toggleFollow(qint64 followedId, QObject *context, Callback<bool> done);
    // POST "frontend/ads/softDestroy/<id>" {}.
    void softDestroyAd(qint64 adId, QObject *context, Callback<SoftDeleteResult> done);

    static int clampPageSize(int perPage) { return qBound(5, perPage, 100); }

    // The follows module's query-component encoding: UTF-8, unreserved characters
    // (letters, digits, "-", ".", "_", "~") kept, every other byte as "%XX".
    static QString encodeQueryComponent(const QString &text);
    // `path` + "?" or "&" + "api_token=" + the encoded token.
    static QString appendToken(const QString &path, const QString &token);

    static bool looksLikeUnauthorized(const QString &text);
    // Throws when `answer` is an object that reports a failure (see above).
    static void throwIfFailed(const nlohmann::ordered_json &answer, const QString &fallback);

private:
    enum class TokenRule { Required, IfStored };
    void request(bool post, const QString &path, TokenRule rule, const nlohmann::ordered_json &body,
                 QObject *context, std::function<void(const ApiResult &)> done);
    template <typename T>
    void run(bool post, const QString &path, TokenRule rule, const nlohmann::ordered_json &body,
             const QString &fallback, std::function<T(const nlohmann::ordered_json &)> read,
             QObject *context, Callback<T> done);

    ApiService m_api;
    platform::SecureStore m_storage;
};

}  // namespace velmora::follows
