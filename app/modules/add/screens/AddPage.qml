import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Add

// The posting wizard: basic information, the category's form, review and submit, one step at
// a time under the step header. Three modes by its arguments: create (no adId; the main
// navigation's centre tab builds it once and keeps it), edit ({ adId, initialStep: 0 }) and
// upgrade ({ adId, initialStep: 2, isUpgrade: true }). Edit and upgrade load the stored ad
// before any step is shown. The page owns the wizard's controller; the steps, picker sheets
// and images section all work on it.
Page {
    id: page
    objectName: "addPage"
    title: pageTitle

    property var adId: undefined
    property int initialStep: 0
    property bool isUpgrade: false

    // Opened on a stored ad (pushed by the user's own ads): the page keeps its way back.
    readonly property bool openedOnAd: adId !== undefined && adId !== null
    // Edit and upgrade last until the wizard is reset to a new form ("ریست فرم" after a failed
    // save): from then on the page is a create page, as the controller is.
    readonly property bool isEditMode: openedOnAd && (isBootstrappingEdit || wizardController.isEditMode)
    readonly property string mode: !isEditMode ? "create" : (isUpgrade ? "upgrade" : "edit")
    readonly property alias controller: wizardController
    // The edit bootstrap or its retry is running: the spinner stays until it ends.
    property bool isBootstrappingEdit: false
    // Which wait of the bootstrap is under way: "" (none), "init" or "edit".
    property string bootstrapPhase: ""
    property bool bootstrapAppliesStep: false
    // Raised on every reset of the wizard: the images section is built again from the
    // controller's (now empty) list, so the grid never shows pictures the ad will not carry.
    property int filesGeneration: 0

    readonly property string pageTitle: mode === "create" ? "ثبت آگهی جدید"
                                  : mode === "edit" ? "ویرایش آگهی" : "ارتقا آگهی"
    readonly property string editError: {
        const e = wizardController.editFormError
        return (e === undefined || e === null) ? "" : String(e)
    }
    // "spinner", "error" or "steps".
    readonly property string screen: !isEditMode ? "steps"
                                   : (isBootstrappingEdit || wizardController.isLoadingEditForm) ? "spinner"
                                   : editError.trim() !== "" ? "error" : "steps"

    font.family: AppTheme.fontFamily
    background: Rectangle { color: AppTheme.isDark ? "#1F2937" : "#F6F7F9" }

    AddController {
        id: wizardController
        onInitFinished: page.bootstrapStepDone("init")
        onEditFormLoadFinished: page.bootstrapStepDone("edit")
    }

    Component.onCompleted: {
        if (!openedOnAd) {
            wizardController.enableCreateMode()
            wizardController.init()
            return
        }
        isBootstrappingEdit = true
        wizardController.enableEditMode(adId)
        startBootstrap(true)
    }

    // The edit bootstrap (applyStep) and its retry (without): the trees, then the stored ad.
    // Both run after the current start-up work; everything they wait for is bound to this
    // page's controller, so nothing of it outlives the page.
    function startBootstrap(applyStep) {
        bootstrapAppliesStep = applyStep
        isBootstrappingEdit = true
        bootstrapPhase = "init"
        Qt.callLater(() => wizardController.init())
    }
    function bootstrapStepDone(phase) {
        if (bootstrapPhase !== phase)
            return
        if (phase === "init") {
            bootstrapPhase = "edit"
            wizardController.loadEditForm(Number(adId))
            return
        }
        bootstrapPhase = ""
        if (bootstrapAppliesStep) {
            const step = AddWizardRules.clampStep(initialStep)
            if (step === 2)
                wizardController.goToFinalStep()
            else if (step === 1)
                wizardController.goToSchemaStep()
            else
                wizardController.goToBasicStep()
        }
        isBootstrappingEdit = false
    }
    function retryEditLoad() {
        if (isEditMode)
            startBootstrap(false)
    }

    // The wizard was emptied: the first step shows its top, the category card, again.
    signal formReset()

    // Empties the wizard and its images section together.
    function resetWizard() {
        wizardController.resetAll()
        filesGeneration += 1
        formReset()
    }
    function resetCategoryChoice() {
        wizardController.resetSelection()
        filesGeneration += 1
        formReset()
    }

    function isNewForm() {
        // Read the controller's notified state so the binding follows every change.
        void wizardController.baseFieldValues
        void wizardController.selectedCategory
        void wizardController.selectedLocation
        void wizardController.hasTmpFiles
        return AddWizardRules.isNewForm(wizardController)
    }

    function textOf(value) {
        return (value === undefined || value === null) ? undefined : String(value)
    }

    function showSnack(text) {
        SnackBar.show(text, { duration: 4000 })
    }

    // Step 0's continue action, after the step's own checks.
    function basicStepNext(title, description) {
        if (!wizardController.selectedCategory) {
            showSnack("لطفاً ابتدا دسته‌بندی را انتخاب کنید.")
            basicStep.showField("category")
            return
        }
        if (!wizardController.selectedLocation) {
            showSnack("لطفاً ابتدا موقعیت آگهی را انتخاب کنید.")
            basicStep.showField("location")
            return
        }
        wizardController.setBaseValue("name", title)
        wizardController.setBaseValue("description", description)
        wizardController.goToSchemaStep()
    }

    // Step 1's continue action.
    function formStepNext(title, description) {
        if (title.trim() !== "")
            wizardController.setBaseValue("name", title)
        if (description.trim() !== "")
            wizardController.setBaseValue("description", description)
        wizardController.goToFinalStep()
    }

    function openCategoryBottomSheet() {
        if (isEditMode)
            return
        categorySheet.open()
    }
    function openLocationBottomSheet() {
        wizardController.loadLocations(false)
        locationSheet.open()
    }
    function categoryTapped(category) {
        const leaf = !category.hasChildren
        wizardController.onCategoryTap(category)
        if (leaf)
            categorySheet.close()
    }
    function locationTapped(location) {
        wizardController.onLocationTap(location)
        const chosen = wizardController.selectedLocation
        const stays = location.hasChildren && !(chosen && chosen.id === location.id)
        if (!stays)
            locationSheet.close()
    }

    header: Column {
        width: page.width

        CustomAppBar {
            id: appBar
            objectName: "addAppBar"
            width: parent.width
            title: page.pageTitle
            centerTitle: true
            showBackButton: page.openedOnAd
            blurBackground: !page.isEditMode
            backdrop: page.isEditMode ? null : body
            backgroundColor: page.isEditMode ? Qt.rgba(1, 1, 1, 0.96) : undefined
        }
        AddStepHeader {
            objectName: "addStepHeader"
            width: parent.width
            visible: !page.isUpgrade || !page.isEditMode
            height: visible ? implicitHeight : 0
            currentStep: wizardController.currentStep
        }
    }

    Item {
        id: body
        objectName: "addStepBody"
        anchors.fill: parent

        BusyIndicator {
            objectName: "editLoadingSpinner"
            anchors.centerIn: parent
            visible: page.screen === "spinner"
            running: visible
        }

        ColumnLayout {
            objectName: "editErrorView"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: page.screen === "error"
            spacing: 16

            Label {
                objectName: "editErrorText"
                Layout.fillWidth: true
                text: page.editError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.isDark ? "#FFFFFF" : "#424242"
                font.pixelSize: 14
            }
            Button {
                objectName: "editRetryButton"
                Layout.alignment: Qt.AlignHCenter
                flat: false
                highlighted: false
                Material.background: "transparent"
                text: "تلاش مجدد"
                icon.source: ""
                contentItem: Row {
                    spacing: 6
                    layoutDirection: Qt.RightToLeft
                    MaterialIcon { name: "refresh"; size: 18; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: "تلاش مجدد"; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                }
                background: Rectangle {
                    implicitHeight: 40
                    implicitWidth: 140
                    radius: 20
                    color: "transparent"
                    border.color: AppTheme.primary
                    border.width: 1
                }
                onClicked: page.retryEditLoad()
            }
        }

        Loader {
            id: stepsLoader
            objectName: "addStepsLoader"
            anchors.fill: parent
            active: page.screen === "steps"
            sourceComponent: stepsComponent
        }
    }

    Component {
        id: stepsComponent

        // All three steps stay alive; only the current one is shown.
        Item {
            Connections {
                target: page
                function onFormReset() { basicStep.scrollToTop() }
            }

            BasicFormStepView {
                id: basicStep
                anchors.fill: parent
                visible: wizardController.currentStep === 0
                controller: wizardController
                selectedCategoryLabel: wizardController.selectedCategoryLabel
                selectedLocationLabel: wizardController.selectedLocationLabel
                initialTitle: page.textOf(wizardController.baseFieldValues["name"])
                initialDescription: page.textOf(wizardController.baseFieldValues["description"])
                offersNewForm: !page.isEditMode
                isNewForm: page.isEditMode ? false : page.isNewForm()
                filesGeneration: page.filesGeneration
                onPickCategory: page.openCategoryBottomSheet()
                onPickLocation: page.openLocationBottomSheet()
                onNext: (title, description) => page.basicStepNext(title, description)
                onNewForm: page.resetWizard()
            }

            FormStepView {
                objectName: "formStep"
                anchors.fill: parent
                visible: wizardController.currentStep === 1
                categoryName: wizardController.selectedCategory ? wizardController.selectedCategory.name : "دسته‌بندی انتخاب‌شده"
                categoryPath: wizardController.selectedCategory ? wizardController.selectedCategory.path : []
                canCancel: !page.isEditMode
                isLoading: wizardController.isLoadingSchema
                errorText: wizardController.schemaError
                baseFields: wizardController.baseFields
                customFields: wizardController.customFields
                getBaseValue: (key) => wizardController.getBaseValue(key)
                setBaseValue: (key, value) => wizardController.setBaseValue(key, value)
                getCustomValue: (name) => wizardController.getCustomValue(name)
                setCustomValue: (name, value) => wizardController.setCustomValue(name, value)
                onBackRequested: wizardController.goToBasicStep()
                onCancelRequested: if (!page.isEditMode) page.resetCategoryChoice()
                onRetryRequested: wizardController.reloadSchema()
                onSubmitted: (name, description) => page.formStepNext(name, description)
            }

            FinalStepView {
                anchors.fill: parent
                visible: wizardController.currentStep === 2
                controller: wizardController
                pricingRules: wizardController.pricingRules
                title: {
                    const t = wizardController.baseFieldValues["name"]
                    return (t === undefined || t === null) ? "" : String(t).trim()
                }
                categoryLabel: wizardController.selectedCategoryLabel
                locationLabel: wizardController.selectedLocationLabel
                isUpgrade: page.isUpgrade && page.isEditMode
                onBack: wizardController.goToSchemaStep()
                onCancel: Navigator.pop()
                onSelectionChanged: (ids) => wizardController.setSelectedPricingRules(ids)
                onResetRequested: page.resetWizard()
            }
        }
    }

    // The picker sheets: bottom sheets 75 % of the window high, top corners rounded.
    component PickerSheet: Drawer {
        id: sheet
        edge: Qt.BottomEdge
        readonly property real windowWidth: page.Window.window ? page.Window.window.width : page.width
        width: AppTheme.contentWidth(windowWidth)
        x: (windowWidth - width) / 2
        height: (page.Window.window ? page.Window.window.height : page.height) * 0.75
        modal: true
        // Opened only by its card, never by a swipe from the window's edge.
        interactive: visible
        dim: true
        background: Rectangle {
            color: AppTheme.isDark ? "#111827" : "#FFFFFF"
            radius: 16
            // Only the top corners are rounded.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: parent.color
            }
        }
    }

    PickerSheet {
        id: categorySheet
        objectName: "categorySheet"
        PopupName { popup: categorySheet; text: "انتخاب دسته‌بندی" }
        // A new picker for every level, so its search starts empty there.
        readonly property string levelKey: "category_popup_" + (wizardController.currentCategoryParentId !== undefined
                                                               && wizardController.currentCategoryParentId !== null
                                                               ? wizardController.currentCategoryParentId : 0)
        // The keyboard in the picker's search field, on opening and on every new level.
        onOpened: if (categoryPicker.count > 0) categoryPicker.itemAt(0).takeKeyboard()
        contentItem: Item {
            Repeater {
                id: categoryPicker
                model: categorySheet.visible ? [categorySheet.levelKey] : []
                onItemAdded: (index, item) => { if (categorySheet.opened) item.takeKeyboard() }
                delegate: CategoryStepView {
                    objectName: "categoryStepView"
                    width: categorySheet.width
                    height: categorySheet.height
                    isLoading: wizardController.isLoadingCategories
                    error: wizardController.categoriesError
                    title: wizardController.categoryRootName !== undefined && wizardController.categoryRootName !== null
                           ? wizardController.categoryRootName : "انتخاب دسته‌بندی"
                    path: wizardController.currentPath
                    items: wizardController.visibleCategories
                    canGoBack: wizardController.canGoBack
                    onBack: if (wizardController.canGoBack) wizardController.goBackOneLevel()
                    onRetry: wizardController.loadCategories(true)
                    onTap: (category) => page.categoryTapped(category)
                    onCrumbTap: (crumb) => wizardController.goToBreadcrumb(crumb)
                    onCloseRequested: categorySheet.close()
                }
            }
        }
    }

    PickerSheet {
        id: locationSheet
        objectName: "locationSheet"
        PopupName { popup: locationSheet; text: "انتخاب موقعیت" }
        readonly property string levelKey: "location_popup_" + (wizardController.currentLocationParentId !== undefined
                                                               && wizardController.currentLocationParentId !== null
                                                               ? wizardController.currentLocationParentId : 0)
        onOpened: if (locationPicker.count > 0) locationPicker.itemAt(0).takeKeyboard()
        contentItem: Item {
            Repeater {
                id: locationPicker
                model: locationSheet.visible ? [locationSheet.levelKey] : []
                onItemAdded: (index, item) => { if (locationSheet.opened) item.takeKeyboard() }
                delegate: LocationStepView {
                    objectName: "locationStepView"
                    width: locationSheet.width
                    height: locationSheet.height
                    isLoading: wizardController.isLoadingLocations
                    error: wizardController.locationsError
                    title: wizardController.locationRootName !== undefined && wizardController.locationRootName !== null
                           ? wizardController.locationRootName : "انتخاب موقعیت"
                    path: wizardController.currentLocationPath
                    items: wizardController.visibleLocations
                    allItems: wizardController.allLocationsFlat
                    canGoBack: wizardController.canGoBackLocation
                    onBack: if (wizardController.canGoBackLocation) wizardController.goBackOneLocationLevel()
                    onRetry: wizardController.loadLocations(true)
                    onTap: (location) => page.locationTapped(location)
                    onCrumbTap: (crumb) => wizardController.goToLocationBreadcrumb(crumb)
                }
            }
        }
    }
}
