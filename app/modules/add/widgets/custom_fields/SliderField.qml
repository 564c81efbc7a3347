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
        Layout.fillWidth: true
        from: fieldState.min
        to: Math.max(fieldState.min, fieldState.max)
        stepSize: fieldState.divisions > 0 ? fieldState.step : 0
        snapMode: fieldState.divisions > 0 ? Slider.SnapAlways : Slider.NoSnap
        enabled: fieldState.max > fieldState.min
        value: fieldState.currentValue
        onMoved: fieldState.setFromSlider(value)
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: fieldState.isYear ? 280 : (fieldState.isPrice ? 260 : 220)
        Layout.fillWidth: true
        spacing: 8

        // In the right-to-left row the Gregorian entry stands at the right.
        ColumnLayout {
            visible: fieldState.isYear
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 0
            Label { text: "میلادی"; font.pixelSize: 12; color: "#616161"; Layout.alignment: Qt.AlignHCenter }
            TextField {
                id: gregorianInput
                objectName: "gregorianEntry"
                Layout.fillWidth: true
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                horizontalAlignment: TextInput.AlignHCenter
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
                Layout.alignment: fieldState.isPrice ? Qt.AlignRight : Qt.AlignHCenter
            }
            TextField {
                id: mainInput
                objectName: "sliderEntry"
                Layout.fillWidth: true
                LayoutMirroring.enabled: false
                horizontalAlignment: fieldState.isPrice ? TextInput.AlignLeft : TextInput.AlignHCenter
                inputMethodHints: Qt.ImhDigitsOnly
                selectByMouse: true
                rightPadding: fieldState.isPrice ? suffix.implicitWidth + 12 : leftPadding
                onTextEdited: fieldState.edit(SliderFieldState.Main, text)
                onActiveFocusChanged: if (!activeFocus) fieldState.leave(SliderFieldState.Main)
                Label {
                    id: suffix
                    visible: fieldState.isPrice
                    text: " تومان"
                    anchors.right: parent.right
                    LayoutMirroring.enabled: false
                    anchors.rightMargin: 6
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
