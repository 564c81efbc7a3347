import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// A filter between a lower and an upper bound: a two-thumb slider and inputs for years
// (each also as a Gregorian year), amounts in tomans or plain numbers. The state clamps,
// orders and snaps every change; a definition without all four bounds is typed as text.
Item {
    id: root
    objectName: "filterRangeField"

    property var field
    property string initialValue
    signal changed(string value, string label)
    // Enter in an input: the sheet applies the range (leaving the input settles it first).
    signal submitted()

    readonly property alias fieldState: rangeState
    // Decided once, with the definition the field was made with.
    property bool textFallback: false
    readonly property string mode: rangeState.mode

    implicitWidth: 340
    implicitHeight: textFallback ? (fallbackLoader.item ? fallbackLoader.item.implicitHeight : 0)
                                 : column.implicitHeight

    FilterRangeFieldState {
        id: rangeState
        onReported: (value, label) => root.changed(value, label)
        // After the slider's own bounds have followed the state.
        onChanged: Qt.callLater(root.syncSlider)
    }

    // The first input in reading order takes the keyboard (the sheet calls it once shown).
    function focusFirstInput() {
        const inputsView = root.textFallback ? fallbackLoader.item : inputs.item
        for (let item = inputsView ? inputsView.nextItemInFocusChain(true) : null; item;
             item = item.nextItemInFocusChain(true)) {
            if (!isInside(item, inputsView))
                return
            if (item.cursorPosition !== undefined) {
                item.forceActiveFocus()
                return
            }
        }
    }
    function isInside(item, ancestor) {
        for (let it = item; it; it = it.parent) {
            if (it === ancestor)
                return true
        }
        return false
    }

    function syncSlider() {
        slider.setValues(rangeState.currentMin, rangeState.currentMax)
    }

    Component.onCompleted: {
        textFallback = rangeState.needsTextFallback(root.field)
        if (!textFallback)
            rangeState.start(root.field, root.initialValue)
    }

    Loader {
        id: fallbackLoader
        active: root.textFallback
        width: parent.width
        sourceComponent: FilterTextField {
            objectName: "filterRangeFallback"
            field: root.field
            initialValue: root.initialValue
            onChanged: (value, label) => root.changed(value, label)
            onSubmitted: root.submitted()
        }
    }

    // One input of the range with its caption above it. Read by the field's label, its bound
    // and, for a year, its calendar ("قیمت، حداقل"; "سال ساخت، حداکثر، سال شمسی").
    component RangeInput: Column {
        id: input
        property string name
        property string caption
        property string bound
        property string calendar
        property bool amount: false
        property FilterRangeFieldState fieldState
        readonly property alias editor: editor
        spacing: 4

        Label {
            font.weight: Font.Normal
            width: parent.width
            text: input.caption
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "#616161"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }

        TextField {
            id: editor
            objectName: "filterRangeInput_" + input.name
            Accessible.name: AppText.spoken([root.field && root.field.label !== undefined ? String(root.field.label) : "",
                                             input.bound, input.calendar])
            Accessible.description: input.amount ? "به تومان" : ""
            width: parent.width
            // Digits read left to right in every mode: a left-to-right field whose digits stand
            // at its right, under the caption's start, and the amount's suffix at its left.
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Material.accent: AppTheme.adsAccent
            inputMethodHints: Qt.ImhDigitsOnly
            horizontalAlignment: TextInput.AlignRight
            verticalAlignment: TextInput.AlignVCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            leftPadding: input.amount ? suffix.implicitWidth + 12 : 8
            rightPadding: 8
            topPadding: 10
            bottomPadding: 10
            implicitHeight: 44
            background: Rectangle {
                radius: 4
                color: "#40E6E0E9"
                border.width: editor.activeFocus ? 1.4 : 1
                border.color: editor.activeFocus ? AppTheme.adsAccent : "#6679747E"
            }
            Label {
                font.weight: Font.Normal
                id: suffix
                visible: input.amount
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: " تومان"
                color: "#757575"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            onTextEdited: {
                const shown = input.fieldState.formatTyped(input.name, text)
                if (shown !== text) {
                    text = shown
                    cursorPosition = text.length
                }
                input.fieldState.typed(input.name, text)
            }
            onActiveFocusChanged: if (!activeFocus) input.fieldState.left(input.name, text)
            onAccepted: root.submitted()
            Connections {
                target: input.fieldState
                function onInputsWritten() { editor.text = input.fieldState.inputText(input.name) }
            }
            Component.onCompleted: text = input.fieldState.inputText(input.name)
        }
    }

    Column {
        id: column
        visible: !root.textFallback
        width: parent.width

        Label {
            objectName: "filterRangeLabel"
            width: parent.width
            text: root.field && root.field.label !== undefined ? String(root.field.label) : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "#1F1F1F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        Item { width: 1; height: 10 }

        RangeSlider {
            id: slider
            objectName: "filterRangeSlider"
            Accessible.name: root.field && root.field.label !== undefined ? String(root.field.label) : ""
            width: parent.width
            // The keyboard stops at its two handles: each is read as a slider, by its bound.
            Binding { target: slider.first.handle; property: "Accessible.role"; value: Accessible.Slider }
            Binding { target: slider.first.handle; property: "Accessible.name"; value: slider.Accessible.name + "، حداقل" }
            Binding { target: slider.second.handle; property: "Accessible.role"; value: Accessible.Slider }
            Binding { target: slider.second.handle; property: "Accessible.name"; value: slider.Accessible.name + "، حداکثر" }
            Material.accent: AppTheme.adsAccent
            from: rangeState.minSlider
            to: rangeState.maxSlider
            stepSize: rangeState.divisions > 0 ? (rangeState.maxSlider - rangeState.minSlider) / rangeState.divisions : 0
            snapMode: rangeState.divisions > 0 ? RangeSlider.SnapAlways : RangeSlider.NoSnap
            Component.onCompleted: setValues(rangeState.currentMin, rangeState.currentMax)
            first.onMoved: rangeState.sliderMoved(first.value, second.value)
            second.onMoved: rangeState.sliderMoved(first.value, second.value)
        }

        Item { width: 1; height: 10 }

        Item {
            width: parent.width
            height: inputs.implicitHeight
            Loader {
                id: inputs
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 340)
                active: !root.textFallback
                sourceComponent: root.mode === "year" ? yearInputs : pairInputs
            }
        }

        Item { width: 1; height: 6 }

        Label {
            font.weight: Font.Normal
            objectName: "filterRangeHint"
            width: parent.width
            text: rangeState.hintText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            color: "#79747E"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    // Number and amount: lower (right) and upper (left).
    Component {
        id: pairInputs
        Row {
            spacing: 10
            readonly property real half: (width - spacing) / 2
            RangeInput {
                width: parent.half
                fieldState: rangeState
                name: "min"
                caption: root.mode === "price" ? "حداقل (تومان)" : "حداقل"
                bound: "حداقل"
                amount: root.mode === "price"
            }
            RangeInput {
                width: parent.half
                fieldState: rangeState
                name: "max"
                caption: root.mode === "price" ? "حداکثر (تومان)" : "حداکثر"
                bound: "حداکثر"
                amount: root.mode === "price"
            }
        }
    }

    // Years: a row per bound, each with the Gregorian (right) and the Jalali year (left).
    Component {
        id: yearInputs
        Column {
            spacing: 8
            Repeater {
                model: [{ side: "min", caption: "حداقل" }, { side: "max", caption: "حداکثر" }]
                delegate: Column {
                    required property var modelData
                    width: parent.width
                    spacing: 6
                    Label {
                        width: parent.width
                        text: modelData.caption
                        horizontalAlignment: Text.AlignLeft
                        color: "#1F1F1F"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                    Row {
                        width: parent.width
                        spacing: 6
                        RangeInput {
                            width: (parent.width - parent.spacing) / 2
                            fieldState: rangeState
                            name: modelData.side + "Gregorian"
                            caption: "میلادی"
                            bound: modelData.caption
                            calendar: "سال میلادی"
                        }
                        RangeInput {
                            width: (parent.width - parent.spacing) / 2
                            fieldState: rangeState
                            name: modelData.side + "Jalali"
                            caption: "شمسی"
                            bound: modelData.caption
                            calendar: "سال شمسی"
                        }
                    }
                }
            }
        }
    }
}
