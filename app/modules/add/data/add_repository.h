#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/secure_store.h"
#include "core/services/api_service.h"
#include "modules/add/models/add_form_model.h"
#include "modules/add/models/tmp_file_model.h"
#include "modules/ads/models/category_flat_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace velmora::add {

// The posting module's only door to the service: its own copies of the flat category and
// location requests, the form definitions of a new and of a stored ad, the temporary picture
// upload, and store and update. It adds the stored session token to every request (read
// from the secure store each time) and keeps the two flat trees in memory for six hours.
// One repository per controller (and one for the images section); nothing is shared,
// written to disk or logged.
class AddRepository : public QObject
{
    Q_OBJECT

public:
    template <typename T>
    using Callback = std::function<void(const ApiResultOf<T> &result)>;
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 kCacheTtlSeconds = 21600;
    static constexpr int kLocationDepth = 3;
    static const QString kDefaultCategoryRootName;
    static const QString kDefaultLocationRootName;

    explicit AddRepository(ApiService api,
                           engine::BinaryMessenger *messenger = platform::messenger(),
                           Clock clock = {}, QObject *parent = nullptr);

    // Every result arrives on a later turn of the event loop and only while `context` is
    // alive. Failures of the REST client pass through unchanged; the repository's own are
    // General ApiExceptions with the texts below, and Type ones for answers of the wrong
    // shape.

    // The whole category tree. With `useCache`, a non-empty tree younger than six hours is
    // returned without a request.
    void fetchCategoriesFlat(bool useCache, QObject *context,
                             Callback<QList<ads::CategoryFlatModel>> done);
    // The location tree to depth 3. With `useCache`, a tree younger than six hours (an empty
    // one too) is returned without a request.
    void fetchLocationsFlat(bool useCache, QObject *context,
                            Callback<QList<ads::LocationFlatModel>> done);
    // The definition of a new ad of the category; "succeed" is not checked here.
    // "categoryId must be positive" for an id below 1, before any request.
    void fetchAddFormSchema(qint64 categoryId, QObject *context, Callback<AddFormResponse> done);
    // The stored ad's form, unread. "adId must be positive" for an id below 1.
    void fetchEditForm(qint64 adId, QObject *context, Callback<Json> done);
    // Store and update send the same body and return the answer unread.
    void submitAd(const Json &payload, QObject *context, Callback<Json> done);
    void updateAd(qint64 adId, const Json &payload, QObject *context, Callback<Json> done);
    // One picture as multipart part "file", no other fields.
    void uploadTmpFile(const QString &filePath, QObject *context, Callback<TmpFileModel> done);

    // The path of a named endpoint; "Unknown endpoint: <name>" for any other name.
    static QString getEndpoint(const QString &name, std::optional<qint64> id = std::nullopt);

    // Roots of the last tree answers (none before the first one).
    std::optional<qint64> categoryRootId() const { return m_categoryRootId; }
    const std::optional<QString> &categoryRootName() const { return m_categoryRootName; }
    std::optional<qint64> locationRootId() const { return m_locationRootId; }
    const std::optional<QString> &locationRootName() const { return m_locationRootName; }

    const ApiService &api() const { return m_api; }

private:
    enum class Method { Get, Post, Multipart };

    template <typename T>
    void request(Method method, const QString &path, const Json &body, const QString &filePath,
                 QObject *context, Callback<T> done, std::function<T(const Json &)> read);
    template <typename T>
    void deliverLater(ApiResultOf<T> result, QObject *context, Callback<T> done);
    bool isFresh(const QDateTime &loadedAt) const;
    QDateTime now() const;

    ApiService m_api;
    platform::SecureStore m_secureStore;
    Clock m_clock;

    QList<ads::CategoryFlatModel> m_categoriesCache;
    std::optional<QDateTime> m_categoriesFetchedAt;
    std::optional<qint64> m_categoryRootId;
    std::optional<QString> m_categoryRootName;
    QHash<QString, QList<ads::LocationFlatModel>> m_locationsCache;
    QHash<QString, QDateTime> m_locationsFetchedAt;
    std::optional<qint64> m_locationRootId;
    std::optional<QString> m_locationRootName;
};

}  // namespace velmora::add
