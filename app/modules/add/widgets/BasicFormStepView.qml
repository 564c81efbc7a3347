import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Add
import "FieldReveal.js" as FieldReveal

// The wizard's first step: category and place cards (each opens the page's picker sheet),
// title, description and the images section, over a footer with "فرم جدید" (creating) or
// "انصراف" (editing, upgrading) and "ادامه". The step checks the category label, the title
// and the description; the page checks the rest.
Item {
    id: step
    objectName: "basicFormStepView"

    property var controller: null
    property var selectedCategoryLabel: undefined
    property var selectedLocationLabel: undefined
    property var initialTitle: undefined
    property var initialDescription: undefined
    // Creating: the category can be chosen and the first button starts a new form. Editing
    // and upgrading: the category is locked and the first button leaves the page.
    property bool offersNewForm: true
    property bool isNewForm: true
    // Raised by the page on every reset of the wizard: the images section starts again from
    // the controller's list.
    property int filesGeneration: 0

    signal pickCategory()
    signal pickLocation()
    signal next(string title, string description)
    signal newForm()

    readonly property string titleText: titleField.text
    readonly property string descriptionText: descriptionField.text
    readonly property int maxTitleLength: 50
    readonly property int maxDescriptionLength: 1000

    // The stored texts seen last; a field follows its stored text only when that changes.
    property string _shownInitialTitle: ""
    property string _shownInitialDescription: ""
    // A stored text is put into its field whole, even past the limit: the limit holds what
    // the user types, and "ادامه" asks for a text that is too long to be shortened.
    property bool _showingStored: false


    function textOf(value) {
        return (value === undefined || value === null) ? "" : String(value)
    }

    Component.onCompleted: {
        _shownInitialTitle = textOf(initialTitle)
        _shownInitialDescription = textOf(initialDescription)
        showStored(titleField, _shownInitialTitle)
        showStored(descriptionField, _shownInitialDescription)
    }
    onInitialTitleChanged: {
        const text = textOf(initialTitle)
        if (text === _shownInitialTitle)
            return
        _shownInitialTitle = text
        if (titleField.text !== text)
            showStored(titleField, text)
    }
    onInitialDescriptionChanged: {
        const text = textOf(initialDescription)
        if (text === _shownInitialDescription)
            return
        _shownInitialDescription = text
        if (descriptionField.text !== text)
            showStored(descriptionField, text)
    }

    function showStored(field, text) {
        _showingStored = true
        field.text = text
        _showingStored = false
    }
    // Input that would take a field past its limit is refused.
    function limitTyping(field, limit) {
        if (!_showingStored && field.text !== field.keptText) {
            const edit = AddFieldRules.limitedEdit(field.keptText, field.text, limit)
            if (edit.caret >= 0) {
                field.keptText = edit.text
                field.text = edit.text
                field.cursorPosition = edit.caret
                return
            }
        }
        field.keptText = field.text
    }

    function showSnack(text) {
        SnackBar.show(text, { duration: 4000 })
    }
    function showEditCategoryLockedSnack() {
        showSnack("در حالت ویرایش، دسته‌بندی قابل تغییر نیست.")
    }

    function handleCategoryTap() {
        if (!offersNewForm)
            showEditCategoryLockedSnack()
        else
            pickCategory()
    }

    // The keyboard on the step's control of that name ("category", "location", "title",
    // "description"), scrolled into view: where a refused step sends the user.
    function showField(name) {
        const field = name === "category" ? categoryCard : name === "location" ? locationCard
                    : name === "title" ? titleField : descriptionBox
        FieldReveal.giveKeyboard(field)
        scroller.contentY = FieldReveal.contentYShowing(scroller, field, 12)
    }

    // The step's own checks, first failure wins; answers whether `next` was emitted. A
    // failure shows its message and puts the keyboard on the field at fault.
    function handleNext() {
        const title = titleField.text.trim()
        const description = descriptionField.text.trim()
        const label = textOf(selectedCategoryLabel).trim()
        let message = ""
        let field = "description"
        if (label === "") {
            message = "لطفاً ابتدا دسته‌بندی آگهی را انتخاب کنید."
            field = "category"
        } else if (title === "" || title.length > maxTitleLength) {
            message = title === "" ? "عنوان آگهی را وارد کنید."
                                   : "عنوان آگهی بیش از ۵۰ حرف است؛ لطفاً آن را کوتاه کنید."
            field = "title"
        } else if (description === "")
            message = "توضیحات آگهی را وارد کنید."
        else if (description.length < 20)
            message = "توضیحات آگهی بسیار کوتاه است (حداقل ۲۰ حرف بنویسید)."
        else if (description.length > maxDescriptionLength)
            message = "توضیحات آگهی بیش از ۱۰۰۰ حرف است؛ لطفاً آن را کوتاه کنید."
        if (message !== "") {
            showSnack(message)
            showField(field)
            return false
        }
        next(title, description)
        return true
    }

    function handleNewForm() {
        step.forceActiveFocus()
        newForm()
    }

    function handleCancel() {
        step.forceActiveFocus()
        Navigator.pop()
    }

    function scrollToTop() {
        scroller.cancelFlick()
        scroller.contentY = scroller.originY
    }

    Flickable {
        id: scroller
        objectName: "basicStepScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 12

            ChoiceCard {
                id: categoryCard
                objectName: "categoryCard"
                iconName: "grid_view"
                title: "دسته‌بندی آگهی"
                subtitle: step.textOf(step.selectedCategoryLabel) !== "" ? step.textOf(step.selectedCategoryLabel)
                                                                        : "برای انتخاب دسته‌بندی ضربه بزنید"
                chosen: step.textOf(step.selectedCategoryLabel) !== ""
                trailingIcon: step.offersNewForm ? "forward" : "lock"
                onTapped: step.handleCategoryTap()
            }

            ChoiceCard {
                id: locationCard
                objectName: "locationCard"
                iconName: "place"
                title: "موقعیت آگهی"
                subtitle: step.textOf(step.selectedLocationLabel) !== "" ? step.textOf(step.selectedLocationLabel)
                                                                        : "برای انتخاب استان / شهر ضربه بزنید"
                chosen: step.textOf(step.selectedLocationLabel) !== ""
                trailingIcon: "forward"
                onTapped: step.pickLocation()
            }

            FieldLabel { text: "عنوان آگهی" }
            TextField {
                id: titleField
                objectName: "titleField"
                Accessible.name: "عنوان آگهی"
                property string keptText: ""
                Layout.fillWidth: true
                onTextChanged: step.limitTyping(titleField, step.maxTitleLength)
                horizontalAlignment: TextInput.AlignLeft
                selectByMouse: true
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                topPadding: 12
                bottomPadding: 12
                leftPadding: 12
                rightPadding: 12
                background: FieldFrame { focused: titleField.activeFocus }
            }

            FieldLabel { text: "توضیحات آگهی" }
            ColumnLayout {
                id: descriptionBox
                Layout.fillWidth: true
                spacing: 2

                ScrollView {
                    id: descriptionScroll
                    Layout.fillWidth: true
                    // Five lines high, growing to eight.
                    readonly property real lineHeight: Math.ceil(descriptionMetrics.height * 1.55)
                    Layout.preferredHeight: Math.max(5 * lineHeight + 24,
                                                     Math.min(8 * lineHeight + 24, descriptionField.implicitHeight))
                    contentWidth: availableWidth
                    TextArea {
                        id: descriptionField
                        objectName: "descriptionField"
                        Accessible.name: "توضیحات آگهی"
                        wrapMode: TextEdit.Wrap
                        horizontalAlignment: TextEdit.AlignLeft
                        selectByMouse: true
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        padding: 12
                        background: FieldFrame { focused: descriptionField.activeFocus }
                        property string keptText: ""
                        onTextChanged: step.limitTyping(descriptionField, step.maxDescriptionLength)
                    }
                }
                TextMetrics {
                    id: descriptionMetrics
                    font: descriptionField.font
                    text: "آ"
                }
                Label {
                    objectName: "descriptionCounter"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    LayoutMirroring.enabled: false
                    text: descriptionField.length + "/" + step.maxDescriptionLength
                    Accessible.name: AppText.persianDigits(descriptionField.length) + " از "
                                     + AppText.persianDigits(step.maxDescriptionLength) + " نویسه"
                    textFormat: Text.PlainText
                    color: descriptionField.length > step.maxDescriptionLength ? "#D32F2F" : "#757575"
                    font.pixelSize: 11
                }
            }

            // The images section; emptied with the wizard on every reset.
            Loader {
                id: filesLoader
                objectName: "filesSectionLoader"
                Layout.fillWidth: true
                sourceComponent: filesComponent
                Connections {
                    target: step
                    function onFilesGenerationChanged() {
                        if (filesLoader.item)
                            filesLoader.item.clear()
                    }
                }
            }
        }
    }

    Component {
        id: filesComponent
        FilesSection {
            objectName: "filesSection"
            width: filesLoader.width
            maxFiles: 10
            initialFiles: step.controller ? step.controller.tmpFilesForPayload : []
            initialPrimaryId: step.controller ? step.controller.primaryFileId : undefined
            onChanged: (files, primaryId) => {
                if (step.controller)
                    step.controller.updateTmpFilesPayload(files, primaryId)
            }
            onProgressChanged: (busy, failedNames) => {
                if (step.controller)
                    step.controller.setPictureProgress(busy, failedNames)
            }
        }
    }

    // The footer: a frosted strip with two equal buttons.
    Item {
        id: footer
        objectName: "basicStepFooter"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 72

        FrostedBackground {
            anchors.fill: parent
            backdrop: scroller
        }
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: "#1F000000"
        }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            FooterButton {
                objectName: "basicSecondaryButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: step.offersNewForm ? "فرم جدید" : "انصراف"
                enabled: !step.offersNewForm || !step.isNewForm
                textColor: AppTheme.primary
                fillColor: "transparent"
                outlined: true
                elevation: 0
                onTapped: step.offersNewForm ? step.handleNewForm() : step.handleCancel()
            }
            FooterButton {
                objectName: "basicNextButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "ادامه"
                textColor: "#FFFFFF"
                fillColor: AppTheme.primary
                outlined: false
                elevation: 2
                onTapped: step.handleNext()
            }
        }
    }

    component FieldLabel: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.bold: true
        color: AppTheme.isDark ? "#E5E7EB" : "#424242"
    }

    component FieldFrame: Rectangle {
        property bool focused: false
        radius: 10
        color: AppTheme.isDark ? "#111827" : "#FFFFFF"
        border.width: focused ? 2 : 1
        border.color: focused ? AppTheme.primary : "#D0D5DD"
    }

    // A card with an icon, a title, a subtitle (two lines at most) and a trailing icon.
    component ChoiceCard: Rectangle {
        id: card
        property string iconName
        property string title
        property string subtitle
        property bool chosen: false
        property string trailingIcon
        signal tapped()

        Layout.fillWidth: true
        implicitHeight: Math.max(64, cardRow.implicitHeight + 24)
        radius: 12
        // Under the mouse a light tint: a blue outline is the keyboard's ring alone.
        color: cardArea.hovered ? (AppTheme.isDark ? "#1F2937" : "#F3F7FD") : AppTheme.isDark ? "#111827" : "#FFFFFF"
        border.width: 1
        border.color: "#E0E3E8"

        RowLayout {
            id: cardRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                radius: 10
                color: Qt.rgba(0.129, 0.588, 0.953, 0.10)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: card.iconName
                    size: 22
                    color: AppTheme.primary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: card.title
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: AppTheme.isDark ? "#FFFFFF" : "#212121"
                }
                Label {
                    objectName: "cardSubtitle"
                    Layout.fillWidth: true
                    text: card.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: card.chosen ? (AppTheme.isDark ? "#E5E7EB" : "#424242") : "#9E9E9E"
                }
            }
            DirectionGlyph {
                objectName: "cardTrailingIcon"
                property string iconName: card.trailingIcon
                // "forward" is the direction-aware chevron; any other name a plain icon.
                otherwise: card.trailingIcon === "forward" ? "" : card.trailingIcon
                size: 22
                color: "#9E9E9E"
            }
        }
        TapArea {
            id: cardArea
            radius: card.radius
            hoverEnabled: true
            text: card.title
            onActivated: card.tapped()
        }
    }

    // A footer button: label centred, with its fill and outline; faded and inert when disabled.
    component FooterButton: Rectangle {
        id: button
        property string label
        property color textColor
        property color fillColor
        property bool outlined: false
        property real elevation: 0
        signal tapped()

        implicitHeight: 48
        radius: 10
        color: fillColor
        border.width: outlined ? 1 : 0
        border.color: textColor
        opacity: enabled ? 1 : 0.45

        Rectangle {
            // A soft shadow while enabled.
            visible: button.elevation > 0 && button.enabled
            z: -1
            anchors.fill: parent
            anchors.topMargin: button.elevation
            anchors.bottomMargin: -button.elevation
            radius: button.radius
            color: "#33000000"
        }
        Label {
            objectName: button.objectName + "Label"
            anchors.centerIn: parent
            text: button.label
            textFormat: Text.PlainText
            color: button.textColor
            font.pixelSize: 15
            font.bold: true
        }
        TapArea {
            radius: button.radius
            text: button.label
            onActivated: button.tapped()
        }
    }
}
