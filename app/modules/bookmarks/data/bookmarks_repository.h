#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"
#include "modules/ads/models/ads_model.h"
#include "modules/bookmarks/models/bookmark_toggle_response.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace velmora::bookmarks {

// The REST client of the saved-ads list: one page of the user's saved ads, and the toggle
// that saves or unsaves an ad. Results arrive on a later turn and only while `context` lives.
// A failure is an ApiException whose text form ("Exception: " + message) the list shows.
class BookmarksRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 15;
    static const QString kTokenMissing;  // "Unauthorized: api_token is missing."

    explicit BookmarksRepository(QObject *parent = nullptr);
    BookmarksRepository(ApiService api, engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // The stored session token ("auth_api_token"), trimmed; none when missing or empty. A read
    // that the secure store fails is none for a guest and a failure for a signed-in session
    // (SessionWatch).
    void getApiToken(QObject *context,
                     std::function<void(const ApiResultOf<std::optional<QString>> &token)> done);
    // GET "frontend/bookmarks/index?api_token=&page=&per_page=15&use_cache=false"; also
    // sets pagination() ("pagination" of the answer, none when absent or null).
    void fetchBookmarkedAds(int page, QObject *context,
                            std::function<void(const ApiResultOf<QList<ads::AdModel>> &)> done);
    // POST "frontend/bookmarks/bookmark" {"api_token", "bookmarkable_type": "ad", "bookmarkable_id"}.
    void toggleAdBookmark(qint64 adId, QObject *context,
                          std::function<void(const ApiResultOf<BookmarkToggleResponse> &)> done);

    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }

    // Reads a list answer: "pagination" an object or none, "data" a list of objects.
    static QList<ads::AdModel> readList(const nlohmann::ordered_json &answer,
                                        std::optional<nlohmann::ordered_json> *pagination);

private:
    ApiService m_api;
    platform::SecureStore m_storage;
    std::optional<nlohmann::ordered_json> m_pagination;
};

}  // namespace velmora::bookmarks
