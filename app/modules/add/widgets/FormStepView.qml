import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Add
import Velmora.Widgets
import "FieldReveal.js" as FieldReveal

// The wizard's second step: the category's form definition as a form. It holds no values:
// every field reads and writes the controller's value maps through the functions it is
// given. Messages appear only when "مرحله بعد" is tapped.
Item {
    id: formStep
    objectName: "formStepView"

    property string categoryName: "دسته‌بندی انتخاب‌شده"
    property var categoryPath: []
    property bool canCancel: false
    property bool isLoading: false
    property var errorText
    property var baseFields: []
    property var customFields: []
    property var getBaseValue: function (key) { return undefined }
    property var setBaseValue: function (key, value) {}
    property var getCustomValue: function (name) { return undefined }
    property var setCustomValue: function (name, value) {}

    signal backRequested()
    signal cancelRequested()
    signal retryRequested()
    signal submitted(string name, string description)

    // The field views are rebuilt only when the definition changes, never on a value change,
    // so the entries keep their texts and the fields their state while the user types.
    readonly property string definitionsKey: AddFieldRules.definitionsKey(baseFields, customFields)
    property var shownBaseFields: []
    property var shownCustomFields: []
    onDefinitionsKeyChanged: {
        shownBaseFields = baseFields
        shownCustomFields = customFields
    }
    Component.onCompleted: {
        shownBaseFields = baseFields
        shownCustomFields = customFields
    }

    readonly property bool hasError: errorText !== undefined && errorText !== null
    readonly property bool isEmpty: (!baseFields || baseFields.length === 0)
                                    && (!customFields || customFields.length === 0)
    readonly property string screen: isLoading ? "loading" : hasError ? "error" : isEmpty ? "empty" : "form"


    // Validates every field (all of them, so each failing one shows its message); on
    // success hands the trimmed name and description to `submitted`, else the first field in
    // error has the keyboard, scrolled into view.
    function handleSubmit() {
        const form = screenLoader.item
        if (!form || formStep.screen !== "form")
            return false
        if (!form.validateAll()) {
            form.showFirstError()
            return false
        }
        const text = v => (v === undefined || v === null) ? "" : String(v).trim()
        formStep.submitted(text(formStep.getBaseValue("name")), text(formStep.getBaseValue("description")))
        return true
    }

    function getInstallmentValue(fieldName, key) {
        return AddFieldRules.customInstallmentGet(formStep.getCustomValue(fieldName), key)
    }
    function setInstallmentValue(fieldName, key, value) {
        formStep.setCustomValue(fieldName, AddFieldRules.customInstallmentSet(formStep.getCustomValue(fieldName), key, value))
    }

    function textOf(value) {
        return (value === undefined || value === null) ? "" : String(value)
    }

    Loader {
        id: screenLoader
        anchors.fill: parent
        sourceComponent: formStep.screen === "loading" ? loadingScreen
                       : formStep.screen === "error" ? errorScreen
                       : formStep.screen === "empty" ? emptyScreen : formScreen
    }

    // A plain text entry of the form, one line or 3 to 5 lines.
    component FormTextEntry: ColumnLayout {
        id: entry
        property string label
        property var placeholder
        property var hint
        property var maxLength
        property bool required: false
        property bool multiline: false
        property string initialText
        signal edited(string text)
        property string errorText: ""
        property bool starting: true
        readonly property string text: multiline ? area.text : line.text
        readonly property bool limited: typeof maxLength === "number" && maxLength > 0
        readonly property string hintText: (hint === undefined || hint === null) ? "" : String(hint).trim()

        Layout.fillWidth: true
        spacing: 2

        function validate() {
            errorText = AddFieldRules.requiredTextError(required, text)
            if (errorText === "")
                errorText = AddFieldRules.maxLengthError(limited ? maxLength : 0, text)
            return errorText === ""
        }
        Component.onCompleted: showText(initialText)
        // Puts a stored text in the entry without reporting it as the user's edit, whole even
        // past the limit: the limit holds what the user types, and validation asks for a text
        // that is too long to be shortened.
        function showText(value) {
            starting = true
            if (multiline && area.text !== value)
                area.text = value
            else if (!multiline && line.text !== value)
                line.text = value
            starting = false
        }
        // Input that would take the entry past its limit is refused; answers whether the text
        // stands as it is.
        function limitTyping(input) {
            if (limited && !starting && input.text !== input.keptText) {
                const edit = AddFieldRules.limitedEdit(input.keptText, input.text, maxLength)
                if (edit.caret >= 0) {
                    input.keptText = edit.text
                    input.text = edit.text
                    input.cursorPosition = edit.caret
                    return false
                }
            }
            input.keptText = input.text
            return true
        }

        Label {
            text: entry.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: "#424242"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
        }
        TextField {
            id: line
            objectName: "textEntry"
            Accessible.name: entry.label
            Accessible.description: placeholderText
            visible: !entry.multiline
            Layout.fillWidth: true
            horizontalAlignment: TextInput.AlignLeft
            placeholderText: (entry.placeholder === undefined || entry.placeholder === null) ? "" : entry.placeholder
            property string keptText: ""
            selectByMouse: true
            // Clear of the border on both sides, whichever side the text starts at.
            leftPadding: 12
            rightPadding: 12
            background: Rectangle {
                radius: 6
                color: "#F5F5F5"
                border.width: line.activeFocus ? 2 : 1
                border.color: line.activeFocus ? "#2196F3" : (entry.errorText !== "" ? "#D32F2F" : "#BDBDBD")
            }
            onTextChanged: entry.limitTyping(line)
            onTextEdited: entry.edited(text)
        }
        ScrollView {
            id: areaScroll
            visible: entry.multiline
            Layout.fillWidth: true
            readonly property real lineHeight: area.font.pixelSize * 1.6
            readonly property real pads: area.topPadding + area.bottomPadding
            Layout.preferredHeight: Math.min(Math.max(area.contentHeight, 3 * lineHeight), 5 * lineHeight) + pads
            TextArea {
                id: area
                objectName: "textAreaEntry"
                Accessible.name: entry.label
                Accessible.description: placeholderText
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                placeholderText: (entry.placeholder === undefined || entry.placeholder === null) ? "" : entry.placeholder
                selectByMouse: true
                leftPadding: 12
                rightPadding: 12
                background: Rectangle {
                    radius: 6
                    color: "#F5F5F5"
                    border.width: area.activeFocus ? 2 : 1
                    border.color: area.activeFocus ? "#2196F3" : (entry.errorText !== "" ? "#D32F2F" : "#BDBDBD")
                }
                property string keptText: ""
                onTextChanged: {
                    if (!entry.limitTyping(area))
                        return
                    if (!entry.starting)
                        entry.edited(text)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "entryError"
                visible: entry.errorText !== ""
                text: entry.errorText
                color: "#D32F2F"
                font.pixelSize: 12
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
            Item { Layout.fillWidth: true; visible: entry.errorText === "" }
            Label {
                visible: entry.limited
                text: entry.text.length + "/" + entry.maxLength
                Accessible.name: AppText.persianDigits(entry.text.length) + " از " + AppText.persianDigits(entry.maxLength) + " نویسه"
                font.pixelSize: 11
                color: entry.text.length > entry.maxLength ? "#D32F2F" : "#757575"
            }
        }
        Label {
            visible: entry.hintText !== ""
            text: entry.hintText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#757575"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
        }
    }

    // A base field this step has no view for: shown, stores nothing.
    component PlaceholderField: Rectangle {
        property var definition
        Layout.fillWidth: true
        implicitHeight: placeholderColumn.implicitHeight + 20
        radius: 6
        color: "#FAFAFA"
        border.color: "#BDBDBD"
        function validate() { return true }
        ColumnLayout {
            id: placeholderColumn
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4
            Label {
                text: "[Base] " + (definition ? definition.label : "")
                textFormat: Text.PlainText
                font.bold: true
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                text: "نوع \"" + (definition ? definition.type : "") + "\" فعلاً به‌صورت سفارشی پیاده‌سازی نشده است."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: "#616161"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    component FooterButton: Button {
        id: footerButton
        property bool filled: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 44
        highlighted: filled
        flat: !filled
        background: Rectangle {
            radius: 8
            color: parent.filled ? (parent.down ? "#1976D2" : "#2196F3") : (parent.down ? "#E3F2FD" : "transparent")
            border.width: parent.filled ? 0 : 1
            border.color: "#2196F3"
            FocusRing { controlRadius: 8; visible: footerButton.visualFocus }
        }
        contentItem: Label {
            text: parent.text
            color: parent.filled ? "#FFFFFF" : "#2196F3"
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Component {
        id: loadingScreen
        Item {
            BusyIndicator { objectName: "formLoading"; anchors.centerIn: parent; running: true }
        }
    }

    Component {
        id: errorScreen
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 10
                MaterialIcon { name: "error_outline"; size: 48; color: "#D32F2F"; Layout.alignment: Qt.AlignHCenter }
                Label {
                    text: "خطا در دریافت فرم آگهی"
                    font.bold: true
                    font.pixelSize: 16
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "formErrorText"
                    text: formStep.textOf(formStep.errorText)
                    textFormat: Text.PlainText
                    color: "#757575"
                    wrapMode: Text.Wrap
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    spacing: 8
                    Button {
                        id: retryButton
                        objectName: "retryButton"
                        text: "تلاش دوباره"
                        flat: true
                        background: Rectangle {
                            implicitHeight: 40
                            radius: 8
                            color: retryButton.down ? "#E3F2FD" : "transparent"
                            border.color: "#2196F3"
                            FocusRing { controlRadius: 8; visible: retryButton.visualFocus }
                        }
                        contentItem: RowLayout {
                            spacing: 6
                            MaterialIcon { name: "refresh"; size: 18; color: "#2196F3" }
                            Label { text: retryButton.text; color: "#2196F3" }
                        }
                        onClicked: formStep.retryRequested()
                    }
                    Button {
                        objectName: "changeCategoryButton"
                        visible: formStep.canCancel
                        text: "تغییر دسته‌بندی"
                        flat: true
                        onClicked: formStep.cancelRequested()
                    }
                }
            }
        }
    }

    Component {
        id: emptyScreen
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                spacing: 10
                MaterialIcon { name: "info_outline"; size: 48; color: "#2196F3"; Layout.alignment: Qt.AlignHCenter }
                Label {
                    text: "هیچ فیلدی برای این دسته‌بندی تعریف نشده است."
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "reloadFormButton"
                    text: "بارگذاری مجدد فرم"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: formStep.retryRequested()
                }
            }
        }
    }

    Component {
        id: formScreen
        Item {
            id: form

            // The first field (in the form's order) that failed the last validation.
            property Item firstError: null

            function validateAll() {
                let ok = true
                firstError = null
                for (const repeater of [baseRepeater, customRepeater]) {
                    for (let i = 0; i < repeater.count; ++i) {
                        const loader = repeater.itemAt(i)
                        if (loader && loader.item && loader.item.validate && !loader.item.validate()) {
                            if (ok)
                                firstError = loader
                            ok = false
                        }
                    }
                }
                return ok
            }

            // The keyboard in the first field in error (its first input), the field with its
            // message scrolled into view.
            function showFirstError() {
                if (!firstError)
                    return
                FieldReveal.giveKeyboard(firstError)
                flick.contentY = FieldReveal.contentYShowing(flick, firstError, 16)
            }

            Flickable {
                id: flick
                objectName: "formFlickable"
                anchors.fill: parent
                anchors.bottomMargin: footer.height
                contentWidth: width
                contentHeight: column.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: column
                    x: 16
                    y: 16
                    width: flick.width - 32
                    spacing: 14

                    // Header.
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: "جزئیات پیشرفته آگهی"
                            font.bold: true
                            font.pixelSize: 17
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            objectName: "categoryPathText"
                            text: AddFieldRules.categoryPathText(formStep.categoryPath, formStep.categoryName)
                            textFormat: Text.PlainText
                            color: "#757575"
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                        }
                        Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; implicitHeight: 1; color: "#E0E0E0" }
                    }

                    Repeater {
                        id: baseRepeater
                        model: formStep.shownBaseFields
                        delegate: Loader {
                            id: baseLoader
                            required property var modelData
                            readonly property string type: modelData.type
                            objectName: "baseField_" + modelData.name
                            Layout.fillWidth: true
                            // A price, rent or instalment field gets the amount entry of its
                            // type whatever its input type (a service's price comes as "text"):
                            // the entry reads and writes the same keys. The placeholder is left
                            // for a type no entry exists for.
                            sourceComponent: (type === "text" || type === "textarea") ? textComponent
                                           : (type === "price" || type === "rent") ? priceComponent
                                           : type === "installment" ? installmentComponent
                                           : placeholderComponent

                            Component {
                                id: textComponent
                                FormTextEntry {
                                    id: baseTextEntry
                                    label: baseLoader.modelData.label
                                    placeholder: baseLoader.modelData.placeholder
                                    hint: baseLoader.modelData.hint
                                    maxLength: baseLoader.modelData.maxLength
                                    required: baseLoader.modelData.required
                                    multiline: baseLoader.type === "textarea"
                                    initialText: formStep.textOf(formStep.getBaseValue(baseLoader.modelData.name))
                                    onEdited: (text) => formStep.setBaseValue(baseLoader.modelData.name, text)
                                    // The form may be built before the basic step stores the title
                                    // and description; every return to this step shows what is stored.
                                    Connections {
                                        target: formStep
                                        function onVisibleChanged() {
                                            if (formStep.visible)
                                                baseTextEntry.showText(formStep.textOf(formStep.getBaseValue(baseLoader.modelData.name)))
                                        }
                                    }
                                }
                            }
                            Component {
                                id: priceComponent
                                BasePriceField {
                                    type: baseLoader.type
                                    getValue: formStep.getBaseValue
                                    setValue: formStep.setBaseValue
                                    valueKey: baseLoader.type === "rent" ? "ads[rent][price]" : baseLoader.modelData.name
                                    rentPriceKey: baseLoader.type === "rent" ? "ads[rent][price]" : undefined
                                    mortgageKey: baseLoader.type === "rent" ? "ads[rent][mortage]" : undefined
                                    hint: baseLoader.modelData.hint
                                }
                            }
                            Component {
                                id: installmentComponent
                                InstallmentField {
                                    getValue: formStep.getBaseValue
                                    setValue: formStep.setBaseValue
                                    statusKey: "ads[installment][installment_status]"
                                    initialKey: "ads[installment][initial_installment]"
                                    countKey: "ads[installment][installment_count]"
                                    amountKey: "ads[installment][installment_amount]"
                                    hint: baseLoader.modelData.hint
                                }
                            }
                            Component {
                                id: placeholderComponent
                                PlaceholderField { definition: baseLoader.modelData }
                            }
                        }
                    }

                    Label {
                        objectName: "customFieldsHeading"
                        visible: formStep.shownCustomFields && formStep.shownCustomFields.length > 0
                        text: "فیلدهای اضافه"
                        font.bold: true
                        font.pixelSize: 15
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                    }

                    Repeater {
                        id: customRepeater
                        model: formStep.shownCustomFields
                        delegate: Loader {
                            id: customLoader
                            required property var modelData
                            readonly property string type: modelData.type
                            readonly property string fieldName: modelData.fieldName
                            objectName: "customField_" + modelData.fieldName
                            Layout.fillWidth: true
                            sourceComponent: type === "link" ? linkComponent
                                           : type === "installment" ? customInstallmentComponent
                                           : type === "slider" ? sliderComponent
                                           : type === "selection" ? selectionComponent
                                           : customTextComponent

                            Component {
                                id: linkComponent
                                LinkField {
                                    title: customLoader.modelData.label
                                    footnote: customLoader.modelData.footnote
                                    required: customLoader.modelData.required
                                    value: formStep.textOf(formStep.getCustomValue(customLoader.fieldName))
                                    onValueReported: (text) => formStep.setCustomValue(customLoader.fieldName, text)
                                }
                            }
                            Component {
                                id: customInstallmentComponent
                                InstallmentField {
                                    getValue: (key) => formStep.getInstallmentValue(customLoader.fieldName, key)
                                    setValue: (key, value) => formStep.setInstallmentValue(customLoader.fieldName, key, value)
                                    statusKey: "installment_status"
                                    initialKey: "initial_installment"
                                    countKey: "installment_count"
                                    amountKey: "installment_amount"
                                    hint: customLoader.modelData.footnote
                                }
                            }
                            Component {
                                id: sliderComponent
                                SliderField {
                                    readonly property var config: AddFieldRules.sliderConfig(customLoader.modelData)
                                    title: customLoader.modelData.label
                                    min: config.min
                                    max: config.max
                                    step: config.step
                                    formatType: config.formatType
                                    value: formStep.getCustomValue(customLoader.fieldName)
                                    footnote: customLoader.modelData.footnote
                                    onValueReported: (value) => formStep.setCustomValue(customLoader.fieldName, value)
                                }
                            }
                            Component {
                                id: selectionComponent
                                SelectionDropdownField {
                                    label: customLoader.modelData.label
                                    footnote: customLoader.modelData.footnote
                                    required: customLoader.modelData.required
                                    options: customLoader.modelData.options
                                    value: formStep.getCustomValue(customLoader.fieldName)
                                    isMulti: customLoader.modelData.inputType === "checkbox"
                                    onValueReported: (value) => formStep.setCustomValue(customLoader.fieldName, value)
                                }
                            }
                            Component {
                                id: customTextComponent
                                FormTextEntry {
                                    label: customLoader.modelData.label
                                    hint: customLoader.modelData.footnote
                                    required: customLoader.modelData.required
                                    initialText: formStep.textOf(formStep.getCustomValue(customLoader.fieldName))
                                    onEdited: (text) => formStep.setCustomValue(customLoader.fieldName, text)
                                }
                            }
                        }
                    }
                }
            }

            // Footer: a translucent strip with a hairline and the two step buttons.
            Item {
                id: footer
                anchors.left: parent.left
                anchors.right: parent.right
                LayoutMirroring.enabled: false
                anchors.bottom: parent.bottom
                height: 68
                FrostedBackground { anchors.fill: parent; backdrop: flick }
                Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: "#E0E0E0" }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    FooterButton {
                        objectName: "previousStepButton"
                        text: "مرحله قبل"
                        onClicked: formStep.backRequested()
                    }
                    FooterButton {
                        objectName: "nextStepButton"
                        text: "مرحله بعد"
                        filled: true
                        onClicked: formStep.handleSubmit()
                    }
                }
            }
        }
    }
}
