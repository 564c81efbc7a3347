#pragma once

#include "modules/ads/controllers/ad_list_model.h"
#include "modules/ads/data/ads_repository.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads {

// The state behind the ads browsing screens: the ads list with its paging, the search text,
// the chosen city (kept in the secure store across runs), the chosen category, and the user
// message of every failure. The ads page and each ad detail page make their own controller
// over their own repository; nothing is shared, and both die with their page.
//
// Loads: one page request at a time. A reload from the first page (search, city, category,
// pull-to-refresh) replaces a request still running: the newer one wins and the older answer
// is dropped untouched. A further page (loadMore) is asked only while nothing runs, and with
// the criteria of the last reload, so one list never mixes two searches.
class AdsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::ads::AdListModel *ads READ ads CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QVariant categoryId READ categoryIdValue NOTIFY changed)
    Q_PROPERTY(QVariant pagination READ paginationValue NOTIFY changed)
    Q_PROPERTY(QVariant userId READ userIdValue NOTIFY changed)
    Q_PROPERTY(qint64 locationId READ locationId NOTIFY changed)
    Q_PROPERTY(QString locationName READ locationName NOTIFY changed)
    Q_PROPERTY(bool locationRestored READ locationRestored NOTIFY changed)

public:
    // The whole country: the default city.
    static constexpr qint64 kWholeCountryId = 1;
    static const QString kWholeCountryName;
    static const QString kLocationIdKey;    // "ads_location_id"
    static const QString kLocationNameKey;  // "ads_location_name"
    static constexpr int kFullPage = AdsRepository::kPageSize;

    // Over a repository of the configured service, on the application's platform channels.
    explicit AdsController(QObject *parent = nullptr);
    // Takes ownership of `repository`; the city is kept through `messenger`'s secure store.
    explicit AdsController(AdsRepository *repository,
                           engine::BinaryMessenger *messenger = platform::messenger(),
                           QObject *parent = nullptr);

    AdsRepository *repository() const { return m_repository; }
    AdListModel *ads() { return &m_ads; }
    const AdListModel &adList() const { return m_ads; }
    int count() const { return m_ads.count(); }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error.value_or(QString()); }
    std::optional<qint64> categoryId() const { return m_categoryId; }
    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }
    std::optional<qint64> userId() const { return m_userId; }
    qint64 locationId() const { return m_locationId; }
    const QString &locationName() const { return m_locationName; }
    bool locationRestored() const { return m_locationRestored; }

    // Loads one page: the first one with `refresh` (the list is emptied at once), else the
    // next one, which is skipped while a load runs.
    Q_INVOKABLE void fetchAds(bool refresh = false);
    // The next page, only while more are expected and nothing is loading.
    Q_INVOKABLE void loadMore();
    // The text as typed ("" is no search; blanks are a search) and a reload.
    Q_INVOKABLE void searchAds(const QString &text);
    // `categoryId` null or undefined: all categories. Without `fetch` only the field changes.
    Q_INVOKABLE void selectCategory(const QVariant &categoryId, bool fetch = true);
    // Restores the stored city and loads the first page; once per controller.
    Q_INVOKABLE void initLocationAndFetchAds();
    // Chooses, stores and loads by a city (the name as given).
    Q_INVOKABLE void setLocation(qint64 id, const QString &name);

    // Only this owner's ads (the detail page's list of the owner's other ads).
    void setUserId(std::optional<qint64> userId) { m_userId = userId; }

    // The user message of a failure: the service's "message" found in the error text (a
    // JSON object's "message", or its "data" object's; else "message: ..." of a map written
    // out in the text), the invalid-token text, or the error's own text cut to 200
    // characters plus " ...".
    static QString extractMessageFromError(const ApiException &error);
    static QString extractMessageFromErrorText(const QString &textForm);

Q_SIGNALS:
    void changed();
    // The page load asked last has ended, successfully or not (ends pull-to-refresh).
    void loadFinished();

private:
    // What one list is loaded by; fixed by each reload and reused by its further pages.
    struct Criteria
    {
        std::optional<qint64> categoryId;
        qint64 locationId = kWholeCountryId;
        std::optional<QString> query;
        std::optional<qint64> userId;
        std::optional<nlohmann::ordered_json> filters;
    };

    Criteria currentCriteria() const;
    // The filter parameters of the list request, from the applied category filters; none
    // while no filter is applied.
    std::optional<nlohmann::ordered_json> requestFilters() const;
    void onPage(quint64 serial, int askedPage, bool refresh,
                const ApiResultOf<QList<AdModel>> &result);
    void storeLocation(qint64 id, const QString &name, std::function<void()> then);
    void notify() { Q_EMIT changed(); }

    QVariant categoryIdValue() const;
    QVariant paginationValue() const;
    QVariant userIdValue() const;

    AdsRepository *m_repository;
    platform::SecureStore m_secureStore;
    AdListModel m_ads;
    bool m_isLoading = false;
    bool m_hasMore = true;
    int m_page = 1;
    QString m_query;
    std::optional<QString> m_error;
    std::optional<qint64> m_categoryId;
    std::optional<nlohmann::ordered_json> m_pagination;
    std::optional<qint64> m_userId;
    qint64 m_locationId = kWholeCountryId;
    QString m_locationName = kWholeCountryName;
    bool m_locationRestored = false;

    std::optional<Criteria> m_listCriteria;  // of the list on screen
    quint64 m_loadSerial = 0;                // the page load whose answer counts
};

}  // namespace velmora::ads
