import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Add

// Instalment terms: the yes/no status, the down payment, the number of instalments and the
// amount of one. The form step decides where the four keys land (base values, or one map of
// a custom field through its adapters).
ColumnLayout {
    id: root
    objectName: "installmentField"

    property var getValue: function (key) { return undefined }
    property var setValue: function (key, value) {}
    property string statusKey
    property string initialKey
    property string countKey
    property string amountKey
    property var hint

    property string status: "no"
    property string countError: ""
    readonly property string hintText: (hint === undefined || hint === null) ? "" : String(hint).trim()

    spacing: 8

    // The count is required while the status is "yes".
    function validate() {
        countError = AddFieldRules.installmentCountError(status, countInput.text)
        return countError === ""
    }

    function onStatusChosen(value) {
        status = value === "yes" ? "yes" : "no"
        setValue(statusKey, status)
    }

    Component.onCompleted: {
        status = AddFieldRules.readInstallmentStatus(getValue(statusKey))
        initialEntry.text = AddFieldRules.storedAmountDisplay(getValue(initialKey))
        countInput.text = AddFieldRules.formatCountDisplay(AddFieldRules.storedText(getValue(countKey)))
        amountEntry.text = AddFieldRules.storedAmountDisplay(getValue(amountKey))
    }

    component EntryLabel: Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 13
        color: "#424242"
    }

    component MoneyEntry: ColumnLayout {
        id: entry
        property alias label: entryLabel.text
        property alias text: input.text
        property string key
        Layout.fillWidth: true
        spacing: 2
        EntryLabel { id: entryLabel }
        TextField {
            id: input
            objectName: entry.objectName + "Input"
            Accessible.name: entry.label
            Layout.fillWidth: true
            // Digits read left to right; they stand at the field's right, under the label,
            // and the unit at its left.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            horizontalAlignment: TextInput.AlignRight
            inputMethodHints: Qt.ImhDigitsOnly
            selectByMouse: true
            leftPadding: suffix.implicitWidth + 12
            Label {
                id: suffix
                text: "تومان"
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                color: "#757575"
                font.pixelSize: 13
            }
            onTextEdited: {
                const digits = AddFieldRules.moneyDigits(text)
                const shown = AddFieldRules.formatDisplayFromAscii(digits)
                if (text !== shown)
                    text = shown
                cursorPosition = text.length
                root.setValue(entry.key, digits === "" ? undefined : digits)
            }
        }
    }

    ComboBox {
        id: statusBox
        objectName: "installmentStatusBox"
        Accessible.name: "اقساط"
        Layout.fillWidth: true
        // Room above for the label on the box's top edge.
        Layout.topMargin: 8
        textRole: "text"
        valueRole: "value"
        model: [{ text: "خیر", value: "no" }, { text: "بله", value: "yes" }]
        currentIndex: root.status === "yes" ? 1 : 0
        onActivated: (index) => root.onStatusChosen(index >= 0 ? model[index].value : "")
        Label {
            text: "اقساط"
            font.pixelSize: 11
            color: "#616161"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.bottom: parent.top
            anchors.bottomMargin: -6
        }
    }

    ColumnLayout {
        objectName: "installmentEntries"
        visible: root.status === "yes"
        Layout.fillWidth: true
        spacing: 8

        MoneyEntry {
            id: initialEntry
            objectName: "initialEntry"
            label: "مبلغ پیش‌پرداخت (تومان)"
            key: root.initialKey
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            EntryLabel { text: "تعداد اقساط" }
            TextField {
                id: countInput
                objectName: "countEntryInput"
                Accessible.name: "تعداد اقساط"
                Layout.fillWidth: true
                // Digits read left to right, at the field's right under the label.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignRight
                inputMethodHints: Qt.ImhDigitsOnly
                selectByMouse: true
                onTextEdited: {
                    const digits = AddFieldRules.digits(text)
                    root.setValue(root.countKey, digits === "" ? undefined : digits)
                    const shown = AddFieldRules.formatCountDisplay(digits)
                    if (text !== shown)
                        text = shown
                    cursorPosition = text.length
                    if (root.countError !== "")
                        root.countError = ""
                }
            }
            Label {
                objectName: "countError"
                visible: root.countError !== ""
                text: root.countError
                color: "#D32F2F"
                font.pixelSize: 12
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
        }
        MoneyEntry {
            id: amountEntry
            objectName: "amountEntry"
            label: "مبلغ هر قسط (تومان)"
            key: root.amountKey
        }
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E0E0E0" }

    Label {
        visible: root.hintText !== ""
        text: root.hintText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: "#757575"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
    }
}
