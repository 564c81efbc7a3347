#include "ads_controller.h"
#include "modules/ads/ads_logging.h"

#include <QPointer>

#include <memory>

namespace velmora::ads {

const QString AdsController::kDefaultCategoriesTitle = QStringLiteral("انتخاب دسته‌بندی");

namespace {

std::optional<qint64> idFromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QVariant idToVariant(const std::optional<qint64> &id)
{
    return id ? QVariant::fromValue(*id) : QVariant::fromValue(nullptr);
}

template <typename T>
QVariantList gadgets(const QList<T> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

// Runs a JS callback handed in by a view, if it gave one.
void callBack(QJSValue done, const QJSValueList &args = {})
{
    if (done.isCallable())
        done.call(args);
}

}  // namespace

// ---- Category level --------------------------------------------------------------------------

void AdsController::fetchCategories(bool includeCategories, const QVariant &parentId,
                                    const QJSValue &done)
{
    fetchCategories(includeCategories, idFromVariant(parentId), [done](bool ok, bool current) {
        callBack(done, {QJSValue(ok), QJSValue(current)});
    });
}

void AdsController::fetchCategories(bool includeCategories, std::optional<qint64> parentId,
                                    std::function<void()> done)
{
    fetchCategories(includeCategories, parentId, [done](bool, bool) {
        if (done)
            done();
    });
}

void AdsController::fetchCategories(bool includeCategories, std::optional<qint64> parentId,
                                    std::function<void(bool ok, bool current)> done)
{
    // Of overlapping level loads the one asked last wins, whatever order the answers come
    // in: a refresh's reload of the level shown must not put it back over a crumb tapped
    // since.
    const quint64 serial = ++m_levelSerial;
    m_askedLevel = parentId;
    m_repository->fetchCategories(
        includeCategories, parentId, this,
        [this, done, parentId, serial](const ApiResultOf<QList<CategoryModel>> &result) {
            if (serial != m_levelSerial) {
                if (!result.ok()) {
                    qCDebug(lcAds).noquote() << "[AdsController] fetchCategories error: "
                                              + extractMessageFromError(result.error());
                }
                if (done)
                    done(result.ok(), false);
                return;
            }
            bool pruned = false;
            if (result.ok()) {
                m_categories = result.value();
                m_parentId = m_repository->parentId();
                m_canBack = m_repository->canBack();
                m_showAll = m_repository->showAll();
                m_backTo = m_repository->backTo();
                m_filters = m_repository->filters();
                m_breadcrumbs = m_repository->breadcrumbs();
                m_failedLevel.reset();
                m_askedLevel.reset();
                // A filter the new level does not offer cannot stay applied.
                pruned = pruneAppliedFilters();
            } else {
                m_failedLevel = parentId;
                qCDebug(lcAds).noquote() << "[AdsController] fetchCategories error: "
                                          + extractMessageFromError(result.error());
            }
            if (result.ok())
                Q_EMIT levelChanged();
            notify();
            if (done)
                done(result.ok(), true);
            // A list loaded (or loading) with a filter that is no longer applied would go on
            // filtering out of sight, its further pages too: it is loaded again, once, unless
            // the caller's own reload has already taken the new filters.
            const std::optional<Criteria> &latest = m_isRefreshing ? m_reloadCriteria : m_listCriteria;
            if (pruned && latest && latest->filters != requestFilters())
                fetchAds(true);
        });
}

void AdsController::goToBreadcrumb(const QVariant &categoryId)
{
    goToBreadcrumb(idFromVariant(categoryId));
}

void AdsController::goToBreadcrumb(std::optional<qint64> categoryId)
{
    if (m_isNavigating)
        return;
    m_isNavigating = true;
    notify();
    selectCategory(categoryId ? QVariant::fromValue(*categoryId) : QVariant(), false);

    // The level and the list load together; the navigation ends when both have ended. The
    // list load counts as ended at the next loadFinished (a newer reload that replaces it
    // ends it too), so the flag is always cleared.
    auto pending = std::make_shared<int>(2);
    auto finishOne = [this, pending] {
        if (--*pending == 0) {
            m_isNavigating = false;
            notify();
        }
    };
    auto listConnection = std::make_shared<QMetaObject::Connection>();
    *listConnection = connect(this, &AdsController::loadFinished, this, [listConnection, finishOne] {
        QObject::disconnect(*listConnection);
        finishOne();
    });
    fetchCategories(true, categoryId, finishOne);
    fetchAds(true);
}

void AdsController::goBack()
{
    if (!m_isNavigating)
        goToBreadcrumb(m_backTo);
}

void AdsController::goToRoot()
{
    if (!m_isNavigating && m_breadcrumbs.size() > 1)
        goToBreadcrumb(std::optional<qint64>());
}

// ---- Flat category tree ----------------------------------------------------------------------

void AdsController::fetchCategoriesFlat(const QJSValue &done)
{
    fetchCategoriesFlat([done](bool ok) { callBack(done, {QJSValue(ok)}); });
}

void AdsController::fetchCategoriesFlat(std::function<void(bool ok)> done)
{
    m_repository->fetchCategoriesFlat(
        this, [this, done](const ApiResultOf<QList<CategoryFlatModel>> &result) {
            m_categoriesFlatFailed = !result.ok();
            if (result.ok()) {
                m_categoriesFlat = result.value();
            } else {
                // The caller decides what a failure means; the tree stays as it was.
                qCWarning(lcAds).noquote() << "[AdsController] fetchCategoriesFlat failed: "
                                            + extractMessageFromError(result.error());
            }
            notify();
            if (done)
                done(result.ok());
        });
}

QVariant AdsController::levelToReload() const
{
    if (m_askedLevel)
        return idToVariant(*m_askedLevel);
    return idToVariant(m_failedLevel ? *m_failedLevel : m_parentId);
}

QVariant AdsController::categoriesFlatRootId() const
{
    return idToVariant(m_repository->categoriesFlatRootId());
}

QVariant AdsController::categoriesFlatRootName() const
{
    const std::optional<QString> &name = m_repository->categoriesFlatRootName();
    return name ? QVariant(*name) : QVariant::fromValue(nullptr);
}

// ---- Flat location tree ----------------------------------------------------------------------

void AdsController::fetchLocationsFlat(const QJSValue &done)
{
    if (m_isLoadingLocations || (!m_locationsFlat.isEmpty() && m_locationsDepth == 2))
        return callBack(done);
    loadLocations(2, m_isLoadingLocations, "[AdsController] fetchLocationsFlat error: ",
                  [done] { callBack(done); });
}

void AdsController::fetchLocationsFlatForFilter(const QJSValue &done)
{
    if (m_isLoadingLocationsForFilter)
        return callBack(done);
    loadLocations(3, m_isLoadingLocationsForFilter,
                  "[AdsController] fetchLocationsFlatForFilter error: ", [done] { callBack(done); });
}

void AdsController::loadLocations(int depth, bool &busyFlag, const char *tag,
                                  std::function<void()> done)
{
    busyFlag = true;
    notify();
    // The filter's load checks its need only after raising its flag; both end the same way.
    if (!m_locationsFlat.isEmpty() && m_locationsDepth == depth) {
        busyFlag = false;
        notify();
        return done();
    }
    bool *flag = &busyFlag;  // a member of this object, which the context keeps alive
    m_repository->fetchLocationsFlat(
        depth, this,
        [this, depth, flag, tag, done](const ApiResultOf<QList<LocationFlatModel>> &result) {
            if (result.ok()) {
                m_locationsFlat = result.value();
                m_locationsFlatRootId = m_repository->locationsRootId();
                m_locationsFlatRootName = m_repository->locationsRootName();
                m_locationsDepth = depth;
            } else {
                qCDebug(lcAds).noquote() << QString::fromLatin1(tag) + extractMessageFromError(result.error());
            }
            *flag = false;
            notify();
            done();
        });
}

// ---- QML values ------------------------------------------------------------------------------

QVariantList AdsController::categoryList() const { return gadgets(m_categories); }
QVariant AdsController::parentIdValue() const { return idToVariant(m_parentId); }
QVariant AdsController::backToValue() const { return idToVariant(m_backTo); }
QVariantList AdsController::breadcrumbList() const { return gadgets(m_breadcrumbs); }
QVariantList AdsController::filterList() const { return gadgets(m_filters); }
QVariantList AdsController::categoriesFlatList() const { return gadgets(m_categoriesFlat); }
QVariantList AdsController::locationsFlatList() const { return gadgets(m_locationsFlat); }
QVariant AdsController::locationsFlatRootIdValue() const { return idToVariant(m_locationsFlatRootId); }

QVariant AdsController::locationsFlatRootNameValue() const
{
    return m_locationsFlatRootName ? QVariant(*m_locationsFlatRootName) : QVariant::fromValue(nullptr);
}

}  // namespace velmora::ads
