import QtQuick
import Velmora.Theme
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Add
import Velmora.Widgets

// One option from a drop-down, or several chosen in a bottom sheet and shown as chips.
// `valueReported` carries the chosen option's value (single) or the list of chosen values
// in option order, undefined when none is chosen (multi).
ColumnLayout {
    id: root
    objectName: "selectionField"

    property string label
    property var footnote
    property bool required: false
    property var options: []      // FieldOption values
    property var value
    property bool isMulti: false

    signal valueReported(var value)

    // Multi mode: the chosen value texts, in the order they were chosen.
    property var selectedValues: []
    property bool initialised: false
    property string errorText: ""
    property bool validated: false
    readonly property string footnoteText: (footnote === undefined || footnote === null) ? "" : String(footnote).trim()
    readonly property var optionModels: {
        const list = []
        for (let i = 0; i < (options ? options.length : 0); ++i)
            list.push({ rawValue: options[i].value, valueText: AddFieldRules.optionValueText(options[i]),
                        label: options[i].label })
        return list
    }
    readonly property int singleIndex: AddFieldRules.singleSelectionIndex(options, value)

    spacing: 4

    function validate() {
        validated = true
        errorText = isMulti ? AddFieldRules.multiSelectionError(required, selectedValues)
                            : AddFieldRules.singleSelectionError(required, singleBox.currentIndex >= 0)
        return errorText === ""
    }

    function loadInitialMultiValue() {
        if (initialised)
            return
        initialised = true
        selectedValues = AddFieldRules.parseMultiValue(value)
    }

    function emitMultiChanged() {
        valueReported(AddFieldRules.multiReport(options, selectedValues))
        if (validated)
            validate()
    }

    function removeChosen(valueText) {
        selectedValues = selectedValues.filter(v => v !== valueText)
        emitMultiChanged()
    }

    function holdsKeyboard(item) {
        for (let it = item.Window.activeFocusItem; it; it = it.parent) {
            if (it === item)
                return true
        }
        return false
    }

    // The keyboard on the first stop of `item`, with its ring.
    function giveKeyboard(item) {
        const stop = item.nextItemInFocusChain(true)
        for (let it = stop; it; it = it.parent) {
            if (it === item) {
                stop.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
        }
        return false
    }

    // A chip removed from the keyboard hands it to the chip that takes its place, else the one
    // before it, else the field's box.
    function removeChosenAt(index, valueText, chip) {
        const keyboard = holdsKeyboard(chip)
        removeChosen(valueText)
        if (!keyboard)
            return
        const next = chipRepeater.itemAt(Math.min(index, chipRepeater.count - 1))
        if (!next || !giveKeyboard(next))
            giveKeyboard(multiBox)
    }

    function openMultiSelectSheet() {
        if (optionModels.length === 0)
            return
        sheet.working = selectedValues.slice()
        sheet.open()
    }

    Component.onCompleted: if (isMulti) loadInitialMultiValue()

    // ---- single ----
    ComboBox {
        id: singleBox
        objectName: "selectionBox"
        Accessible.name: root.label
        visible: !root.isMulti
        Layout.fillWidth: true
        // Room above for the label on the box's top edge.
        Layout.topMargin: 8
        model: root.optionModels
        textRole: "label"
        currentIndex: root.singleIndex
        displayText: currentIndex < 0 ? "یک گزینه را انتخاب کنید" : currentText
        onActivated: (index) => {
            root.valueReported(root.optionModels[index].rawValue)
            if (root.validated)
                root.validate()
        }
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            width: singleBox.width
            text: modelData.label
            contentItem: Label {
                text: modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
        }
        Label {
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: "#616161"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.bottom: parent.top
            anchors.bottomMargin: -6
        }
    }

    // ---- multi ----
    Rectangle {
        id: multiBox
        objectName: "multiSelectionBox"
        visible: root.isMulti
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 48
        radius: 4
        color: "transparent"
        border.color: root.errorText !== "" ? "#D32F2F" : "#9E9E9E"
        border.width: 1
        // Label and summary at the start (right), the arrow at the end.
        Label {
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: "#616161"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.top
            leftPadding: 4
            rightPadding: 4
            background: Rectangle { color: "#FAFAFA" }
        }
        Label {
            objectName: "multiSummary"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 36
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: AddFieldRules.multiSummaryText(root.options, root.selectedValues)
            color: root.selectedValues.length === 0 ? "#8A000000" : "#000000"
        }
        MaterialIcon {
            name: "arrow_drop_down"
            size: 24
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            color: "#616161"
        }
        TapArea {
            objectName: "multiSelectionTap"
            radius: multiBox.radius
            text: root.label
            onActivated: root.openMultiSelectSheet()
        }
    }

    Flow {
        objectName: "chips"
        visible: root.isMulti
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            id: chipRepeater
            model: root.optionModels.filter(o => root.selectedValues.indexOf(o.valueText) >= 0)
            delegate: Rectangle {
                id: chip
                required property var modelData
                required property int index
                radius: 14
                color: "#FFF3CD"
                border.color: "#FFD54F"
                implicitHeight: 28
                implicitWidth: Math.min(chipRow.implicitWidth + 16, root.width)
                RowLayout {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Label {
                        text: modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        Layout.maximumWidth: root.width - 48
                    }
                    MaterialIcon {
                        name: "close"
                        size: 14
                        color: "#5D4037"
                        TapArea {
                            objectName: "chosenValueRemove"
                            anchors.margins: -6
                            radius: 13
                            ringOffset: 0
                            text: "حذف " + modelData.label
                            onActivated: root.removeChosenAt(chip.index, chip.modelData.valueText, chip)
                        }
                    }
                }
            }
        }
    }

    Label {
        objectName: "selectionError"
        visible: root.errorText !== ""
        text: root.errorText
        color: "#D32F2F"
        font.pixelSize: 12
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
    }
    Label {
        visible: root.footnoteText !== ""
        text: root.footnoteText
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: "#757575"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    // The multi-choice sheet works on a copy: only "تأیید" hands it back.
    Drawer {
        id: sheet
        objectName: "multiSelectSheet"
        PopupName { popup: sheet; text: root.label }
        property var working: []
        parent: Overlay.overlay
        edge: Qt.BottomEdge
        width: parent ? AppTheme.contentWidth(parent.width) : 0
        x: parent ? (parent.width - width) / 2 : 0
        height: Math.min(sheetColumn.implicitHeight + 24, (parent ? parent.height : 600) * 0.8)
        modal: true
        // The sheet takes the keyboard: Tab reaches the options (one stop, the arrows move
        // between them) and the buttons.
        focus: true

        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            Rectangle { Layout.alignment: Qt.AlignHCenter; width: 40; height: 4; radius: 2; color: "#BDBDBD" }
            Label {
                text: root.label
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E0E0E0" }
            ListView {
                id: optionList
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: contentHeight
                clip: true
                activeFocusOnTab: count > 0
                model: root.optionModels
                // The checkbox at the row's leading edge (right to left: the right), the label
                // after it. Qt's check delegate puts its box at the trailing edge under the
                // window's mirroring, so the row is laid out here.
                delegate: ItemDelegate {
                    id: optionRow
                    objectName: "optionRow"
                    required property var modelData
                    readonly property bool ticked: sheet.working.indexOf(modelData.valueText) >= 0
                    width: optionList.width
                    text: modelData.label
                    function toggle() {
                        const copy = sheet.working.filter(v => v !== modelData.valueText)
                        if (!ticked)
                            copy.push(modelData.valueText)
                        sheet.working = copy
                    }
                    onClicked: toggle()
                    KeyboardTap {
                        view: optionList
                        radius: 0
                        ringOffset: -2
                        text: optionRow.text
                        readOnOff: true
                        readOn: optionRow.ticked
                        onActivated: optionRow.toggle()
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        CheckBox {
                            objectName: "optionCheck"
                            // Shows the working copy; a click on it toggles the row.
                            checkable: false
                            checked: optionRow.ticked
                            focusPolicy: Qt.NoFocus
                            // The row reads the choice.
                            Accessible.ignored: true
                            padding: 0
                            onClicked: optionRow.toggle()
                        }
                        Label {
                            objectName: "optionLabel"
                            Layout.fillWidth: true
                            text: optionRow.text
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E0E0E0" }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    objectName: "clearAllButton"
                    text: "حذف همه"
                    flat: true
                    onClicked: sheet.working = []
                }
                Item { Layout.fillWidth: true }
                Button {
                    id: confirmButton
                    objectName: "confirmButton"
                    text: "تأیید"
                    highlighted: true
                    FocusRing {
                        anchors.fill: confirmButton.background
                        controlRadius: 2
                        visible: confirmButton.visualFocus
                    }
                    onClicked: {
                        root.selectedValues = sheet.working.slice()
                        root.emitMultiChanged()
                        sheet.close()
                    }
                }
            }
        }
    }
}
