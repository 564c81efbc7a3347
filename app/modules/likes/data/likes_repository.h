#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"
#include "modules/ads/models/ads_model.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace velmora::likes {

// The REST client of the likes list: one page of the likes other users gave the user's ads.
// Each item is the liked ad; its owner fields name the user who liked it. Results arrive on a
// later turn and only while `context` lives; a failure is an ApiException.
class LikesRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 15;
    static const QString kTokenMissing;  // "Unauthorized: api_token is missing."

    explicit LikesRepository(QObject *parent = nullptr);
    LikesRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // The stored session token ("auth_api_token"), trimmed; none when missing or empty. A read
    // that the secure store fails is none for a guest and a failure for a signed-in session
    // (SessionWatch).
    void getApiToken(QObject *context,
                     std::function<void(const ApiResultOf<std::optional<QString>> &token)> done);
    // GET "frontend/likes/index?api_token=&page=&per_page=15&use_cache=false"; also sets
    // pagination() ("pagination" of the answer, none when absent or null).
    void fetchLikedAds(int page, QObject *context,
                       std::function<void(const ApiResultOf<QList<ads::AdModel>> &)> done);

    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }

private:
    ApiService m_api;
    platform::SecureStore m_storage;
    std::optional<nlohmann::ordered_json> m_pagination;
};

}  // namespace velmora::likes
