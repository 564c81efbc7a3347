#pragma once

#include "modules/ads/controllers/ad_list_model.h"
#include "modules/ads/data/ads_repository.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>

namespace velmora::ads {

// One applied category filter: the request parameter's key, the value as the filter field
// produced it (trimmed, never empty) and the text its chip shows.
struct AppliedCategoryFilter
{
    Q_GADGET
    Q_PROPERTY(QString fieldName MEMBER fieldName CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    QString fieldName;
    QString value;
    QString label;

    bool operator==(const AppliedCategoryFilter &) const = default;
};

// The state behind the ads browsing screens: the ads list with its paging, the search text,
// the chosen city (kept in the secure store across runs), the chosen category, and the user
// message of every failure. The ads page and each ad detail page make their own controller
// over their own repository; nothing is shared, and both die with their page.
//
// Loads: one page request at a time. A reload from the first page (search, city, category,
// pull-to-refresh) replaces a request still running: the newer one wins and the older answer
// is dropped untouched. A further page (loadMore) is asked only while nothing runs, and with
// the criteria of the last reload, so one list never mixes two searches. After a failed
// reload the rows stay on screen, but they are never extended under criteria the app bar no
// longer shows: the next page is that reload again, from page 1 with the current criteria.
// A row whose ad is already listed is not added again.
class AdsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::ads::AdListModel *ads READ ads CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // The running load is a reload from the first page (the rows shown stay until it ends),
    // other than a failed reload asked again from the list's end, which loads as a further
    // page does.
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    // A list, category level or category tree load failed and was not loaded since.
    Q_PROPERTY(bool hasFailedLoads READ hasFailedLoads NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    // The failure shown is of a further page: its message belongs at the list's end, where a
    // retry asks for that page again.
    Q_PROPERTY(bool furtherPageFailed READ furtherPageFailed NOTIFY changed)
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
    // The chosen city, id and name in one entry: {"id": 3, "name": "..."}.
    static const QString kLocationKey;      // "ads_location"
    // Where earlier versions kept it, in two entries; read once, when the one entry is absent.
    static const QString kLocationIdKey;    // "ads_location_id"
    static const QString kLocationNameKey;  // "ads_location_name"
    static constexpr int kFullPage = AdsRepository::kPageSize;
    // Scrolls near the end after a failure: a pause this long ends a gesture (a wheel turn,
    // a drag, a flick), and a retry waits this long after the failure.
    static constexpr qint64 kGesturePauseMs = 400;
    static constexpr qint64 kRetryBackoffMs = 1000;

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
    bool isRefreshing() const { return m_isRefreshing && !m_retryingAtEnd; }
    bool hasFailedLoads() const { return m_error || m_failedLevel || m_categoriesFlatFailed; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    const QString &query() const { return m_query; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    bool furtherPageFailed() const { return m_furtherPageFailed; }
    // The last reload failed: the rows on screen are of the criteria before it.
    bool isReloadPending() const { return m_reloadPending; }
    QString errorText() const { return m_error.value_or(QString()); }
    std::optional<qint64> categoryId() const { return m_categoryId; }
    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }
    std::optional<qint64> userId() const { return m_userId; }
    qint64 locationId() const { return m_locationId; }
    const QString &locationName() const { return m_locationName; }
    bool locationRestored() const { return m_locationRestored; }

    // Loads one page: the first one with `refresh` (its answer replaces the rows, which stay
    // on screen until then and after a failure), else the next one, which is skipped while a
    // load runs. After a failed reload the next page is that reload again.
    Q_INVOKABLE void fetchAds(bool refresh = false);
    // The next page, only while more are expected (or a failed reload waits) and nothing is
    // loading; at once, whatever failed before (a retry the user asked for).
    Q_INVOKABLE void loadMore();
    // The user scrolled near the end of the list: the next page. After a failure only one
    // retry per gesture, and not before kRetryBackoffMs after the failure (a gesture during
    // the back-off gets its retry when the back-off ends), so a wheel turn of many notches
    // or a flick asks at most once.
    Q_INVOKABLE void scrolledNearEnd();
    // Milliseconds on a steady clock; tests pass their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // The text as typed ("" is no search; blanks are a search) and a reload.
    Q_INVOKABLE void searchAds(const QString &text);
    // `categoryId` null or undefined: all categories. Without `fetch` only the field changes.
    Q_INVOKABLE void selectCategory(const QVariant &categoryId, bool fetch = true);
    // Restores the stored city and loads the first page; once per controller. A city that
    // cannot be read (a locked or silent keyring) gives the whole country for this run only;
    // the stored one, when the keyring hands it over late, is taken while the user has not
    // chosen one meanwhile. Nothing is written: only the user's choice is stored.
    Q_INVOKABLE void initLocationAndFetchAds();
    // Chooses, stores and loads by a city (the name as given).
    Q_INVOKABLE void setLocation(qint64 id, const QString &name);
    // While held, a page load is asked for (isLoading is set, the spinner shows) but its request
    // waits; letting go sends the last one asked. The page's start holds its first page until
    // the first category level has its answer, so the two go one after the other on one
    // connection instead of opening two.
    Q_INVOKABLE void holdPageLoads(bool hold);

    // Only this owner's ads (the detail page's list of the owner's other ads).
    void setUserId(std::optional<qint64> userId) { m_userId = userId; }

    // The user message of a failure: the service's "message" found in the error text (a
    // JSON object's "message", or its "data" object's; else "message: ..." of a map written
    // out in the text), the invalid-token text, or the error's own text cut to 200
    // characters plus " ...". An error status answered in plain text rather than JSON (a
    // proxy's "502 - Connection reset by peer") gets the Persian text of a server's error
    // page, as a web page does.
    static QString extractMessageFromError(const ApiException &error);
    static QString extractMessageFromErrorText(const QString &textForm);

Q_SIGNALS:
    void changed();
    // A category level's answer was taken (`categories` and the rest of the level may have
    // changed); also notified through `changed`.
    void levelChanged();
    // The page load asked last has ended, successfully or not (ends pull-to-refresh).
    void loadFinished();
    // `isLoading` changed: also when a further page starts loading, which notifies nobody
    // else, so a spinner can turn exactly while a page loads.
    void loadingChanged();
    // A first page replaced the rows: a new list, which views show from its top.
    void rowsReplaced();
    // A reload from the first page failed; the rows stay, and views show its message. (A
    // failed reload asked again from the list's end fails as a further page does instead.)
    void reloadFailed();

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
    void retryAfterBackoff();
    // The filter parameters of the list request, from the applied category filters; none
    // while no filter is applied.
    std::optional<nlohmann::ordered_json> requestFilters() const;
    void onPage(quint64 serial, int askedPage, bool refresh, bool retryAtEnd,
                const Criteria &criteria, const ApiResultOf<QList<AdModel>> &result);
    void storeLocation(qint64 id, const QString &name, std::function<void()> then);
    // Shows `id` and `name` as the city of this run and loads the list for it.
    void showLocation(qint64 id, const QString &name);
    // Reads the two entries of earlier versions; a city found there is kept in the one entry.
    void restoreOlderLocation();
    void notify() { Q_EMIT changed(); }

    QVariant categoryIdValue() const;
    QVariant paginationValue() const;
    QVariant userIdValue() const;

    AdsRepository *m_repository;
    platform::SecureStore m_secureStore;
    AdListModel m_ads;
    bool m_isLoading = false;
    bool m_isRefreshing = false;  // the running load is from the first page
    bool m_retryingAtEnd = false; // ... a failed reload asked again from the list's end
    bool m_hasMore = true;
    int m_page = 1;
    QString m_query;
    std::optional<QString> m_error;
    bool m_furtherPageFailed = false;
    bool m_reloadPending = false;
    std::optional<qint64> m_categoryId;
    std::optional<nlohmann::ordered_json> m_pagination;
    std::optional<qint64> m_userId;
    qint64 m_locationId = kWholeCountryId;
    QString m_locationName = kWholeCountryName;
    bool m_locationRestored = false;
    // The user chose a city in this run: a stored one read late does not replace it.
    bool m_locationChosen = false;

    std::optional<Criteria> m_listCriteria;  // of the list on screen
    std::optional<Criteria> m_reloadCriteria; // of the reload under way, while m_isRefreshing
    quint64 m_loadSerial = 0;                // the page load whose answer counts
    bool m_holdPageLoads = false;
    std::function<void()> m_heldPageLoad;    // the request of the load asked while held

    // Retries by scrolling after a failure (scrolledNearEnd).
    std::function<qint64()> m_clock;
    QTimer m_retryTimer;
    qint64 m_lastScrollAt = -1;
    quint64 m_gesture = 0;
    quint64 m_triedGesture = 0;  // the gesture that already had its try
    qint64 m_failedAt = 0;

    // Category and location navigation ---------------------------------------------------------
    // (ads_controller_navigation.cpp) The category level the grid shows with its crumbs and
    // back link, the whole category tree of the category sheet, and one location tree loaded
    // at depth 2 (city sheet) or 3 (location filter). The level shown and the category the
    // list is loaded by are separate: views change both when the user picks a category.
    Q_PROPERTY(QVariantList categories READ categoryList NOTIFY changed)
    Q_PROPERTY(QVariant parentId READ parentIdValue NOTIFY changed)
    Q_PROPERTY(bool canBack READ canBack NOTIFY changed)
    Q_PROPERTY(bool showAll READ showAll NOTIFY changed)
    Q_PROPERTY(QVariant backTo READ backToValue NOTIFY changed)
    Q_PROPERTY(QVariantList breadcrumbs READ breadcrumbList NOTIFY changed)
    Q_PROPERTY(QVariantList filters READ filterList NOTIFY changed)
    Q_PROPERTY(bool isNavigating READ isNavigating NOTIFY changed)
    Q_PROPERTY(QVariantList categoriesFlat READ categoriesFlatList NOTIFY changed)
    Q_PROPERTY(QVariantList locationsFlat READ locationsFlatList NOTIFY changed)
    Q_PROPERTY(QVariant locationsFlatRootId READ locationsFlatRootIdValue NOTIFY changed)
    Q_PROPERTY(QVariant locationsFlatRootName READ locationsFlatRootNameValue NOTIFY changed)
    Q_PROPERTY(int locationsDepth READ locationsDepth NOTIFY changed)
    Q_PROPERTY(bool isLoadingLocations READ isLoadingLocations NOTIFY changed)
    Q_PROPERTY(bool isLoadingLocationsForFilter READ isLoadingLocationsForFilter NOTIFY changed)

public:
    static const QString kDefaultCategoriesTitle;  // "انتخاب دسته‌بندی"

    const QList<CategoryModel> &categories() const { return m_categories; }
    std::optional<qint64> parentId() const { return m_parentId; }
    bool canBack() const { return m_canBack; }
    bool showAll() const { return m_showAll; }
    std::optional<qint64> backTo() const { return m_backTo; }
    const QList<CategoryBreadcrumb> &breadcrumbs() const { return m_breadcrumbs; }
    const QList<AdFilterModel> &filters() const { return m_filters; }
    bool isNavigating() const { return m_isNavigating; }
    const QList<CategoryFlatModel> &categoriesFlat() const { return m_categoriesFlat; }
    const QList<LocationFlatModel> &locationsFlat() const { return m_locationsFlat; }
    std::optional<qint64> locationsFlatRootId() const { return m_locationsFlatRootId; }
    const std::optional<QString> &locationsFlatRootName() const { return m_locationsFlatRootName; }
    int locationsDepth() const { return m_locationsDepth; }
    bool isLoadingLocations() const { return m_isLoadingLocations; }
    bool isLoadingLocationsForFilter() const { return m_isLoadingLocationsForFilter; }

    // One category level (`parentId` null or undefined: the root). Never fails: a failure is
    // logged and the level shown stays. Of overlapping level loads the one asked last wins:
    // an older answer arriving later is dropped. `done` (a JS function, optional) runs when
    // it ended, with whether it loaded and whether it is still the newest level asked for.
    Q_INVOKABLE void fetchCategories(bool includeCategories = true,
                                     const QVariant &parentId = QVariant(),
                                     const QJSValue &done = QJSValue());
    void fetchCategories(bool includeCategories, std::optional<qint64> parentId,
                         std::function<void(bool ok, bool current)> done);
    void fetchCategories(bool includeCategories, std::optional<qint64> parentId,
                         std::function<void()> done);
    // The level to load again on a refresh: the one asked for last while it loads or after it
    // failed, else the one shown.
    Q_INVOKABLE QVariant levelToReload() const;
    // The whole category tree. `done(ok)` runs when it ended; a failure changes nothing.
    Q_INVOKABLE void fetchCategoriesFlat(const QJSValue &done = QJSValue());
    void fetchCategoriesFlat(std::function<void(bool ok)> done);
    Q_INVOKABLE QVariant categoriesFlatRootId() const;
    // The tree's root name, "انتخاب دسته‌بندی" when the answer had none; null before a load.
    Q_INVOKABLE QVariant categoriesFlatRootName() const;
    // Level and list to the crumb's category (null: the root); ignored while one runs.
    Q_INVOKABLE void goToBreadcrumb(const QVariant &categoryId);
    Q_INVOKABLE void goBack();
    // To the root, only with at least two crumbs.
    Q_INVOKABLE void goToRoot();
    // Makes sure the depth-2 (city sheet) or depth-3 (location filter) tree is loaded.
    Q_INVOKABLE void fetchLocationsFlat(const QJSValue &done = QJSValue());
    Q_INVOKABLE void fetchLocationsFlatForFilter(const QJSValue &done = QJSValue());

private:
    void loadLocations(int depth, bool &busyFlag, const char *tag, std::function<void()> done);
    void goToBreadcrumb(std::optional<qint64> categoryId);
    QVariantList categoryList() const;
    QVariant parentIdValue() const;
    QVariant backToValue() const;
    QVariantList breadcrumbList() const;
    QVariantList filterList() const;
    QVariantList categoriesFlatList() const;
    QVariantList locationsFlatList() const;
    QVariant locationsFlatRootIdValue() const;
    QVariant locationsFlatRootNameValue() const;

    QList<CategoryModel> m_categories;
    // The parent of the category level whose last load failed (inner none: the root).
    std::optional<std::optional<qint64>> m_failedLevel;
    // The parent asked for by the newest level load, until it has loaded.
    std::optional<std::optional<qint64>> m_askedLevel;
    quint64 m_levelSerial = 0;
    bool m_categoriesFlatFailed = false;
    std::optional<qint64> m_parentId;
    bool m_canBack = false;
    bool m_showAll = false;
    std::optional<qint64> m_backTo;
    QList<CategoryBreadcrumb> m_breadcrumbs;
    QList<AdFilterModel> m_filters;
    bool m_isNavigating = false;
    QList<CategoryFlatModel> m_categoriesFlat;
    QList<LocationFlatModel> m_locationsFlat;
    std::optional<qint64> m_locationsFlatRootId;
    std::optional<QString> m_locationsFlatRootName;
    int m_locationsDepth = 0;
    bool m_isLoadingLocations = false;
    bool m_isLoadingLocationsForFilter = false;
    // End of category and location navigation ------------------------------------------------

    // Applied filters -----------------------------------------------------------------------
    // (ads_controller_filters.cpp) The filters the current category level offers (`filters`,
    // above) and those the user applied, by filter id in the order they were first applied.
    // Every list load sends the applied values (normalised by normalizeFilterValue); a new
    // category level silently drops the applied filters it no longer offers. Two per-filter
    // flags let the filters bar keep one sheet per filter while its definition loads.
    Q_PROPERTY(QVariantList appliedFilters READ appliedFilterList NOTIFY changed)
    Q_PROPERTY(QVariantList activeFilters READ activeFilterList NOTIFY changed)
    Q_PROPERTY(int activeFilterCount READ activeFilterCount NOTIFY changed)
    Q_PROPERTY(QVariantMap loadingFilterSchemas READ loadingFilterSchemaMap NOTIFY changed)
    Q_PROPERTY(QVariantMap openingFilterChips READ openingFilterChipMap NOTIFY changed)

public:
    using AppliedFilters = QList<std::pair<qint64, AppliedCategoryFilter>>;

    const AppliedFilters &appliedFilterEntries() const { return m_appliedFilters; }
    int activeFilterCount() const { return int(m_appliedFilters.size()); }
    // The offered filters that are applied, in the order of `filters`.
    QList<AdFilterModel> activeFilters() const;
    std::optional<AppliedCategoryFilter> activeFilter(qint64 filterId) const;

    // Stores the value (trimmed; a blank value changes nothing) under the filter id, in
    // place when the filter is applied already, and reloads the list from the first page.
    // A blank label shows the value. `done` (optional) runs once the reload has ended, or
    // at once when nothing changed. A definition without a field name is refused: the
    // filter could never be sent, so it is not counted or shown as applied; the answer is
    // then false (the view tells the user the filter's definition failed), else true.
    Q_INVOKABLE bool applyCategoryFilter(const QString &label, const QString &fieldName,
                                         qint64 filterId, const QString &value,
                                         const QJSValue &done = QJSValue());
    bool applyCategoryFilter(const QString &label, const QString &fieldName, qint64 filterId,
                             const QString &value, std::function<void()> done);
    // Removes one (or every) applied filter and reloads; nothing happens when none is applied.
    Q_INVOKABLE void clearCategoryFilter(qint64 filterId, const QJSValue &done = QJSValue());
    void clearCategoryFilter(qint64 filterId, std::function<void()> done);
    Q_INVOKABLE void clearAllFilters(const QJSValue &done = QJSValue());
    void clearAllFilters(std::function<void()> done);
    // {fieldName, value, label} of the applied filter, or null.
    Q_INVOKABLE QVariant getActiveFilter(qint64 filterId) const;

    // The filter's field definition: `done(definition)`, or `done(null)` when the load fails
    // or one for that id is already running.
    Q_INVOKABLE void fetchCategoryFilterSchema(qint64 filterId, const QJSValue &done = QJSValue());
    void fetchCategoryFilterSchema(
        qint64 filterId, std::function<void(const std::optional<AdCategoryFilterFieldModel> &)> done);
    Q_INVOKABLE bool isLoadingCategoryFilterSchema(qint64 filterId) const;
    Q_INVOKABLE bool isOpeningFilterChip(qint64 filterId) const;
    Q_INVOKABLE void setOpeningFilterChip(qint64 filterId, bool opening);
    // Clears the opening mark once `window` has drawn its next frame (at the next turn of the
    // event loop when there is no window on screen).
    Q_INVOKABLE void clearOpeningChipAfterNextFrame(qint64 filterId, QObject *window = nullptr);

    // The request value of a stored filter value: a range "a|b" or an object with integer
    // "min" and "max" becomes {"min": lower, "max": higher}; a JSON list or "a,b" becomes a
    // list of the non-blank items; anything else is the trimmed text. Digits are read alike
    // in ASCII, Persian and Arabic-Indic; a bound or a lone number is sent in ASCII digits.
    static nlohmann::ordered_json normalizeFilterValue(const QString &text);

private:
    // The applied filters no longer offered by `m_filters` are dropped, without a reload;
    // whether any was.
    bool pruneAppliedFilters();
    // Reloads from the first page and runs `done` when that load has ended.
    void reloadThen(std::function<void()> done);
    QVariantList appliedFilterList() const;
    QVariantList activeFilterList() const;
    QVariantMap loadingFilterSchemaMap() const;
    QVariantMap openingFilterChipMap() const;

    AppliedFilters m_appliedFilters;
    QHash<qint64, bool> m_loadingFilterSchemas;
    QHash<qint64, bool> m_openingFilterChips;
    // End of applied filters ----------------------------------------------------------------

    // Ad detail -----------------------------------------------------------------------------
    // (ads_controller_detail.cpp) The one ad of a detail page, its owner's other ads (the
    // list above, filtered by the owner) and the like and save toggles. The toggles never
    // guess: the ad changes only to what the service answers.
    Q_PROPERTY(QVariant selectedAd READ selectedAdValue NOTIFY detailChanged)
    Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY detailChanged)
    Q_PROPERTY(bool hasDetailsError READ hasDetailsError NOTIFY detailChanged)
    Q_PROPERTY(QString detailsError READ detailsErrorText NOTIFY detailChanged)
    Q_PROPERTY(bool isTogglingLike READ isTogglingLike NOTIFY detailChanged)
    Q_PROPERTY(bool isTogglingBookmark READ isTogglingBookmark NOTIFY detailChanged)

public:
    const std::optional<AdDetails> &selectedAd() const { return m_selectedAd; }
    bool isLoadingDetails() const { return m_isLoadingDetails; }
    const std::optional<QString> &detailsError() const { return m_detailsError; }
    bool hasDetailsError() const { return m_detailsError.has_value(); }
    QString detailsErrorText() const { return m_detailsError.value_or(QString()); }
    bool isTogglingLike() const { return m_isTogglingLike; }
    bool isTogglingBookmark() const { return m_isTogglingBookmark; }

    // Loads the ad (ignored while a load runs); on success starts the owner's ads (owner id
    // above 0) without waiting. A failure keeps the ad held before and sets detailsError.
    Q_INVOKABLE void loadAdDetails(qint64 id);
    // Ask the service to flip the mark; ignored without an ad or while the same toggle runs.
    // A failure leaves the ad as it was and emits the toggle's failure signal with the
    // error's text form ("Exception: " + message) after the flag is cleared; the ad's marks
    // are then asked again and shown as the service holds them.
    Q_INVOKABLE void toggleLikeOnSelectedAd();
    Q_INVOKABLE void toggleBookmarkOnSelectedAd();
    // The owner's ads other than the one shown (the other-ads section hides at 0).
    Q_INVOKABLE int otherAdsCount(qint64 currentAdId) const;

    // The ad as the detail views read it: every field of AdDetails under its own name, the
    // price, owner, viewer state, gallery items and attribute groups as maps and lists.
    static QVariantMap adDetailsToVariant(const AdDetails &ad);

Q_SIGNALS:
    void detailChanged();
    // A detail load ended (successfully or not): ends pull-to-refresh.
    void detailsLoadFinished();
    void likeToggleFailed(const QString &errorText);
    void bookmarkToggleFailed(const QString &errorText);

private:
    void notifyDetail();
    void runToggle(bool like);
    void showMarksAsTheServiceHolds(qint64 adId);
    QVariant selectedAdValue() const;

    std::optional<AdDetails> m_selectedAd;
    bool m_isLoadingDetails = false;
    std::optional<QString> m_detailsError;
    bool m_isTogglingLike = false;
    bool m_isTogglingBookmark = false;
    quint64 m_toggleRuns = 0;
    // End of ad detail ----------------------------------------------------------------------
};

}  // namespace velmora::ads
