/*
 * Keeps the state of the posting wizard: the category and location trees, the chosen category's
 * form definition, the entered values, pricing rules, pictures and the submission. Requests go
 * through the repository, whose callbacks fill the fields and call notify(). Choosing a category
 * loads its definition, which adds missing keys to the value maps; loading an ad for editing
 * replaces form, values and selections together. A submission waits while pictures are busy, then
 * builds its payload from the state of that moment. QML taps come in as variants, are turned into
 * typed nodes and go on to the typed overloads.
 */
#include "add_controller.h"
#include "modules/add/models/add_reading.h"

#include "add_submission.h"
#include "add_values.h"
#include "core/app_config.h"
#include "core/utils/digit_helpers.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <memory>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcAdd, "velmora.add", QtWarningMsg)
}  // namespace

namespace velmora::add {

using ads::CategoryFlatModel;
using ads::FlatBreadcrumb;
using ads::LocationFlatModel;
using Json = AddController::Json;

namespace {

const QString kEditFormFailed = QStringLiteral("خطا در دریافت فرم ویرایش");
const QString kCreated = QStringLiteral("آگهی با موفقیت ثبت شد.");
const QString kEdited = QStringLiteral("آگهی با موفقیت ویرایش شد.");
const QString kCreateFailed = QStringLiteral("ثبت آگهی با خطا مواجه شد.");
const QString kEditFailed = QStringLiteral("ویرایش آگهی با خطا مواجه شد.");
const QString kCreateOutcomeUnknown = QStringLiteral(
    "پاسخ سرور به ثبت آگهی نرسید. ممکن است آگهی ثبت شده باشد؛ پیش از ثبت دوباره، «آگهی‌های من» را ببینید.");
const QString kEditOutcomeUnknown = QStringLiteral(
    "پاسخ سرور به ویرایش آگهی نرسید. ممکن است تغییرات ذخیره شده باشد؛ پیش از ارسال دوباره، «آگهی‌های من» را ببینید.");

void log(const QString &line)
{
    qCDebug(lcAdd).noquote() << QStringLiteral("[AddController] ") + line;
}

// Error lines carry the failure's text (which never holds the token or the address).
void logError(const QString &operation, const QString &failure)
{
    // Goes out through log(), so error lines are debug lines as well and stay hidden by default
    // with the rest.
    log(QStringLiteral("ERROR ") + operation + QStringLiteral(": ") + failure);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}


void appendUnique(QList<qint64> &ids, qint64 id)
{
    // Keeps the order of first appearance, which is the order the rule ids have in the request.
    // The search is linear, which suits short lists.
    if (!ids.contains(id))
        ids.append(id);
}

// The value map of the edit load: each definition's key first (its stored value, or none),
// then the stored keys no definition names, in the stored order.
Json storedValues(const QStringList &definitionKeys, const Json &stored)
{
    Json values = Json::object();
    for (const QString &key : definitionKeys) {
        const std::string name = key.toStdString();
        // A name defined twice is taken once, at its first place.
        if (values.contains(name))
            continue;
        // A definition without a stored value gets a null, so its key exists from the start. With
        // definitions title and price, and stored color and price, the result holds title (null),
        // price, then color.
        values[name] = stored.contains(name) ? stored.at(name) : Json();
    }
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!values.contains(it.key()))
            values[it.key()] = it.value();
    }
    return values;
}

// The name of a kept category or location the tree lacks: the name the answer gives, else its
// id, so the chosen item never reads as unchosen while its id is sent.
QString keptName(const QString &name, qint64 id)
{
    // A name of blanks only counts as missing. Otherwise the name is returned as given, untrimmed.
    return name.trimmed().isEmpty() ? toPersianDigits(QString::number(id)) : name;
}

void addKeyIfMissing(Json &values, const QString &key)
{
    // A key that exists is left alone, even when its value is null, so applying a definition again
    // cannot wipe what was entered.
    const std::string name = key.toStdString();
    if (!values.contains(name))
        values[name] = Json();
}

template <typename Node>
QString labelOf(const Node &node)
{
    // The path is joined as it stands and the node's own name is not added to it: crumbs A and B
    // read "A / B". Only a node without a path shows its own name.
    if (node.path.isEmpty())
        return node.name;
    QStringList names;
    for (const FlatBreadcrumb &crumb : node.path)
        names.append(crumb.name);
    return names.join(QStringLiteral(" / "));
}

QVariant optionalValue(const std::optional<qint64> &value)
{
    // An invalid QVariant reaches QML as undefined, which lets a view tell "no value" from 0.
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<QString> &value)
{
    // Here too nothing becomes undefined, so an absent text differs from an empty one.
    return value ? QVariant(*value) : QVariant();
}

template <typename T>
QVariantList gadgetList(const QList<T> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const T &item : items)
        list.append(QVariant::fromValue(item));
    return list;
}

std::optional<qint64> idFromVariant(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // Text that is no number, or an invalid variant, makes ok false. The flag is needed because
    // toLongLong answers 0 on failure, and 0 alone could be taken for an id.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Everything the edit answer puts into the wizard, computed before any field changes.
struct EditState
{
    AddFormData definition;
    // Starts as the wizard's present selection, as does the location, so an answer without a
    // usable id leaves the choice as it was.
    std::optional<CategoryFlatModel> category;
    std::optional<LocationFlatModel> location;
    Json baseValues = Json::object();
    Json customValues = Json::object();
    QList<qint64> selected;
    // Whatever the load locks it also puts in `selected`, so a locked rule shows as chosen.
    QList<qint64> locked;
    Json files = Json::array();
    std::optional<qint64> primaryFileId;
};

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

AddController::AddController(QObject *parent)
    : AddController(ApiService(AppConfig::apiBase()), platform::messenger(), {}, parent)
{
}

// The other constructor comes through here with the configured service, the shared messenger and
// an empty clock, so this is the one that takes substitutes for all three.
AddController::AddController(ApiService api, engine::BinaryMessenger *messenger,
                             AddRepository::Clock clock, QObject *parent)
    : QObject(parent),
      m_repository(new AddRepository(std::move(api), messenger, std::move(clock), this))
{
}

AddController::~AddController() = default;

// ---- Trees ----------------------------------------------------------------------------------

void AddController::init(std::function<void()> done)
{
    // A load that fails counts as ended too, so `done` says that both loads are over, not that
    // they succeeded; the error fields tell which.
    log(QStringLiteral("init()"));
    // Both loads run together; `done` follows the later of the two.
    auto pending = std::make_shared<int>(2);
    // The lambda is copied into both loads, so the counter is shared through a pointer: 2, then 1,
    // then 0, where `done` runs. It must stand at 2 before either load starts, because
    // startLocations may call `ended` before it returns.
    auto ended = [pending, done = std::move(done)]() {
        if (--*pending == 0 && done)
            done();
    };
    startCategories(false, ended);
    startLocations(false, ended);
}

void AddController::init()
{
    // The QPointer turns null when the controller is destroyed, so a callback that comes late
    // emits nothing instead of using a dead object.
    QPointer<AddController> self(this);
    init([self]() {
        if (self)
            emit self->initFinished();
    });
}

void AddController::loadCategories(bool forceRefresh)
{
    startCategories(forceRefresh, {});
}

void AddController::loadLocations(bool forceRefresh)
{
    startLocations(forceRefresh, {});
}

// Fetches the category tree and goes back to its root. The old error is cleared and the loading
// flag raised before the request, so the views show the new attempt at once. A failure sets the
// error text and keeps the tree and level shown before.
void AddController::startCategories(bool forceRefresh, std::function<void()> ended)
{
    log(QStringLiteral("loadCategories(forceRefresh=") + flagText(forceRefresh) + u')');
    m_isLoadingCategories = true;
    m_categoriesError.reset();
    notify();
    m_repository->fetchCategoriesFlat(
        !forceRefresh, this,
        [this, ended = std::move(ended)](const ApiResultOf<QList<CategoryFlatModel>> &result) {
            if (result.ok()) {
                m_allCategories = result.value();
                // Root id and name must be read before setCurrentToRoot, which builds the first
                // level and the first crumb from them.
                m_categoryRootId = m_repository->categoryRootId();
                m_categoryRootName = m_repository->categoryRootName();
                setCurrentToRoot();
            } else {
                logError(QStringLiteral("loadCategories"), result.error().toString());
                m_categoriesError = result.error().toString();
            }
            // The flag falls before notify(), so observers see the result and the end of loading
            // together. `ended` comes last and finds the state complete.
            m_isLoadingCategories = false;
            notify();
            if (ended)
                ended();
        });
}

void AddController::startLocations(bool forceRefresh, std::function<void()> ended)
{
    log(QStringLiteral("loadLocations(forceRefresh=") + flagText(forceRefresh)
        + QStringLiteral(", depth=") + QString::number(AddRepository::kLocationDepth) + u')');
    // A tree already loaded at this depth is kept unless a refresh is forced. Then no request goes
    // out, nothing is notified, the level shown stays, and `ended` runs before this call returns.
    if (!forceRefresh && !m_allLocations.isEmpty()
        && m_loadedLocationDepth == AddRepository::kLocationDepth) {
        if (ended)
            ended();
        return;
    }
    m_isLoadingLocations = true;
    m_locationsError.reset();
    notify();
    m_repository->fetchLocationsFlat(
        !forceRefresh, this,
        [this, ended = std::move(ended)](const ApiResultOf<QList<LocationFlatModel>> &result) {
            if (result.ok()) {
                m_allLocations = result.value();
                m_locationRootId = m_repository->locationRootId();
                m_locationRootName = m_repository->locationRootName();
                // Noted on success only. After a first load that failed, the list is still empty
                // and the next unforced call fetches again.
                m_loadedLocationDepth = AddRepository::kLocationDepth;
                setLocationCurrentToRoot();
            } else {
                logError(QStringLiteral("loadLocations"), result.error().toString());
                m_locationsError = result.error().toString();
            }
            m_isLoadingLocations = false;
            notify();
            if (ended)
                ended();
        });
}

QString AddController::categoryTitle() const
{
    // The root's name is optional; the repository's default stands in, so the first crumb always
    // has a title.
    return m_categoryRootName.value_or(AddRepository::kDefaultCategoryRootName);
}

QString AddController::locationTitle() const
{
    return m_locationRootName.value_or(AddRepository::kDefaultLocationRootName);
}

// Rebuilds the visible level by going through the whole flat list, keeping the list's order. It
// sets neither the path nor notifies: callers set the path to match and then notify once, so views
// don't see a level with the wrong trail.
void AddController::showCategoryLevel(std::optional<qint64> parentId)
{
    m_currentCategoryParentId = parentId;
    m_visibleCategories.clear();
    for (const CategoryFlatModel &node : m_allCategories) {
        // With parent 5, the nodes whose parentId is 5 are shown. With no parent, a node is at the
        // top if its parentId is 0 or its depth is 0, so one with parentId 7 and depth 0 still
        // appears.
        if (parentId ? node.parentId == *parentId : (node.parentId == 0 || node.depth == 0))
            m_visibleCategories.append(node);
    }
}

// The location counterpart of showCategoryLevel, with the same test for the top level and the same
// duty on the caller to set the path and notify.
void AddController::showLocationLevel(std::optional<qint64> parentId)
{
    m_currentLocationParentId = parentId;
    m_visibleLocations.clear();
    for (const LocationFlatModel &node : m_allLocations) {
        if (parentId ? node.parentId == *parentId : (node.parentId == 0 || node.depth == 0))
            m_visibleLocations.append(node);
    }
}

// With a root id the path starts as that one crumb; without one it is empty and the level holds
// the top nodes. The chosen category is not touched, as this moves the view only.
void AddController::setCurrentToRoot()
{
    showCategoryLevel(m_categoryRootId);
    m_currentPath.clear();
    if (m_categoryRootId)
        m_currentPath.append(FlatBreadcrumb{*m_categoryRootId, categoryTitle()});
}

void AddController::setLocationCurrentToRoot()
{
    showLocationLevel(m_locationRootId);
    m_currentLocationPath.clear();
    if (m_locationRootId)
        m_currentLocationPath.append(FlatBreadcrumb{*m_locationRootId, locationTitle()});
}

namespace {

// Builds the trail from the root down to a node. A node without a path of its own is placed
// straight below the root, so node 9 under root 1 gives 1, 9; with no root id it gives just 9.
template <typename Node>
QList<FlatBreadcrumb> trailOf(const Node &node, std::optional<qint64> rootId, const QString &rootName)
{
    QList<FlatBreadcrumb> trail;
    if (rootId)
        trail.append(FlatBreadcrumb{*rootId, rootName});
    if (!node.path.isEmpty()) {
        // Some paths may begin with the root itself. With root 1, the path 1, 5, 9 must not become
        // 1, 1, 5, 9, so the added root is dropped first; the path 5, 9 keeps it and also ends as
        // 1, 5, 9.
        if (!trail.isEmpty() && node.path.first().id == trail.first().id)
            trail.clear();
        trail.append(node.path);
    } else {
        trail.append(FlatBreadcrumb{node.id, node.name});
    }
    return trail;
}

// The path cut after the first crumb with `id`; none when the path has no such crumb.
std::optional<QList<FlatBreadcrumb>> cutAfter(const QList<FlatBreadcrumb> &path, qint64 id)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path.at(i).id == id)
            return path.mid(0, i + 1);
    }
    return std::nullopt;
}

}  // namespace

QList<FlatBreadcrumb> AddController::categoryTrail(const CategoryFlatModel &node) const
{
    return trailOf(node, m_categoryRootId, categoryTitle());
}

QList<FlatBreadcrumb> AddController::locationTrail(const LocationFlatModel &node) const
{
    return trailOf(node, m_locationRootId, locationTitle());
}

// A node with children is opened and one without is chosen, so tapping a branch does not change
// the selected category.
void AddController::onCategoryTap(const CategoryFlatModel &node)
{
    if (node.hasChildren)
        openChildren(node);
    else
        selectLeaf(node);
}

// Shows the node's children and sets the trail to match. m_selectedCategory stays, so browsing the
// tree loses no earlier choice.
void AddController::openChildren(const CategoryFlatModel &node)
{
    showCategoryLevel(node.id);
    m_currentPath = categoryTrail(node);
    notify();
}

void AddController::selectLeaf(const CategoryFlatModel &node)
{
    log(QStringLiteral("selectLeaf → id=") + QString::number(node.id) + QStringLiteral(" name=")
        + node.name);
    m_selectedCategory = node;
    // The selection must be set before the definition is asked for, because
    // ensureSchemaLoadedForSelectedCategory reads the category from it.
    m_currentPath = categoryTrail(node);
    ensureSchemaLoadedForSelectedCategory();
    notify();
}

void AddController::goToBreadcrumb(const FlatBreadcrumb &crumb)
{
    // A crumb that is not in the present path is ignored without a notify. From the path 1, 5, 9,
    // going to crumb 5 leaves 1, 5 and shows the children of 5.
    const auto path = cutAfter(m_currentPath, crumb.id);
    if (!path)
        return;
    m_currentPath = *path;
    showCategoryLevel(crumb.id);
    notify();
}

void AddController::goBackOneLevel()
{
    // From 1, 5, 9 the path becomes 1, 5 and the children of 5 are shown. With one crumb or none
    // there is no parent to name, so the root level is built anew; this also covers a tree without
    // a root id, where a single crumb is a top node.
    if (m_currentPath.size() >= 2) {
        m_currentPath.removeLast();
        showCategoryLevel(m_currentPath.last().id);
    } else {
        setCurrentToRoot();
    }
    notify();
}

void AddController::onLocationTap(const LocationFlatModel &node)
{
    // Locations are fetched to a fixed depth, so a node may claim children that the list does not
    // hold. Such a node is chosen like a leaf, since opening it would show an empty level.
    const bool childrenLoaded =
        std::any_of(m_allLocations.cbegin(), m_allLocations.cend(),
                    [&node](const LocationFlatModel &other) { return other.parentId == node.id; });
    if (node.hasChildren && childrenLoaded)
        openLocationChildren(node);
    else
        selectLocationLeaf(node);
}

void AddController::openLocationChildren(const LocationFlatModel &node)
{
    showLocationLevel(node.id);
    m_currentLocationPath = locationTrail(node);
    notify();
}

// Unlike selectLeaf, this loads nothing: the form definition is fetched by category id alone.
void AddController::selectLocationLeaf(const LocationFlatModel &node)
{
    log(QStringLiteral("selectLocationLeaf → id=") + QString::number(node.id)
        + QStringLiteral(" name=") + node.name);
    m_selectedLocation = node;
    m_currentLocationPath = locationTrail(node);
    notify();
}

void AddController::goToLocationBreadcrumb(const FlatBreadcrumb &crumb)
{
    // Works as goToBreadcrumb does, on the location path: an unknown crumb changes nothing.
    const auto path = cutAfter(m_currentLocationPath, crumb.id);
    if (!path)
        return;
    m_currentLocationPath = *path;
    showLocationLevel(crumb.id);
    notify();
}

void AddController::goBackOneLocationLevel()
{
    // The same rule as goBackOneLevel: two crumbs or more step up by one, fewer return to the
    // root.
    if (m_currentLocationPath.size() >= 2) {
        m_currentLocationPath.removeLast();
        showLocationLevel(m_currentLocationPath.last().id);
    } else {
        setLocationCurrentToRoot();
    }
    notify();
}

// QML forms of the tree operations.

std::optional<CategoryFlatModel> AddController::categoryFromVariant(const QVariant &value) const
{
    // A whole node from QML is taken as it is, without a look at the tree. Other values are read
    // as an id and searched for, so a view may pass either one.
    if (value.metaType() == QMetaType::fromType<CategoryFlatModel>())
        return value.value<CategoryFlatModel>();
    const auto id = idFromVariant(value);
    if (!id)
        return std::nullopt;
    for (const CategoryFlatModel &node : m_allCategories) {
        if (node.id == *id)
            return node;
    }
    return std::nullopt;
}

std::optional<LocationFlatModel> AddController::locationFromVariant(const QVariant &value) const
{
    // As for categories: a node passes straight through, while an id must be in the loaded list.
    if (value.metaType() == QMetaType::fromType<LocationFlatModel>())
        return value.value<LocationFlatModel>();
    const auto id = idFromVariant(value);
    if (!id)
        return std::nullopt;
    for (const LocationFlatModel &node : m_allLocations) {
        if (node.id == *id)
            return node;
    }
    return std::nullopt;
}

std::optional<FlatBreadcrumb> AddController::crumbFromVariant(
    const QVariant &value, const QList<FlatBreadcrumb> &path) const
{
    // A crumb is accepted here without checking that it is in the path. The goTo functions search
    // for its id themselves, so a foreign crumb still has no effect.
    if (value.metaType() == QMetaType::fromType<FlatBreadcrumb>())
        return value.value<FlatBreadcrumb>();
    const auto id = idFromVariant(value);
    if (!id)
        return std::nullopt;
    for (const FlatBreadcrumb &crumb : path) {
        if (crumb.id == *id)
            return crumb;
    }
    return std::nullopt;
}

// The QVariant overloads resolve their argument and hand a typed value on, which selects the typed
// overload and not this one again. A value that resolves to nothing is dropped silently, with no
// notify.
void AddController::onCategoryTap(const QVariant &node)
{
    if (const auto category = categoryFromVariant(node))
        onCategoryTap(*category);
}

void AddController::openChildren(const QVariant &node)
{
    if (const auto category = categoryFromVariant(node))
        openChildren(*category);
}

void AddController::selectLeaf(const QVariant &node)
{
    if (const auto category = categoryFromVariant(node))
        selectLeaf(*category);
}

void AddController::goToBreadcrumb(const QVariant &crumb)
{
    if (const auto value = crumbFromVariant(crumb, m_currentPath))
        goToBreadcrumb(*value);
}

void AddController::onLocationTap(const QVariant &node)
{
    if (const auto location = locationFromVariant(node))
        onLocationTap(*location);
}

void AddController::openLocationChildren(const QVariant &node)
{
    if (const auto location = locationFromVariant(node))
        openLocationChildren(*location);
}

void AddController::selectLocationLeaf(const QVariant &node)
{
    if (const auto location = locationFromVariant(node))
        selectLocationLeaf(*location);
}

void AddController::goToLocationBreadcrumb(const QVariant &crumb)
{
    if (const auto value = crumbFromVariant(crumb, m_currentLocationPath))
        goToLocationBreadcrumb(*value);
}

std::optional<QString> AddController::selectedCategoryLabel() const
{
    if (!m_selectedCategory)
        return std::nullopt;
    return labelOf(*m_selectedCategory);
}

std::optional<QString> AddController::selectedLocationLabel() const
{
    if (!m_selectedLocation)
        return std::nullopt;
    return labelOf(*m_selectedLocation);
}

// ---- Steps and the form definition ----------------------------------------------------------

void AddController::goToStep(int step)
{
    // Steps run from 0 to 2. Other numbers are ignored, and so is the present step, which spares a
    // needless notify.
    if (step < 0 || step > 2 || step == m_currentStep)
        return;
    m_currentStep = step;
    log(QStringLiteral("goToStep(") + QString::number(step) + u')');
    // Entering step 1 is a second chance for the definition: if its load failed after the category
    // was chosen, it is asked for again here. A definition already loaded costs nothing.
    if (step == 1)
        ensureSchemaLoadedForSelectedCategory();
    notify();
}

void AddController::reloadSchema()
{
    // Forced, so the definition is fetched even when schemaLoadedFor says it is there.
    if (m_selectedCategory)
        ensureSchemaLoadedForSelectedCategory(true);
}

bool AddController::schemaLoadedFor(qint64 categoryId) const
{
    // The error counts because a failed reload keeps the old fields: the category would match, yet
    // the last attempt failed. A definition without base fields counts as not loaded and is
    // fetched again on the next call.
    return m_formCategory && m_formCategory->id == categoryId && !m_schemaError
           && !m_baseFields.isEmpty();
}

void AddController::ensureSchemaLoadedForSelectedCategory(bool forceReload)
{
    if (!m_selectedCategory)
        return;
    if (!forceReload && schemaLoadedFor(m_selectedCategory->id))
        return;
    loadFormSchemaForSelectedCategory(m_selectedCategory->id, forceReload);
}

void AddController::loadFormSchemaForSelectedCategory(qint64 categoryId, bool forceReload)
{
    log(QStringLiteral("loadFormSchemaForSelectedCategory(catId=") + QString::number(categoryId)
        + QStringLiteral(", forceReload=") + flagText(forceReload) + u')');
    if (!forceReload && schemaLoadedFor(categoryId))
        return;
    m_isLoadingSchema = true;
    m_schemaError.reset();
    notify();
    // Each request takes a new number, and an answer whose number is no longer the latest is
    // dropped. If requests 4 and 5 are out, answer 4 finds 5 and returns without touching the
    // loading flag, which request 5 still needs.
    const quint64 request = ++m_schemaRequest;
    m_repository->fetchAddFormSchema(
        categoryId, this, [this, request, categoryId](const ApiResultOf<AddFormResponse> &result) {
            // A newer request (or a reset, or the edit load) owns the form now.
            if (request != m_schemaRequest)
                return;
            // The latest request can still be for a category no longer chosen. Say A is loaded, B
            // is chosen and its request goes out, then A is chosen again: A needs no request, so
            // B's answer still has the latest number. It must not replace A's form, but the
            // loading flag must fall, since no other answer will clear it.
            const bool stillSelected = m_selectedCategory && m_selectedCategory->id == categoryId;
            if (!stillSelected) {
                m_isLoadingSchema = false;
                notify();
                return;
            }
            if (result.ok()) {
                applyDefinition(result.value().data);
            } else {
                logError(QStringLiteral("loadFormSchemaForSelectedCategory"),
                         result.error().toString());
                // The definition shown before stays in place; the error makes schemaLoadedFor
                // false, so the next visit tries again.
                m_schemaError = result.error().toString();
            }
            m_isLoadingSchema = false;
            notify();
        });
}

// Replaces the definition but only adds to the value maps: each defined key is made to exist, and
// values already entered survive a reload or a change of category.
void AddController::applyDefinition(const AddFormData &data)
{
    m_formCategory = data.category;
    m_baseFields = data.baseFields;
    m_customFields = data.customFields;
    m_pricingRules = data.pricingRules;
    bool hasRent = false;
    for (const BaseFieldDefinition &definition : m_baseFields) {
        addKeyIfMissing(m_baseValues, definition.name);
        hasRent = hasRent || definition.type == QLatin1String("rent");
    }
    // A rent field is edited as two values, a price and a deposit, under keys of their own beside
    // the field's name. Both are added so they can be read and sent before the user has typed
    // anything.
    if (hasRent) {
        addKeyIfMissing(m_baseValues, QLatin1String(kRentPriceKey));
        addKeyIfMissing(m_baseValues, QLatin1String(kRentDepositKey));
    }
    for (const CustomFieldDefinition &definition : m_customFields)
        addKeyIfMissing(m_customValues, definition.fieldName);
}

bool AddController::isRentCategory() const
{
    // In edit mode the ad's stored type decides first: with "sale" stored the answer is false even
    // if the definition has a field of type rent. A type that is missing, blank or no string falls
    // through to the definition, which is all a new ad has.
    if (m_isEditMode) {
        const Json &storedType = field(m_baseValues, "type");
        if (storedType.is_string()) {
            const QString type = textForm(storedType).trimmed();
            if (!type.isEmpty())
                return type == QLatin1String("rent");
        }
    }
    return std::any_of(m_baseFields.cbegin(), m_baseFields.cend(),
                       [](const BaseFieldDefinition &definition) {
                           return definition.type == QLatin1String("rent");
                       });
}

// ---- Values ---------------------------------------------------------------------------------

Json AddController::baseJson(const QString &key) const
{
    // Returns a copy, so changing the result has no effect on the form until it is written back
    // with setBaseJson.
    return field(m_baseValues, key.toStdString().c_str());
}

Json AddController::customJson(const QString &key) const
{
    return field(m_customValues, key.toStdString().c_str());
}

void AddController::setBaseJson(const QString &key, const Json &value)
{
    // Creates the key if it is missing, so a value may be set before the definition that names it
    // arrives. Every write notifies, even one that changes nothing.
    m_baseValues[key.toStdString()] = value;
    notify();
}

void AddController::setCustomJson(const QString &key, const Json &value)
{
    m_customValues[key.toStdString()] = value;
    notify();
}

// Objects reach QML with their keys in the stored order, so a map the views change and write
// back (a custom instalment field's) keeps that order in the request.
QVariant AddController::getBaseValue(const QString &key) const
{
    return jsonForQml(qjsEngine(this), baseJson(key));
}

QVariant AddController::getCustomValue(const QString &key) const
{
    return jsonForQml(qjsEngine(this), customJson(key));
}

void AddController::setBaseValue(const QString &key, const QJSValue &value)
{
    setBaseJson(key, jsValueToJson(value));
}

void AddController::setCustomValue(const QString &key, const QJSValue &value)
{
    setCustomJson(key, jsValueToJson(value));
}

// ---- Pricing rules and pictures -------------------------------------------------------------

void AddController::setSelectedPricingRules(const QList<qint64> &ids)
{
    // The locked ids are added after the given ones, so a caller cannot drop them by leaving them
    // out. With ids 3, 3, 1 and locked rule 2, the selection becomes 3, 1, 2.
    QList<qint64> selected;
    for (qint64 id : ids)
        appendUnique(selected, id);
    for (qint64 id : m_lockedRuleIds)
        appendUnique(selected, id);
    m_selectedRuleIds = selected;
    notify();
}

void AddController::setSelectedPricingRules(const QVariantList &ids)
{
    QList<qint64> list;
    for (const QVariant &value : ids) {
        // Entries that cannot be read as an id are skipped; the rest of the list still counts.
        if (const auto id = idFromVariant(value))
            list.append(*id);
    }
    setSelectedPricingRules(list);
}

void AddController::updateTmpFilesPayload(const Json &files, std::optional<qint64> primaryId)
{
    // The new list replaces the old one whole. Anything but an array empties it, and entries that
    // are no objects are left out.
    m_filesPayload = Json::array();
    if (files.is_array()) {
        for (const Json &file : files) {
            if (file.is_object())
                m_filesPayload.push_back(file);
        }
    }
    m_primaryFileId = primaryId;
    notify();
}

void AddController::updateTmpFilesPayload(const QJSValue &files, const QVariant &primaryId)
{
    std::optional<qint64> primary;
    // Both undefined and null from QML mean that there is no primary picture. They are caught
    // before the conversion, so neither can end up as an id.
    if (primaryId.isValid() && !primaryId.isNull())
        primary = idFromVariant(primaryId);
    updateTmpFilesPayload(jsValueToJson(files), primary);
}

void AddController::setPictureProgress(int busy, const QStringList &failed)
{
    // A negative count would pass for "nothing busy" in one test and for a change in another, so
    // it is raised to 0.
    busy = qMax(0, busy);
    // An unchanged report stops here, so repeated reports neither redraw the views nor try the
    // submission again.
    if (busy == m_busyPictures && failed == m_failedPictures)
        return;
    m_busyPictures = busy;
    m_failedPictures = failed;
    notify();
    // This is what sends a waiting ad on: once the count reaches 0, the submission held in
    // m_pendingSubmission goes ahead. Both fields must be set by now, because advanceSubmission
    // reads them.
    advanceSubmission();
}

// ---- Edit and upgrade -----------------------------------------------------------------------

void AddController::enableEditMode(qint64 adId)
{
    m_isEditMode = true;
    m_editingAdId = adId;
    // The flag is cleared here, so loadEditForm raises it only after calling this; the other way
    // round the loading state would be lost.
    m_isLoadingEditForm = false;
    m_editFormError.reset();
    notify();
}

void AddController::enableCreateMode()
{
    // Drops the edit state alone: the values, selections and locked rules of an edited ad remain
    // until resetSelection clears them.
    m_isEditMode = false;
    m_editingAdId.reset();
    m_isLoadingEditForm = false;
    m_editFormError.reset();
    notify();
}

void AddController::loadEditForm(qint64 adId)
{
    QPointer<AddController> self(this);
    loadEditForm(adId, [self]() {
        if (self)
            emit self->editFormLoadFinished();
    });
}

void AddController::loadEditForm(qint64 adId, std::function<void()> done)
{
    log(QStringLiteral("loadEditForm(adId=") + QString::number(adId) + u')');
    enableEditMode(adId);
    m_isLoadingEditForm = true;
    m_editFormError.reset();
    notify();

    m_repository->fetchEditForm(adId, this, [this, done](const ApiResultOf<Json> &result) {
        // Stays empty if anything below throws. The wizard then keeps its earlier form and values,
        // and m_editFormError tells why.
        std::optional<EditState> state;
        try {
            // A failed request throws here, so transport errors, refusals by the service and badly
            // shaped answers all end in the handlers below.
            const Json &answer = result.valueOrThrow();
            const Json &succeed = field(answer, "succeed");
            // Only the JSON value true counts as success. A missing field, 1 or "true" is treated
            // as a refusal, with the service's message if it sent one.
            if (!(succeed.is_boolean() && succeed.get<bool>())) {
                const Json &message = field(answer, "message");
                throw ApiException(message.is_null() ? kEditFormFailed : textForm(message));
            }
            EditState next;
            next.definition = AddFormResponse::fromJson(answer).data;
            const AddFormData &definition = next.definition;

            const Json *dataObject = &field(answer, "data");
            // Stands in for a missing or misshapen object, so later lookups find nothing instead
            // of failing. It is static because pointers and references to it are used further
            // down.
            static const Json empty = Json::object();
            if (!dataObject->is_object())
                dataObject = &empty;
            const Json *valuesObject = &field(*dataObject, "values");
            if (!valuesObject->is_object())
                valuesObject = &empty;
            // `stored` refers into the answer, which is valid during this callback only. What the
            // wizard keeps is therefore copied into `next`.
            const Json &stored = *valuesObject;

            // Category: the stored one, else the definition's. An id the tree lacks is kept
            // with the name the answer gives, so an update never loses the ad's category.
            const Json &storedCategory = field(stored, "category_id");
            const auto categoryId = readWholeNumber(storedCategory.is_null() ? Json(definition.category.id)
                                                                   : storedCategory);
            next.category = m_selectedCategory;
            if (categoryId) {
                const auto it = std::find_if(m_allCategories.cbegin(), m_allCategories.cend(),
                                             [&](const CategoryFlatModel &node) {
                                                 return node.id == *categoryId;
                                             });
                if (it != m_allCategories.cend()) {
                    next.category = *it;
                } else if (*categoryId > 0) {
                    // The kept node gets just an id and a name. Its path is empty, so labelOf
                    // shows the name instead of a trail.
                    CategoryFlatModel kept;
                    kept.id = *categoryId;
                    const Json &name = field(stored, "category_name");
                    // The stored name comes first, then the definition's name if it describes the
                    // same id, and last the id itself in digits. The id check matters: without it
                    // the ad's category could show another one's name.
                    kept.name = keptName(name.is_null() ? (definition.category.id == *categoryId
                                                               ? definition.category.name
                                                               : QString())
                                                        : textForm(name),
                                         *categoryId);
                    next.category = kept;
                }
            }

            // Location: the stored one only, kept the same way when the tree lacks it.
            const auto locationId = readWholeNumber(field(stored, "location_id"));
            next.location = m_selectedLocation;
            if (locationId) {
                const auto it = std::find_if(m_allLocations.cbegin(), m_allLocations.cend(),
                                             [&](const LocationFlatModel &node) {
                                                 return node.id == *locationId;
                                             });
                if (it != m_allLocations.cend()) {
                    next.location = *it;
                } else if (*locationId > 0) {
                    // Without a name in the answer the id is shown, since the definition used here
                    // offers a fallback name for the category only.
                    LocationFlatModel kept;
                    kept.id = *locationId;
                    const Json &name = field(stored, "location_name");
                    kept.name = keptName(name.is_null() ? QString() : textForm(name), *locationId);
                    next.location = kept;
                }
            }

            // Base values, then the rent pair.
            const Json &storedBaseField = field(stored, "base_fields");
            const Json storedBase = storedBaseField.is_object() ? storedBaseField : Json::object();
            QStringList baseKeys;
            for (const BaseFieldDefinition &definitionField : definition.baseFields)
                baseKeys.append(definitionField.name);
            next.baseValues = storedValues(baseKeys, storedBase);

            // The rent values are an object under "rent" or under the name of the first field of
            // type rent. The search ends at that first field even if its value is no object. The
            // pointer refers into storedBase, which lives to the end of this block.
            const Json *rent = &field(storedBase, "rent");
            if (!rent->is_object()) {
                rent = nullptr;
                for (const BaseFieldDefinition &definitionField : definition.baseFields) {
                    if (definitionField.type != QLatin1String("rent"))
                        continue;
                    const Json &value = field(storedBase, definitionField.name.toStdString().c_str());
                    if (value.is_object())
                        rent = &value;
                    break;
                }
            }
            if (rent) {
                // Each half may come under either of two names: the second is read only when the
                // first is null. A null "price" with "rent_price" 500 gives 500, while a "price"
                // of 0 is kept as 0.
                const Json &price = field(*rent, "price");
                const Json &deposit = field(*rent, "mortage");
                next.baseValues[kRentPriceKey] = price.is_null() ? field(*rent, "rent_price") : price;
                next.baseValues[kRentDepositKey] =
                    deposit.is_null() ? field(*rent, "mortgage") : deposit;
            } else {
                const Json &type = field(storedBase, "type");
                // The ad is for rent but has no rent object. The pair is added for the form to
                // fill in, and a price or deposit stored directly under those keys is left as it
                // is.
                if ((type.is_null() ? QString() : textForm(type)) == QLatin1String("rent")) {
                    addKeyIfMissing(next.baseValues, QLatin1String(kRentPriceKey));
                    addKeyIfMissing(next.baseValues, QLatin1String(kRentDepositKey));
                }
            }

            const Json &storedCustomField = field(stored, "custom_fields");
            const Json storedCustom =
                storedCustomField.is_object() ? storedCustomField : Json::object();
            QStringList customKeys;
            for (const CustomFieldDefinition &definitionField : definition.customFields)
                customKeys.append(definitionField.fieldName);
            // Stored keys that the definition no longer names are kept. The request sends this map
            // whole, so they go back to the service with an update.
            next.customValues = storedValues(customKeys, storedCustom);

            // Pricing rules: paid ones are chosen and cannot be dropped; required ones too.
            QList<qint64> paidOrder;
            QHash<qint64, bool> paid;
            const Json &storedRules = field(stored, "pricing_rules");
            if (storedRules.is_array()) {
                for (const Json &item : storedRules) {
                    if (!item.is_object())
                        continue;
                    const auto id = readWholeNumber(field(item, "id"));
                    if (!id)
                        continue;
                    // An id listed twice keeps the flag of its last entry, since insert replaces
                    // the earlier one.
                    paid.insert(*id, readFlag(field(item, "paid")));
                }
            }
            // Without readable rule entries the plain id list is used, and its rules are chosen
            // but not locked. If entries exist that list is not looked at: with rule 7 paid and
            // rule 8 unpaid, 7 is chosen and locked and 8 is not chosen here.
            if (paid.isEmpty()) {
                const Json &chosen = field(stored, "selected_pricing_rule_ids");
                if (chosen.is_array()) {
                    for (const Json &item : chosen) {
                        if (const auto id = readWholeNumber(item))
                            appendUnique(next.selected, *id);
                    }
                }
            } else {
                // Going through the definition's rules gives the ids its order and leaves out a
                // paid rule that the definition no longer has.
                for (const PricingRule &rule : definition.pricingRules) {
                    if (paid.value(rule.id, false)) {
                        appendUnique(next.selected, rule.id);
                        appendUnique(next.locked, rule.id);
                    }
                }
            }
            // Runs after either branch, so required rules are locked however the rest was chosen.
            // A rule both paid and required is still listed once.
            for (const PricingRule &rule : definition.pricingRules) {
                if (rule.required) {
                    appendUnique(next.selected, rule.id);
                    appendUnique(next.locked, rule.id);
                }
            }

            // Pictures as the request sends them.
            const Json &storedFiles = field(stored, "files");
            if (storedFiles.is_array()) {
                for (const Json &item : storedFiles) {
                    if (!item.is_object())
                        continue;
                    const auto id = readWholeNumber(field(item, "id"));
                    // A picture without a readable id cannot be referred to in the request, so it
                    // is left out.
                    if (!id)
                        continue;
                    const Json &source = field(item, "source");
                    const Json &isPrimary = field(item, "is_primary");
                    // "main" is read only if "is_primary" is missing or null; an explicit false is
                    // not overruled by it.
                    const bool primary = readFlag(isPrimary.is_null() ? field(item, "main") : isPrimary);
                    Json file = Json::object();
                    file["id"] = *id;
                    file["source"] = source.is_null() ? std::string("file")
                                                      : textForm(source).toStdString();
                    file["is_primary"] = primary;
                    const Json &title = field(item, "title");
                    file["title"] = title.is_null() ? std::string() : textForm(title).toStdString();
                    // Copied only if the key is there, so the request does not gain a null address
                    // or content that the answer never had.
                    if (item.contains("url"))
                        file["url"] = item.at("url");
                    if (item.contains("content"))
                        file["content"] = item.at("content");
                    next.files.push_back(std::move(file));
                    // If several pictures are marked, the id of the last one is kept here, while
                    // each file entry retains its own flag.
                    if (primary)
                        next.primaryFileId = *id;
                }
            }
            // The last step of the block, so `state` is either complete or empty.
            state = std::move(next);
        } catch (const ApiException &error) {
            logError(QStringLiteral("loadEditForm"), error.toString());
            m_editFormError = error.toString();
        } catch (const nlohmann::json::exception &error) {
            // A value of an unexpected type is turned into an ApiException, so its text has the
            // same form as the other failures.
            const ApiException failure(QString::fromUtf8(error.what()), ApiException::Kind::Type);
            logError(QStringLiteral("loadEditForm"), failure.toString());
            m_editFormError = failure.toString();
        }

        if (state) {
            // The stored form replaces any definition still on its way.
            ++m_schemaRequest;
            // An answer with an outdated number returns before it clears the loading flag, so the
            // flag must be cleared here or it would stay up.
            m_isLoadingSchema = false;
            m_formCategory = state->definition.category;
            m_baseFields = state->definition.baseFields;
            m_customFields = state->definition.customFields;
            m_pricingRules = state->definition.pricingRules;
            m_selectedCategory = state->category;
            m_selectedLocation = state->location;
            m_baseValues = state->baseValues;
            m_customValues = state->customValues;
            m_selectedRuleIds = state->selected;
            m_lockedRuleIds = state->locked;
            m_filesPayload = state->files;
            m_primaryFileId = state->primaryFileId;
            // An ad opened for editing starts at the first step, wherever the wizard stood.
            m_currentStep = 0;
        }
        // Success and failure meet here. The flag falls in both cases, and `done` runs after the
        // views were told.
        m_isLoadingEditForm = false;
        notify();
        if (done)
            done();
    });
}

// ---- Submission -----------------------------------------------------------------------------

Json AddController::buildBaseFields() const
{
    // The qualifier is needed: inside the class the plain name finds this method, not the
    // namespace's function.
    return add::buildBaseFields(m_baseValues, isRentCategory());
}

Json AddController::buildRequestPayload() const
{
    // The rule ids go out without doubles, the chosen ones first and then any locked one not among
    // them. With 3 and 1 chosen and 1 and 2 locked, the request has 3, 1, 2.
    Json ids = Json::array();
    QList<qint64> sent;
    for (qint64 id : m_selectedRuleIds)
        appendUnique(sent, id);
    for (qint64 id : m_lockedRuleIds)
        appendUnique(sent, id);
    for (qint64 id : sent)
        ids.push_back(id);

    Json payload = Json::object();
    // No selection is sent as null, so the key is present in every request.
    payload["category_id"] = m_selectedCategory ? Json(m_selectedCategory->id) : Json();
    payload["location_id"] = m_selectedLocation ? Json(m_selectedLocation->id) : Json();
    payload["base_fields"] = buildBaseFields();
    payload["custom_fields"] = m_customValues;
    payload["files"] = m_filesPayload;
    payload["selected_pricing_rule_ids"] = std::move(ids);
    return payload;
}

void AddController::submitAd(std::function<void(const SubmitAdResult &)> done)
{
    // An empty list means that the user has agreed to leave out no picture, so any failed one
    // stops the submission.
    startSubmission({}, std::move(done));
}

void AddController::submitAdLeavingOut(const QStringList &failedPictures,
                                       std::function<void(const SubmitAdResult &)> done)
{
    startSubmission(failedPictures, std::move(done));
}

void AddController::startSubmission(QStringList agreedLeftOut, SubmitDone done)
{
    // While a submission waits for pictures, another call joins it: its callback is added and the
    // ad is sent once. The list of agreed pictures stays that of the first call.
    if (m_pendingSubmission) {
        m_pendingSubmission->done.push_back(std::move(done));
        return;
    }
    m_pendingSubmission = PendingSubmission{std::move(agreedLeftOut), {}};
    m_pendingSubmission->done.push_back(std::move(done));
    advanceSubmission();
}

// Called when a submission starts and again on each change of the picture state. It waits, refuses
// or sends, and does nothing if no submission is pending.
void AddController::advanceSubmission()
{
    if (!m_pendingSubmission)
        return;
    if (m_busyPictures > 0) {
        // The flag and its notify come once, at the start of the wait; further reports with
        // pictures still busy return quietly.
        if (!m_awaitingPictures) {
            m_awaitingPictures = true;
            notify();
        }
        return;
    }
    // The pending submission is taken out and cleared before anything else happens, so a callback
    // that starts a new one does not join the one just ending.
    PendingSubmission pending = std::move(*m_pendingSubmission);
    m_pendingSubmission.reset();
    const bool wasAwaiting = std::exchange(m_awaitingPictures, false);
    // Every caller that joined gets the same result, in the order of the calls. Only the callbacks
    // are moved from `pending`; its agreed list is still read below.
    auto finish = [callbacks = std::move(pending.done)](const SubmitAdResult &result) {
        for (const SubmitDone &done : callbacks) {
            if (done)
                done(result);
        }
    };
    // Agreement covers named pictures, not failures as such. If "a" was agreed to and "b" has
    // failed since, the submission is refused and reports both. With no failed pictures the test
    // holds and the ad is sent.
    const bool agreed = std::all_of(m_failedPictures.cbegin(), m_failedPictures.cend(),
                                    [&pending](const QString &name) { return pending.agreedLeftOut.contains(name); });
    if (!agreed) {
        SubmitAdResult refused;
        refused.failedPictures = m_failedPictures;
        refused.message = m_failedPictures.size() == 1 ? QStringLiteral("یک تصویر آپلود نشد.")
                                                       : QStringLiteral("چند تصویر آپلود نشد.");
        // Only the refusal needs this notify for the end of the wait, since sendSubmission
        // notifies by itself.
        if (wasAwaiting)
            notify();
        // Later, like every other outcome.
        QMetaObject::invokeMethod(this, [finish, refused] { finish(refused); }, Qt::QueuedConnection);
        return;
    }
    sendSubmission(std::move(finish));
}

void AddController::sendSubmission(SubmitDone done)
{
    log(QStringLiteral("submitAd() isEditMode=") + flagText(m_isEditMode));
    // The payload is fixed here. Changes made while the request is on its way affect neither what
    // is sent nor what is remembered if the answer is lost.
    const Json payload = buildRequestPayload();
    notify();
    // Taken now because the mode may change before the answer comes, and the texts and the
    // bookkeeping must fit the request that was sent.
    const bool isEdit = m_isEditMode;
    auto onAnswer = [this, isEdit, payload, done = std::move(done)](const ApiResultOf<Json> &result) {
        SubmitAdResult outcome;
        if (result.ok()) {
            const Json &answer = result.value();
            const Json &succeed = field(answer, "succeed");
            outcome.success = succeed.is_boolean() && succeed.get<bool>();
            const Json &message = field(answer, "message");
            // The service's own message comes first; the fixed texts step in only when it sent
            // none, chosen by outcome and mode.
            if (!message.is_null())
                outcome.message = textForm(message);
            else if (outcome.success)
                outcome.message = isEdit ? kEdited : kCreated;
            else
                outcome.message = isEdit ? kEditFailed : kCreateFailed;
            const Json &data = field(answer, "data");
            if (data.is_object()) {
                // The link may come under either spelling, the second being read when the first is
                // null. Only a string that is not blank is passed on, so a caller can take a set
                // payLink as a usable text.
                const Json &snake = field(data, "pay_link");
                const Json &link = snake.is_null() ? field(data, "payLink") : snake;
                if (link.is_string()) {
                    const QString text = textForm(link).trimmed();
                    if (!text.isEmpty())
                        outcome.payLink = text;
                }
            }
            // A confirmed new ad ends the doubt about an earlier one. An edit says nothing about
            // it, so the remembered payload stays.
            if (outcome.success && !isEdit)
                m_unconfirmedStore.reset();
        } else {
            logError(QStringLiteral("submitAd"), result.error().toString());
            outcome.success = false;
            if (result.error().mayHaveArrived()) {
                // The body had left when the answer was lost: the service may have stored the
                // ad, and sending it again could store it twice.
                outcome.outcomeUnknown = true;
                outcome.message = isEdit ? kEditOutcomeUnknown : kCreateOutcomeUnknown;
                // Kept for repeatsUnconfirmedStore, which can then tell that the same ad is about
                // to be sent again. Edits are not remembered, as repeating one changes the same ad
                // and adds none.
                if (!isEdit)
                    m_unconfirmedStore = payload;
            } else {
                outcome.message = submitFailureMessage(result.error().toString(), isEdit);
            }
        }
        notify();
        if (done)
            done(outcome);
    };
    // In edit mode enableEditMode has set the id together with the mode, so the 0 is a mere
    // fallback.
    if (isEdit)
        m_repository->updateAd(m_editingAdId.value_or(0), payload, this, std::move(onAnswer));
    else
        m_repository->submitAd(payload, this, std::move(onAnswer));
}

void AddController::submitAd()
{
    // The form for QML: the result arrives as the submitFinished signal, and a controller
    // destroyed in the meantime emits nothing.
    QPointer<AddController> self(this);
    submitAd([self](const SubmitAdResult &result) {
        if (self)
            emit self->submitFinished(QVariant::fromValue(result));
    });
}

void AddController::submitAdLeavingOut(const QStringList &failedPictures)
{
    QPointer<AddController> self(this);
    submitAdLeavingOut(failedPictures, [self](const SubmitAdResult &result) {
        if (self)
            emit self->submitFinished(QVariant::fromValue(result));
    });
}

bool AddController::repeatsUnconfirmedStore() const
{
    // Compares the whole request, so a single changed value, picture or rule makes it a different
    // ad. The order of the entries in its lists counts as well.
    return !m_isEditMode && m_unconfirmedStore && *m_unconfirmedStore == buildRequestPayload();
}

void AddController::resetAll()
{
    log(QStringLiteral("resetAll()"));
    resetSelection();
}

// Empties the form for a new ad but keeps the loaded trees, so they need no new request. The
// remembered payload of an unconfirmed ad also stays, so entering the same ad again is still
// recognised.
void AddController::resetSelection()
{
    log(QStringLiteral("resetSelection()"));
    enableCreateMode();
    m_selectedCategory.reset();
    m_selectedLocation.reset();
    m_formCategory.reset();
    m_baseFields.clear();
    m_customFields.clear();
    m_pricingRules.clear();
    m_schemaError.reset();
    m_isLoadingSchema = false;
    ++m_schemaRequest;  // a definition still on its way belongs to the old form
    m_baseValues = Json::object();
    m_customValues = Json::object();
    m_filesPayload = Json::array();
    m_primaryFileId.reset();
    // The picture state is cleared directly and not through setPictureProgress, which would send a
    // waiting ad instead of cancelling it.
    m_busyPictures = 0;
    m_failedPictures.clear();
    if (m_pendingSubmission) {
        // The ad it waited to send is gone.
        std::vector<SubmitDone> callbacks = std::move(m_pendingSubmission->done);
        m_pendingSubmission.reset();
        SubmitAdResult cancelled;
        cancelled.cancelled = true;
        // The callbacks run from the event loop, after this reset is complete, so they find an
        // empty form and may start anew. With `this` as context, the call is dropped if the
        // controller is destroyed first.
        QMetaObject::invokeMethod(this, [callbacks = std::move(callbacks), cancelled] {
            for (const SubmitDone &done : callbacks) {
                if (done)
                    done(cancelled);
            }
        }, Qt::QueuedConnection);
    }
    m_awaitingPictures = false;
    m_selectedRuleIds.clear();
    m_lockedRuleIds.clear();
    // Needs only the trees kept above: both views return to their first level without a fetch.
    setCurrentToRoot();
    setLocationCurrentToRoot();
    m_currentStep = 0;
    notify();
}

// ---- QML readers ----------------------------------------------------------------------------

QVariant AddController::editingAdIdValue() const { return optionalValue(m_editingAdId); }
QVariant AddController::editFormErrorValue() const { return optionalValue(m_editFormError); }
QVariant AddController::categoriesErrorValue() const { return optionalValue(m_categoriesError); }
// Built anew on each read, so QML holds a copy that does not follow later changes; a view has to
// read it again after a notify.
QVariantList AddController::visibleCategoriesList() const { return gadgetList(m_visibleCategories); }
QVariant AddController::categoryRootIdValue() const { return optionalValue(m_categoryRootId); }
QVariant AddController::categoryRootNameValue() const { return optionalValue(m_categoryRootName); }
QVariant AddController::currentCategoryParentIdValue() const
{
    return optionalValue(m_currentCategoryParentId);
}
QVariantList AddController::currentPathList() const { return gadgetList(m_currentPath); }
QVariant AddController::selectedCategoryValue() const
{
    return m_selectedCategory ? QVariant::fromValue(*m_selectedCategory) : QVariant();
}
QVariant AddController::selectedCategoryLabelValue() const
{
    return optionalValue(selectedCategoryLabel());
}
QVariant AddController::locationsErrorValue() const { return optionalValue(m_locationsError); }
QVariantList AddController::visibleLocationsList() const { return gadgetList(m_visibleLocations); }
QVariantList AddController::allLocationsList() const { return gadgetList(m_allLocations); }
QVariant AddController::locationRootIdValue() const { return optionalValue(m_locationRootId); }
QVariant AddController::locationRootNameValue() const { return optionalValue(m_locationRootName); }
QVariant AddController::currentLocationParentIdValue() const
{
    return optionalValue(m_currentLocationParentId);
}
QVariantList AddController::currentLocationPathList() const
{
    return gadgetList(m_currentLocationPath);
}
QVariant AddController::selectedLocationValue() const
{
    return m_selectedLocation ? QVariant::fromValue(*m_selectedLocation) : QVariant();
}
QVariant AddController::selectedLocationLabelValue() const
{
    return optionalValue(selectedLocationLabel());
}
QVariant AddController::schemaErrorValue() const { return optionalValue(m_schemaError); }
QVariant AddController::formCategoryValue() const
{
    return m_formCategory ? QVariant::fromValue(*m_formCategory) : QVariant();
}
QVariantList AddController::baseFieldsList() const { return gadgetList(m_baseFields); }
QVariantList AddController::customFieldsList() const { return gadgetList(m_customFields); }
QVariantList AddController::pricingRulesList() const { return gadgetList(m_pricingRules); }
// A QVariantMap sorts its keys, so the stored order is lost in this view of the values. Where the
// order matters, getBaseValue is the one to read.
QVariantMap AddController::baseFieldValuesMap() const { return jsonToVariant(m_baseValues).toMap(); }
QVariantMap AddController::customFieldValuesMap() const
{
    return jsonToVariant(m_customValues).toMap();
}
// A fresh copy of the picture entries; changing it in QML has no effect until
// updateTmpFilesPayload hands a list back.
QVariantList AddController::tmpFilesList() const { return jsonToVariant(m_filesPayload).toList(); }
QVariant AddController::primaryFileIdValue() const { return optionalValue(m_primaryFileId); }
QVariantList AddController::selectedPricingRuleIdsList() const
{
    QVariantList list;
    for (qint64 id : m_selectedRuleIds)
        list.append(id);
    return list;
}

}  // namespace velmora::add
