import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Add

// A bounded whole number chosen with a slider or typed: a Jalali year with its Gregorian
// twin ("year"), an amount in toman ("price") or a plain number. Typed text is taken when
// its entry is left or the form validates; `valueReported` carries each accepted value
// (undefined when the user emptied the entry).
ColumnLayout {
    id: root
    objectName: "sliderField"

    property string title
    property real min: 0
    property real max: 1
    property real step: 1
    property string formatType
    property var value
    property var footnote

    signal valueReported(var value)

    readonly property string footnoteText: (footnote === undefined || footnote === null) ? "" : String(footnote).trim()

    spacing: 6

    // Typed text still waiting for its entry to be left is taken first.
    function validate() {
        fieldState.commit()
        return true
    }

    // The bounds, step and mode are fixed for the life of the field.
    SliderFieldState {
        id: fieldState
        onReported: (value) => root.valueReported(value)
        onTextsChanged: root.syncEntries()
    }

    function syncEntries() {
        if (mainInput.text !== fieldState.mainText) {
            mainInput.text = fieldState.mainText
            mainInput.cursorPosition = mainInput.text.length
        }
        if (gregorianInput.text !== fieldState.gregorianText) {
            gregorianInput.text = fieldState.gregorianText
            gregorianInput.cursorPosition = gregorianInput.text.length
        }
    }

    Component.onCompleted: {
        fieldState.formatType = root.formatType
        fieldState.step = root.step
        fieldState.min = root.min
        fieldState.max = root.max
        fieldState.start(root.value)
        syncEntries()
    }

    Label {
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.bold: true
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
    }

    Slider {
        id: slider
        objectName: "sliderControl"
        Accessible.name: root.title
        Layout.fillWidth: true
        from: fieldState.min
        to: Math.max(fieldState.min, fieldState.max)
        stepSize: fieldState.divisions > 0 ? fieldState.step : 0
        snapMode: fieldState.divisions > 0 ? Slider.SnapAlways : Slider.NoSnap
        enabled: fieldState.max > fieldState.min
        value: fieldState.currentValue
        onMoved: fieldState.setFromSlider(value)
    }

    // The entries follow their labels from the start of the line, across the field's width.
    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        // In the right-to-left row the Gregorian entry stands at the right.
        ColumnLayout {
            visible: fieldState.isYear
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            Label { text: "میلادی"; font.pixelSize: 12; color: "#616161"; Layout.fillWidth: true; horizontalAlignment: Text.AlignLeft }
            TextField {
                id: gregorianInput
                objectName: "gregorianEntry"
                Accessible.name: root.title + "، میلادی"
                Layout.fillWidth: true
                // Digits read left to right; they stand at the field's right, under the label.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignRight
                inputMethodHints: Qt.ImhDigitsOnly
                selectByMouse: true
                onTextEdited: fieldState.edit(SliderFieldState.Gregorian, text)
                onActiveFocusChanged: if (!activeFocus) fieldState.leave(SliderFieldState.Gregorian)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            Label {
                text: fieldState.isYear ? "شمسی" : (fieldState.isPrice ? "مبلغ (تومان)" : "مقدار")
                font.pixelSize: 12
                color: "#616161"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
            TextField {
                id: mainInput
                objectName: "sliderEntry"
                Accessible.name: root.title + "، " + (fieldState.isYear ? "شمسی" : (fieldState.isPrice ? "مبلغ (تومان)" : "مقدار"))
                Layout.fillWidth: true
                // Digits read left to right; they stand at the field's right, under the label,
                // and the amount's unit at its left.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignRight
                inputMethodHints: Qt.ImhDigitsOnly
                selectByMouse: true
                leftPadding: fieldState.isPrice ? suffix.implicitWidth + 12 : 12
                rightPadding: 12
                onTextEdited: fieldState.edit(SliderFieldState.Main, text)
                onActiveFocusChanged: if (!activeFocus) fieldState.leave(SliderFieldState.Main)
                Label {
                    id: suffix
                    visible: fieldState.isPrice
                    text: "تومان"
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#757575"
                    font.pixelSize: 13
                }
            }
        }
    }

    Label {
        objectName: "sliderRange"
        text: fieldState.rangeLine
        font.pixelSize: 12
        color: "#757575"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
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
}
