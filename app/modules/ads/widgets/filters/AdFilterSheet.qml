import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The content of the bottom sheet in which the user sets one category filter: a title, the
// field view its definition's type chooses, and clear and apply buttons. The sheet keeps what
// the field view reported last; only clear and apply reach the controller, so closing the
// sheet any other way drops the edit.
Item {
    id: sheet
    objectName: "adFilterSheet"

    // The offered filter (id, label) and its field definition.
    property var filter
    property var schema
    property AdsController controller
    // The height of the screen the sheet is shown on; the content takes 85 % of it.
    property real screenHeight: 800
    // Cleared by the surrounding sheet once it is closed: late answers then touch nothing.
    property bool shown: true
    readonly property alias editState: sheetState
    readonly property Item fieldView: fieldHolder.view

    signal closeRequested()

    LoggingCategory {
        id: log
        name: "velmora.ads"
        defaultLogLevel: LoggingCategory.Warning
    }

    // The field view per definition type, compared exactly; any other type is typed text.
    readonly property var fieldViews: ({
        "badge": "FilterBadgeField",
        "selection": "FilterSelectionField",
        "range": "FilterRangeField",
        "slider": "FilterSliderField",
        "order": "FilterOrderField",
        "textarea": "FilterTextareaField",
        "category": "FilterCategoryField",
        "location": "FilterLocationField"
    })
    readonly property string schemaType: schema && schema.type !== undefined ? String(schema.type) : ""
    readonly property bool isLocation: schemaType === "location"

    implicitWidth: 400
    implicitHeight: 18 + content.height + 14 + keyboardHeight
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    AdFilterSheetState {
        id: sheetState
        schemaType: sheet.schemaType
        inputType: sheet.schema ? sheet.schema.inputType : null
    }

    Component.onCompleted: {
        // The applied value and label, read once: the sheet edits its own copy.
        const applied = controller && filter ? controller.getActiveFilter(filter.id) : null
        if (applied)
            sheetState.setValue(applied.value, applied.label)
        fieldHolder.build()
    }

    function title() {
        const own = schema && schema.label ? String(schema.label) : ""
        return own !== "" ? own : (filter ? filter.label : "")
    }

    // The field view for the definition, starting from the sheet's value.
    function buildFieldWidget(parentItem) {
        const name = fieldViews.hasOwnProperty(schemaType) ? fieldViews[schemaType] : "FilterTextField"
        const component = Qt.createComponent(Qt.resolvedUrl(name + ".qml"))
        if (component.status !== Component.Ready) {
            console.warn(log, "AdFilterSheet: " + name + ": " + component.errorString())
            return null
        }
        const properties = { field: schema, initialValue: sheetState.value }
        // The location view lists the place tree the page's controller holds.
        if (name === "FilterLocationField")
            properties.controller = controller
        const view = component.createObject(parentItem, properties)
        if (view) {
            view.changed.connect(function (value, label) { sheetState.setValue(value, label) })
            if (view.submitted)
                view.submitted.connect(sheet.applyFilter)
        }
        return view
    }

    // Once the sheet is shown: the field view's first input gets the keyboard, when the view
    // is one that is typed in (it says so with focusFirstInput).
    function takeKeyboard() {
        if (fieldView && typeof fieldView.focusFirstInput === "function")
            fieldView.focusFirstInput()
    }

    function clearFilter() {
        controller.clearCategoryFilter(filter.id, function () {
            if (sheet.shown)
                sheet.closeRequested()
        })
    }

    function applyFilter() {
        // An input being typed in settles its value when it is left.
        sheet.forceActiveFocus()
        if (!sheetState.hasValue)
            return
        const accepted = controller.applyCategoryFilter(sheetState.label, schema ? schema.fieldName : "", filter.id,
                                                        sheetState.value, function () {
            if (sheet.shown)
                sheet.closeRequested()
        })
        // A definition that names no field cannot be used: told as its failure.
        if (!accepted)
            SnackBar.show("خطا در دریافت اطلاعات فیلتر", { duration: 4000 })
    }

    // The drag handle, above the title.
    Rectangle {
        objectName: "adFilterSheetHandle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        width: 45
        height: 4.5
        radius: 10
        color: "#1F000000"
    }

    ColumnLayout {
        id: content
        x: 16
        y: 18
        width: sheet.width - 32
        height: sheet.screenHeight * 0.85
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "adFilterSheetTitle"
                Layout.fillWidth: true
                text: sheet.title()
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: "#1F1F1F"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.ExtraBold
            }
            ToolButton {
                objectName: "adFilterSheetClose"
                Accessible.name: "بستن"
                contentItem: MaterialIcon { name: "close"; size: 22; color: "#424242" }
                onClicked: sheet.closeRequested()
            }
        }

        Item { Layout.preferredHeight: 8 }

        // The location view scrolls its own list; every other view scrolls in here.
        Flickable {
            id: fieldHolder
            objectName: "adFilterSheetFieldArea"
            property Item view: null
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            interactive: !sheet.isLocation && contentHeight > height
            contentWidth: width
            contentHeight: sheet.isLocation ? height : (view ? view.implicitHeight + 4 : 0)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; visible: !sheet.isLocation }

            function build() {
                view = sheet.buildFieldWidget(fieldHolder.contentItem)
                if (!view)
                    return
                view.width = Qt.binding(function () { return fieldHolder.width })
                if (sheet.isLocation)
                    view.height = Qt.binding(function () { return fieldHolder.height })
                else
                    view.y = 2
            }
        }

        Item { Layout.preferredHeight: 14 }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Button {
                id: clearButton
                objectName: "adFilterSheetClear"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 48
                flat: true
                text: "پاک کردن"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                contentItem: Text {
                    text: clearButton.text
                    font: clearButton.font
                    color: AppTheme.adsAccent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: clearButton.down ? "#14D32F2F" : "transparent"
                    border.width: 1
                    border.color: AppTheme.adsAccent
                    FocusRing { controlRadius: 10; visible: clearButton.visualFocus }
                }
                onClicked: sheet.clearFilter()
            }

            Button {
                id: applyButton
                objectName: "adFilterSheetApply"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 48
                enabled: sheetState.hasValue
                text: sheetState.applyButtonLabel
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.ExtraBold
                contentItem: Text {
                    text: applyButton.text
                    font: applyButton.font
                    color: applyButton.enabled ? "#FFFFFF" : "#9E9E9E"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 10
                    color: !applyButton.enabled ? "#E6E7EA"
                                                : (applyButton.down ? "#B71C1C" : AppTheme.adsAccent)
                    FocusRing { controlRadius: 10; visible: applyButton.visualFocus }
                }
                onClicked: sheet.applyFilter()
            }
        }
    }
}
