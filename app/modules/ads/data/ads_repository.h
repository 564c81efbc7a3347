#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"
#include "modules/ads/models/ad_details.h"
#include "modules/ads/models/ads_model.h"
#include "modules/ads/models/category_flat_model.h"
#include "modules/ads/models/category_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace velmora::ads {

// The ads module's REST layer. Builds every request of the module, adds the stored session
// token (read from the secure store for each request), reads the answers into records,
// remembers a few values of the last answers for its controller, and keeps three caches
// (flat categories, flat locations per depth, filter definitions per filter) that live six
// hours. Each screen's controller owns its own repository, so nothing here is shared
// between screens. Nothing is written to disk and nothing is logged.
class AdsRepository : public QObject
{
    Q_OBJECT

public:
    template <typename T>
    using Callback = std::function<void(const ApiResultOf<T> &result)>;
    // The local clock; tests pass their own to age the caches.
    using Clock = std::function<QDateTime()>;

    static constexpr int kPageSize = 15;
    static constexpr qint64 kCacheTtlSeconds = 21600;  // an entry this old is fetched again

    explicit AdsRepository(ApiService api,
                           engine::BinaryMessenger *messenger = platform::messenger(),
                           Clock clock = {}, QObject *parent = nullptr);

    // Every result arrives on a later turn of the event loop, and only while `context` is
    // alive; what the repository remembers is updated either way. Failures are the REST
    // client's errors, the readers' Type errors and the service's refusals, unchanged.

    // One page of ads (15 a page). `filters` is an object from field name to value: a text
    // or number, a list of them, or an object with "min" and/or "max"; null values and
    // blank names send nothing.
    void fetchAds(int page, std::optional<qint64> categoryId, qint64 locationId,
                  const std::optional<QString> &searchText, std::optional<qint64> userId,
                  const std::optional<nlohmann::ordered_json> &filters, QObject *context,
                  Callback<QList<AdModel>> done);
    // One level of the category tree; remembers its parent, back link, filters and crumbs.
    void fetchCategories(bool includeCategories, std::optional<qint64> parentId,
                         QObject *context, Callback<QList<CategoryModel>> done);
    // The whole category tree; a non-empty tree is reused for six hours.
    void fetchCategoriesFlat(QObject *context, Callback<QList<CategoryFlatModel>> done);
    // The location tree down to `depth`; reused per depth for six hours.
    void fetchLocationsFlat(int depth, QObject *context, Callback<QList<LocationFlatModel>> done);
    // The definition of one filter field; reused per filter for six hours.
    void fetchCategoryFilterField(qint64 filterId, QObject *context,
                                  Callback<AdCategoryFilterFieldModel> done);
    void fetchAdDetails(qint64 adId, QObject *context, Callback<AdDetails> done);
    // The service toggles; the result is whether the ad is now liked (saved).
    void toggleLike(qint64 adId, QObject *context, Callback<bool> done);
    void toggleBookmark(qint64 adId, QObject *context, Callback<bool> done);

    // The path of a named endpoint. Throws ApiException "id is required" when the endpoint
    // needs an id and none is given, and "Unknown endpoint: <name>" for any other name.
    static QString getEndpoint(const QString &name, std::optional<qint64> id = std::nullopt);

    // What the last answers delivered.
    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }
    std::optional<qint64> parentId() const { return m_parentId; }
    bool canBack() const { return m_canBack; }
    bool showAll() const { return m_showAll; }
    std::optional<qint64> backTo() const { return m_backTo; }
    const QList<AdFilterModel> &filters() const { return m_filters; }
    const QList<CategoryBreadcrumb> &breadcrumbs() const { return m_breadcrumbs; }
    const QList<CategoryFlatModel> &categoriesFlat() const { return m_categoriesFlat; }
    std::optional<qint64> categoriesFlatRootId() const { return m_categoriesFlatRootId; }
    const std::optional<QString> &categoriesFlatRootName() const
    {
        return m_categoriesFlatRootName;
    }
    std::optional<qint64> locationsRootId() const { return m_locationsRootId; }
    const std::optional<QString> &locationsRootName() const { return m_locationsRootName; }

    const ApiService &api() const { return m_api; }

private:
    // Runs `send` with the stored session token ("" when none is stored), or with the
    // failure of a read that could not get a signed-in session's token (SessionWatch).
    void getStoredApiToken(std::function<void(const ApiResultOf<QString> &token)> send);
    static QString appendApiToken(const QString &path, const QString &token);
    static void appendFilterParams(QString &path, const nlohmann::ordered_json &filters);

    // GET or POST `path` with the token added; `read` turns the answer into the result
    // (throwing ApiException to fail it) on the repository's own turn.
    template <typename T>
    void request(bool post, const QString &path, QObject *context, Callback<T> done,
                 std::function<T(const nlohmann::ordered_json &answer)> read);
    template <typename T>
    void deliverCached(T value, QObject *context, Callback<T> done);
    bool isFresh(const QDateTime &loadedAt) const;
    QDateTime now() const;

    ApiService m_api;
    platform::SecureStore m_secureStore;
    Clock m_clock;

    std::optional<nlohmann::ordered_json> m_pagination;
    std::optional<qint64> m_parentId;
    bool m_canBack = false;
    bool m_showAll = false;
    std::optional<qint64> m_backTo;
    QList<AdFilterModel> m_filters;
    QList<CategoryBreadcrumb> m_breadcrumbs;
    QList<CategoryFlatModel> m_categoriesFlat;
    std::optional<qint64> m_categoriesFlatRootId;
    std::optional<QString> m_categoriesFlatRootName;
    std::optional<QDateTime> m_categoriesFlatLoadedAt;
    QHash<QString, QList<LocationFlatModel>> m_locationsCache;
    QHash<QString, QDateTime> m_locationsLoadedAt;
    std::optional<qint64> m_locationsRootId;
    std::optional<QString> m_locationsRootName;
    QHash<qint64, AdCategoryFilterFieldModel> m_filterFieldCache;
    QHash<qint64, QDateTime> m_filterFieldLoadedAt;
};

}  // namespace velmora::ads
