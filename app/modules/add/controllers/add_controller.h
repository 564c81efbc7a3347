#pragma once

#include "core/platform/platform_messenger.h"
#include "core/services/api_service.h"
#include "modules/add/data/add_repository.h"
#include "modules/add/models/add_form_model.h"
#include "modules/ads/models/category_flat_model.h"
#include "modules/ads/models/location_flat_model.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::add {

// The outcome of one store or update.
struct SubmitAdResult
{
    Q_GADGET
    Q_PROPERTY(bool success MEMBER success CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    // The payment address; undefined in QML when the service sent none.
    Q_PROPERTY(QVariant payLink READ payLinkValue CONSTANT)
    // The request went out but its answer was lost (a time-out, a dropped connection): the
    // ad may be stored, so the outcome is unknown and a resend could store it twice.
    Q_PROPERTY(bool outcomeUnknown MEMBER outcomeUnknown CONSTANT)
    // Not sent: chosen pictures failed to upload and this submission was not agreed to go
    // without them. Their names, as the images section gives them (all that failed).
    Q_PROPERTY(QStringList failedPictures MEMBER failedPictures CONSTANT)
    // Not sent: the wizard was emptied while the submission waited for its pictures.
    Q_PROPERTY(bool cancelled MEMBER cancelled CONSTANT)

public:
    bool success = false;
    QString message;
    std::optional<QString> payLink;
    bool outcomeUnknown = false;
    QStringList failedPictures;
    bool cancelled = false;

    QVariant payLinkValue() const { return payLink ? QVariant(*payLink) : QVariant(); }
    bool operator==(const SubmitAdResult &) const = default;
};

// The state of the three-step posting wizard (0 basic information, 1 the category's form,
// 2 review and submit) in create, edit and upgrade mode. One per wizard page, with its own
// repository. Every operation that changes state emits `changed()`; no operation fails to
// its caller: failures land in the error properties or in a SubmitAdResult.
//
// QML: the properties below (all notified by `changed()`); tree items are
// CategoryFlatModel / LocationFlatModel values with `id`, `name`, `hasChildren`, `path`...,
// crumbs FlatBreadcrumb values (`id`, `name`), definitions BaseFieldDefinition,
// CustomFieldDefinition and PricingRule values. Optional values read as undefined when
// absent. The operations that take a tree item or crumb also take its id.
class AddController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Mode and steps.
    Q_PROPERTY(bool isEditMode READ isEditMode NOTIFY changed)
    Q_PROPERTY(QVariant editingAdId READ editingAdIdValue NOTIFY changed)
    Q_PROPERTY(bool isLoadingEditForm READ isLoadingEditForm NOTIFY changed)
    Q_PROPERTY(QVariant editFormError READ editFormErrorValue NOTIFY changed)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY changed)

    // Category tree and picker level.
    Q_PROPERTY(bool isLoadingCategories READ isLoadingCategories NOTIFY changed)
    Q_PROPERTY(QVariant categoriesError READ categoriesErrorValue NOTIFY changed)
    Q_PROPERTY(QVariantList visibleCategories READ visibleCategoriesList NOTIFY changed)
    Q_PROPERTY(QVariant categoryRootId READ categoryRootIdValue NOTIFY changed)
    Q_PROPERTY(QVariant categoryRootName READ categoryRootNameValue NOTIFY changed)
    // The root name, or "انتخاب دسته‌بندی" when the service named none.
    Q_PROPERTY(QString categoryTitle READ categoryTitle NOTIFY changed)
    Q_PROPERTY(QVariant currentCategoryParentId READ currentCategoryParentIdValue NOTIFY changed)
    Q_PROPERTY(QVariantList currentPath READ currentPathList NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QVariant selectedCategory READ selectedCategoryValue NOTIFY changed)
    // The chosen category's path names joined by " / " (its name when it has no path);
    // undefined when none is chosen.
    Q_PROPERTY(QVariant selectedCategoryLabel READ selectedCategoryLabelValue NOTIFY changed)

    // Location tree and picker level.
    Q_PROPERTY(bool isLoadingLocations READ isLoadingLocations NOTIFY changed)
    Q_PROPERTY(QVariant locationsError READ locationsErrorValue NOTIFY changed)
    Q_PROPERTY(QVariantList visibleLocations READ visibleLocationsList NOTIFY changed)
    Q_PROPERTY(QVariantList allLocationsFlat READ allLocationsList NOTIFY changed)
    Q_PROPERTY(QVariant locationRootId READ locationRootIdValue NOTIFY changed)
    Q_PROPERTY(QVariant locationRootName READ locationRootNameValue NOTIFY changed)
    Q_PROPERTY(QString locationTitle READ locationTitle NOTIFY changed)
    Q_PROPERTY(QVariant currentLocationParentId READ currentLocationParentIdValue NOTIFY changed)
    Q_PROPERTY(QVariantList currentLocationPath READ currentLocationPathList NOTIFY changed)
    Q_PROPERTY(bool canGoBackLocation READ canGoBackLocation NOTIFY changed)
    Q_PROPERTY(QVariant selectedLocation READ selectedLocationValue NOTIFY changed)
    Q_PROPERTY(QVariant selectedLocationLabel READ selectedLocationLabelValue NOTIFY changed)
    Q_PROPERTY(int loadedLocationDepth READ loadedLocationDepth NOTIFY changed)

    // The loaded form definition.
    Q_PROPERTY(bool isLoadingSchema READ isLoadingSchema NOTIFY changed)
    Q_PROPERTY(QVariant schemaError READ schemaErrorValue NOTIFY changed)
    Q_PROPERTY(QVariant formCategory READ formCategoryValue NOTIFY changed)
    Q_PROPERTY(QVariantList baseFields READ baseFieldsList NOTIFY changed)
    Q_PROPERTY(QVariantList customFields READ customFieldsList NOTIFY changed)
    Q_PROPERTY(QVariantList pricingRules READ pricingRulesList NOTIFY changed)

    // Entered values, pictures and the pricing-rule choice.
    Q_PROPERTY(QVariantMap baseFieldValues READ baseFieldValuesMap NOTIFY changed)
    Q_PROPERTY(QVariantMap customFieldValues READ customFieldValuesMap NOTIFY changed)
    Q_PROPERTY(bool isRentCategory READ isRentCategory NOTIFY changed)
    Q_PROPERTY(QVariantList tmpFilesForPayload READ tmpFilesList NOTIFY changed)
    Q_PROPERTY(QVariant primaryFileId READ primaryFileIdValue NOTIFY changed)
    Q_PROPERTY(bool hasTmpFiles READ hasTmpFiles NOTIFY changed)
    // The chosen pictures still being prepared or uploaded, and those whose upload failed
    // (named for the user), as the images section reports them.
    Q_PROPERTY(int busyPictures READ busyPictures NOTIFY changed)
    Q_PROPERTY(QStringList failedPictures READ failedPictures NOTIFY changed)
    // A submission waits for chosen pictures still on their way.
    Q_PROPERTY(bool awaitingPictures READ awaitingPictures NOTIFY changed)
    Q_PROPERTY(QVariantList selectedPricingRuleIds READ selectedPricingRuleIdsList NOTIFY changed)

public:
    using Json = nlohmann::ordered_json;

    // The plain form: its own repository over a REST client on the application's API base.
    explicit AddController(QObject *parent = nullptr);
    // For tests: the REST client, messenger and clock of the caller's choice.
    AddController(ApiService api, engine::BinaryMessenger *messenger,
                  AddRepository::Clock clock = {}, QObject *parent = nullptr);
    ~AddController() override;

    // ---- Start, trees ----
    // Loads both trees together; `done` runs when both loads have ended (failures included).
    void init(std::function<void()> done);
    Q_INVOKABLE void init();  // ends with initFinished()
    Q_INVOKABLE void loadCategories(bool forceRefresh = false);
    Q_INVOKABLE void loadLocations(bool forceRefresh = false);

    void onCategoryTap(const ads::CategoryFlatModel &node);
    void openChildren(const ads::CategoryFlatModel &node);
    void selectLeaf(const ads::CategoryFlatModel &node);
    void goToBreadcrumb(const ads::FlatBreadcrumb &crumb);
    // QML forms: a tree item (or crumb) value, or its id.
    Q_INVOKABLE void onCategoryTap(const QVariant &node);
    Q_INVOKABLE void openChildren(const QVariant &node);
    Q_INVOKABLE void selectLeaf(const QVariant &node);
    Q_INVOKABLE void goToBreadcrumb(const QVariant &crumb);
    Q_INVOKABLE void goBackOneLevel();
    bool canGoBack() const { return m_currentPath.size() > 1; }

    void onLocationTap(const ads::LocationFlatModel &node);
    void openLocationChildren(const ads::LocationFlatModel &node);
    void selectLocationLeaf(const ads::LocationFlatModel &node);
    void goToLocationBreadcrumb(const ads::FlatBreadcrumb &crumb);
    Q_INVOKABLE void onLocationTap(const QVariant &node);
    Q_INVOKABLE void openLocationChildren(const QVariant &node);
    Q_INVOKABLE void selectLocationLeaf(const QVariant &node);
    Q_INVOKABLE void goToLocationBreadcrumb(const QVariant &crumb);
    Q_INVOKABLE void goBackOneLocationLevel();
    bool canGoBackLocation() const { return m_currentLocationPath.size() > 1; }

    // ---- Steps and the form definition ----
    Q_INVOKABLE void goToStep(int step);
    Q_INVOKABLE void goToBasicStep() { goToStep(0); }
    Q_INVOKABLE void goToSchemaStep() { goToStep(1); }
    Q_INVOKABLE void goToFinalStep() { goToStep(2); }
    Q_INVOKABLE void reloadSchema();

    // ---- Values ----
    // The stored value or none (null JSON; undefined in QML). A key may be present with no
    // value: the definition's fields are added that way.
    Json baseJson(const QString &key) const;
    Json customJson(const QString &key) const;
    void setBaseJson(const QString &key, const Json &value);
    void setCustomJson(const QString &key, const Json &value);
    Q_INVOKABLE QVariant getBaseValue(const QString &key) const;
    Q_INVOKABLE QVariant getCustomValue(const QString &key) const;
    // Any QML value (text, number, flag, list, object, null); objects keep their key order.
    Q_INVOKABLE void setBaseValue(const QString &key, const QJSValue &value);
    Q_INVOKABLE void setCustomValue(const QString &key, const QJSValue &value);

    // ---- Pricing rules ----
    const QList<qint64> &selectedPricingRuleIds() const { return m_selectedRuleIds; }
    Q_INVOKABLE bool isPricingRuleLocked(qint64 id) const { return m_lockedRuleIds.contains(id); }
    void setSelectedPricingRules(const QList<qint64> &ids);
    Q_INVOKABLE void setSelectedPricingRules(const QVariantList &ids);

    // ---- Pictures ----
    // The picture objects as the images section builds them ("id", "source", "is_primary",
    // "title", and "url" when known); sent as they are.
    void updateTmpFilesPayload(const Json &files, std::optional<qint64> primaryId);
    Q_INVOKABLE void updateTmpFilesPayload(const QJSValue &files, const QVariant &primaryId);
    const Json &tmpFilesForPayload() const { return m_filesPayload; }
    std::optional<qint64> primaryFileId() const { return m_primaryFileId; }
    bool hasTmpFiles() const { return !m_filesPayload.empty(); }
    // What the images section holds beside the uploaded pictures: a submission waits for the
    // busy ones and names the failed ones before it leaves without them.
    Q_INVOKABLE void setPictureProgress(int busy, const QStringList &failed);
    int busyPictures() const { return m_busyPictures; }
    QStringList failedPictures() const { return m_failedPictures; }
    bool awaitingPictures() const { return m_awaitingPictures; }

    // ---- Edit and upgrade ----
    Q_INVOKABLE void enableEditMode(qint64 adId);
    Q_INVOKABLE void enableCreateMode();
    // Loads the stored ad into the wizard; `done` runs when it is loaded or the failure is
    // recorded in editFormError. Call after init() has ended.
    void loadEditForm(qint64 adId, std::function<void()> done);
    Q_INVOKABLE void loadEditForm(qint64 adId);  // ends with editFormLoadFinished()

    // ---- Submission and reset ----
    Json buildRequestPayload() const;
    Json buildBaseFields() const;
    // No chosen picture is left out without the user's word. A submission waits while
    // pictures are still being prepared or uploaded (awaitingPictures) and goes out once they
    // are done, with all of them. When some failed, it is not sent: its result names them
    // (failedPictures). submitAdLeavingOut sends while the pictures that failed are exactly
    // among those the user agreed to leave out; that agreement belongs to that one submission
    // and ends with it. A submission asked for while one waits ends with it.
    void submitAd(std::function<void(const SubmitAdResult &result)> done);
    Q_INVOKABLE void submitAd();  // ends with submitFinished(result)
    void submitAdLeavingOut(const QStringList &failedPictures,
                            std::function<void(const SubmitAdResult &result)> done);
    Q_INVOKABLE void submitAdLeavingOut(const QStringList &failedPictures);  // submitFinished
    // A new ad whose store went unanswered is about to be sent again unchanged (the same
    // request body): it may be stored already.
    Q_INVOKABLE bool repeatsUnconfirmedStore() const;
    Q_INVOKABLE void resetAll();
    Q_INVOKABLE void resetSelection();

    // ---- State for C++ readers ----
    bool isEditMode() const { return m_isEditMode; }
    std::optional<qint64> editingAdId() const { return m_editingAdId; }
    bool isLoadingEditForm() const { return m_isLoadingEditForm; }
    const std::optional<QString> &editFormError() const { return m_editFormError; }
    int currentStep() const { return m_currentStep; }
    bool isLoadingCategories() const { return m_isLoadingCategories; }
    const std::optional<QString> &categoriesError() const { return m_categoriesError; }
    const QList<ads::CategoryFlatModel> &allCategories() const { return m_allCategories; }
    const QList<ads::CategoryFlatModel> &visibleCategories() const { return m_visibleCategories; }
    std::optional<qint64> categoryRootId() const { return m_categoryRootId; }
    const std::optional<QString> &categoryRootName() const { return m_categoryRootName; }
    QString categoryTitle() const;
    std::optional<qint64> currentCategoryParentId() const { return m_currentCategoryParentId; }
    const QList<ads::FlatBreadcrumb> &currentPath() const { return m_currentPath; }
    const std::optional<ads::CategoryFlatModel> &selectedCategory() const { return m_selectedCategory; }
    std::optional<QString> selectedCategoryLabel() const;
    bool isLoadingLocations() const { return m_isLoadingLocations; }
    const std::optional<QString> &locationsError() const { return m_locationsError; }
    const QList<ads::LocationFlatModel> &allLocationsFlat() const { return m_allLocations; }
    const QList<ads::LocationFlatModel> &visibleLocations() const { return m_visibleLocations; }
    std::optional<qint64> locationRootId() const { return m_locationRootId; }
    const std::optional<QString> &locationRootName() const { return m_locationRootName; }
    QString locationTitle() const;
    std::optional<qint64> currentLocationParentId() const { return m_currentLocationParentId; }
    const QList<ads::FlatBreadcrumb> &currentLocationPath() const { return m_currentLocationPath; }
    const std::optional<ads::LocationFlatModel> &selectedLocation() const { return m_selectedLocation; }
    std::optional<QString> selectedLocationLabel() const;
    int loadedLocationDepth() const { return m_loadedLocationDepth; }
    bool isLoadingSchema() const { return m_isLoadingSchema; }
    const std::optional<QString> &schemaError() const { return m_schemaError; }
    const std::optional<AddFormCategory> &formCategory() const { return m_formCategory; }
    const QList<BaseFieldDefinition> &baseFields() const { return m_baseFields; }
    const QList<CustomFieldDefinition> &customFields() const { return m_customFields; }
    const QList<PricingRule> &pricingRules() const { return m_pricingRules; }
    const Json &baseFieldValues() const { return m_baseValues; }
    const Json &customFieldValues() const { return m_customValues; }
    const QList<qint64> &lockedPricingRuleIds() const { return m_lockedRuleIds; }
    // Rent or sale: in create mode the loaded definition decides (a base field of type
    // "rent"); an edited ad keeps the kind it was stored with (its base "type") when the
    // stored values name one.
    bool isRentCategory() const;

    AddRepository &repository() { return *m_repository; }

signals:
    void changed();
    void initFinished();
    void editFormLoadFinished();
    void submitFinished(const QVariant &result);  // a SubmitAdResult

private:
    void notify() { emit changed(); }
    using SubmitDone = std::function<void(const SubmitAdResult &result)>;
    void startSubmission(QStringList agreedLeftOut, SubmitDone done);
    void advanceSubmission();
    void sendSubmission(SubmitDone done);
    void startCategories(bool forceRefresh, std::function<void()> ended);
    void startLocations(bool forceRefresh, std::function<void()> ended);
    void setCurrentToRoot();
    void setLocationCurrentToRoot();
    QList<ads::FlatBreadcrumb> categoryTrail(const ads::CategoryFlatModel &node) const;
    QList<ads::FlatBreadcrumb> locationTrail(const ads::LocationFlatModel &node) const;
    void showCategoryLevel(std::optional<qint64> parentId);
    void showLocationLevel(std::optional<qint64> parentId);
    bool schemaLoadedFor(qint64 categoryId) const;
    void ensureSchemaLoadedForSelectedCategory(bool forceReload = false);
    void loadFormSchemaForSelectedCategory(qint64 categoryId, bool forceReload);
    void applyDefinition(const AddFormData &data);
    std::optional<ads::CategoryFlatModel> categoryFromVariant(const QVariant &value) const;
    std::optional<ads::LocationFlatModel> locationFromVariant(const QVariant &value) const;
    std::optional<ads::FlatBreadcrumb> crumbFromVariant(const QVariant &value,
                                                         const QList<ads::FlatBreadcrumb> &path) const;

    QVariant editingAdIdValue() const;
    QVariant editFormErrorValue() const;
    QVariant categoriesErrorValue() const;
    QVariantList visibleCategoriesList() const;
    QVariant categoryRootIdValue() const;
    QVariant categoryRootNameValue() const;
    QVariant currentCategoryParentIdValue() const;
    QVariantList currentPathList() const;
    QVariant selectedCategoryValue() const;
    QVariant selectedCategoryLabelValue() const;
    QVariant locationsErrorValue() const;
    QVariantList visibleLocationsList() const;
    QVariantList allLocationsList() const;
    QVariant locationRootIdValue() const;
    QVariant locationRootNameValue() const;
    QVariant currentLocationParentIdValue() const;
    QVariantList currentLocationPathList() const;
    QVariant selectedLocationValue() const;
    QVariant selectedLocationLabelValue() const;
    QVariant schemaErrorValue() const;
    QVariant formCategoryValue() const;
    QVariantList baseFieldsList() const;
    QVariantList customFieldsList() const;
    QVariantList pricingRulesList() const;
    QVariantMap baseFieldValuesMap() const;
    QVariantMap customFieldValuesMap() const;
    QVariantList tmpFilesList() const;
    QVariant primaryFileIdValue() const;
    QVariantList selectedPricingRuleIdsList() const;

    AddRepository *m_repository;

    bool m_isEditMode = false;
    std::optional<qint64> m_editingAdId;
    // The body of the last new ad whose store may have been done unseen (its answer lost).
    std::optional<Json> m_unconfirmedStore;
    bool m_isLoadingEditForm = false;
    std::optional<QString> m_editFormError;
    int m_currentStep = 0;

    bool m_isLoadingCategories = false;
    std::optional<QString> m_categoriesError;
    QList<ads::CategoryFlatModel> m_allCategories;
    QList<ads::CategoryFlatModel> m_visibleCategories;
    std::optional<qint64> m_categoryRootId;
    std::optional<QString> m_categoryRootName;
    std::optional<qint64> m_currentCategoryParentId;
    QList<ads::FlatBreadcrumb> m_currentPath;
    std::optional<ads::CategoryFlatModel> m_selectedCategory;

    bool m_isLoadingLocations = false;
    std::optional<QString> m_locationsError;
    QList<ads::LocationFlatModel> m_allLocations;
    QList<ads::LocationFlatModel> m_visibleLocations;
    std::optional<qint64> m_locationRootId;
    std::optional<QString> m_locationRootName;
    std::optional<qint64> m_currentLocationParentId;
    QList<ads::FlatBreadcrumb> m_currentLocationPath;
    std::optional<ads::LocationFlatModel> m_selectedLocation;
    int m_loadedLocationDepth = 0;

    Json m_filesPayload = Json::array();
    std::optional<qint64> m_primaryFileId;
    int m_busyPictures = 0;
    QStringList m_failedPictures;
    // The submission waiting for its pictures: the failed pictures the user agreed to send it
    // without, and whom to tell of its outcome.
    struct PendingSubmission
    {
        QStringList agreedLeftOut;
        std::vector<SubmitDone> done;
    };
    std::optional<PendingSubmission> m_pendingSubmission;
    bool m_awaitingPictures = false;

    bool m_isLoadingSchema = false;
    std::optional<QString> m_schemaError;
    std::optional<AddFormCategory> m_formCategory;
    QList<BaseFieldDefinition> m_baseFields;
    QList<CustomFieldDefinition> m_customFields;
    QList<PricingRule> m_pricingRules;
    // Only the newest definition request may change the form; older answers are dropped.
    quint64 m_schemaRequest = 0;

    Json m_baseValues = Json::object();
    Json m_customValues = Json::object();
    QList<qint64> m_selectedRuleIds;
    QList<qint64> m_lockedRuleIds;
};

}  // namespace velmora::add
