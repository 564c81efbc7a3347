import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Add

// The sale price or the rent and deposit of an ad, with the negotiated choice and the
// discount. Values are written through `setValue` on every change and read through
// `getValue` once, when the field starts; amounts are stored as ASCII digit texts.
ColumnLayout {
    id: root
    objectName: "basePriceField"

    property string type: "price"           // "price" or "rent"
    property var getValue: function (key) { return undefined }
    property var setValue: function (key, value) {}
    property string valueKey
    property string discountKey: "discount_percent"
    property string negotiatedKey: "negotiated"
    property var rentPriceKey                // text, or undefined in price mode
    property var mortgageKey
    property var hint

    readonly property bool isRent: type === "rent"
    readonly property bool hasRentKey: typeof rentPriceKey === "string" && rentPriceKey !== ""
    readonly property bool hasMortgageKey: typeof mortgageKey === "string" && mortgageKey !== ""
    property bool negotiated: false
    property int discountPercent: 0
    readonly property string summaryText: AddFieldRules.discountSummary(
        isRent, discountPercent, priceEntry.text,
        rentEntry.visible ? rentEntry.text : "", mortgageEntry.visible ? mortgageEntry.text : "")
    readonly property string hintText: (hint === undefined || hint === null) ? "" : String(hint).trim()

    spacing: 8

    // No field of this kind takes part in the form's validation.
    function validate() { return true }

    function setNegotiated(yes) {
        negotiated = yes
        setValue(negotiatedKey, yes ? "1" : "0")
    }

    Component.onCompleted: {
        negotiated = AddFieldRules.readNegotiated(getValue(negotiatedKey))
        discountPercent = AddFieldRules.readDiscountPercent(getValue(discountKey))
        priceEntry.text = AddFieldRules.storedAmountDisplay(getValue(valueKey))
        if (isRent) {
            if (hasRentKey)
                rentEntry.text = AddFieldRules.storedAmountDisplay(getValue(rentPriceKey))
            if (hasMortgageKey)
                mortgageEntry.text = AddFieldRules.storedAmountDisplay(getValue(mortgageKey))
        }
    }

    // One amount entry: Persian digits grouped by three, written as ASCII digits.
    component MoneyEntry: ColumnLayout {
        id: entry
        property alias label: entryLabel.text
        property alias text: input.text
        property alias input: input
        property string key
        Layout.fillWidth: true
        spacing: 2
        Label {
            id: entryLabel
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 13
            color: "#424242"
        }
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
                root.setValue(entry.key, digits)
            }
        }
    }

    ComboBox {
        id: negotiatedBox
        objectName: "negotiatedBox"
        Accessible.name: "قیمت توافقی"
        Layout.fillWidth: true
        // Room above for the label on the box's top edge.
        Layout.topMargin: 8
        model: ["خیر", "بله"]
        currentIndex: root.negotiated ? 1 : 0
        onActivated: (index) => { if (index >= 0) root.setNegotiated(index === 1) }
        Label {
            text: "قیمت توافقی"
            font.pixelSize: 11
            color: "#616161"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.bottom: parent.top
            anchors.bottomMargin: -6
        }
    }

    ColumnLayout {
        id: priceSection
        objectName: "priceSection"
        visible: !root.negotiated
        Layout.fillWidth: true
        spacing: 8

        MoneyEntry {
            id: priceEntry
            objectName: "priceEntry"
            visible: !root.isRent
            label: "قیمت (تومان)"
            key: root.valueKey
        }
        MoneyEntry {
            id: rentEntry
            objectName: "rentEntry"
            visible: root.isRent && root.hasRentKey
            label: "مبلغ اجاره (تومان)"
            key: root.hasRentKey ? root.rentPriceKey : ""
        }
        MoneyEntry {
            id: mortgageEntry
            objectName: "mortgageEntry"
            visible: root.isRent && root.hasMortgageKey
            label: "مبلغ ودیعه (تومان)"
            key: root.hasMortgageKey ? root.mortgageKey : ""
        }
        Label {
            text: "درصد تخفیف"
            font.pixelSize: 14
            font.bold: true
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
        }
        Slider {
            id: discountSlider
            objectName: "discountSlider"
            Accessible.name: "درصد تخفیف"
            Layout.fillWidth: true
            from: 0
            to: 99
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: AddFieldRules.discountSliderPosition(root.discountPercent)
            onMoved: {
                root.discountPercent = Math.round(value)
                root.setValue(root.discountKey, root.discountPercent)
            }
        }
        Label {
            objectName: "discountSummary"
            text: root.summaryText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: "#424242"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E0E0E0" }
    }

    Label {
        objectName: "priceHint"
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
