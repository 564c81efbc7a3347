import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// A filter whose value is one or several of its options: a search box that narrows the rows
// once the typing has paused, then one row per option with a radio button or a check box.
// Without options it is a one-line text input. Laid out right to left: "left" below is the
// start, which the mirrored layout puts on the right.
Item {
    id: root
    objectName: "filterSelectionField"

    property var field
    property string initialValue
    signal changed(string value, string label)

    readonly property alias fieldState: optionsState

    implicitWidth: 320
    implicitHeight: optionsState.hasOptions ? optionsColumn.implicitHeight : plainInput.implicitHeight

    FilterOptionsFieldState {
        id: optionsState
        badge: false
        onReported: (value, label) => root.changed(value, label)
    }

    Component.onCompleted: optionsState.start(root.field, root.initialValue)

    // The sheet opens with the keyboard in the field's search (or its text, without options).
    function focusFirstInput() {
        if (optionsState.hasOptions)
            searchInput.forceActiveFocus()
        else
            plainInput.forceActiveFocus()
    }

    TextField {
        id: plainInput
        objectName: "filterSelectionText"
        Accessible.name: root.field && root.field.label !== undefined ? String(root.field.label) : "مقدار"
        Accessible.description: AppText.persianDigits(placeholderText)
        visible: !optionsState.hasOptions
        width: parent.width
        Material.accent: AppTheme.adsAccent
        text: root.initialValue
        placeholderText: "مقدار را وارد کنید"
        horizontalAlignment: TextInput.AlignLeft
        verticalAlignment: TextInput.AlignVCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        leftPadding: 12
        rightPadding: 12
        topPadding: 10
        bottomPadding: 10
        implicitHeight: 48
        background: Rectangle {
            radius: 10
            color: "#FFFFFF"
            border.width: plainInput.activeFocus ? 2 : 1
            border.color: plainInput.activeFocus ? AppTheme.adsAccent : "#E0E0E0"
        }
        onTextEdited: optionsState.editText(text)
    }

    Column {
        id: optionsColumn
        visible: optionsState.hasOptions
        width: parent.width

        Item { width: parent.width; height: 10 }

        Rectangle {
            id: searchBox
            x: 12
            width: parent.width - 24
            height: 42
            radius: 10
            color: "#FFFFFF"
            border.width: 1
            border.color: "#E0E0E0"

            MaterialIcon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: "#9E9E9E"
            }
            TextField {
                id: searchInput
                objectName: "filterSelectionSearch"
                Accessible.name: "جستجوی گزینه‌ها"
                Accessible.description: AppText.persianDigits(placeholderText)
                anchors.left: searchIcon.right
                anchors.leftMargin: 6
                anchors.right: clearSearch.visible ? clearSearch.left : parent.right
                anchors.rightMargin: clearSearch.visible ? 2 : 10
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                placeholderText: "جستجو…"
                horizontalAlignment: TextInput.AlignLeft
                verticalAlignment: TextInput.AlignVCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                Material.accent: AppTheme.adsAccent
                background: Item {}
                onTextChanged: optionsState.onSearchChanged(text)
                onCursorPositionChanged: optionsState.onSearchChanged(text)
            }
            ToolButton {
                id: clearSearch
                objectName: "filterSelectionSearchClear"
                Accessible.name: "پاک کردن جستجو"
                visible: optionsState.searchText !== ""
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                padding: 0
                contentItem: MaterialIcon { name: "close"; size: 18; color: "#757575" }
                // The button goes with the text: the keyboard goes back to the field.
                onClicked: {
                    searchInput.text = ""
                    searchInput.forceActiveFocus()
                }
            }
        }

        Item { width: parent.width; height: 12 }

        Repeater {
            model: optionsState.rows
            delegate: Item {
                id: row
                required property var modelData
                readonly property bool selected: optionsState.currentValue, optionsState.isSelected(modelData.key)
                objectName: "filterSelectionRow_" + modelData.key
                width: optionsColumn.width
                height: 52

                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: indicator.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "#212121"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }

                // The row is the option's one keyboard stop; its mark below only shows the choice.
                TapArea {
                    radius: 0
                    ringOffset: -2
                    text: row.modelData.name
                    readOnOff: true
                    readOn: row.selected
                    onActivated: optionsState.tapOption(row.modelData.key)
                }

                Item {
                    id: indicator
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 48
                    height: 48
                    RadioButton {
                        objectName: "filterSelectionRadio_" + row.modelData.key
                        anchors.centerIn: parent
                        visible: optionsState.single
                        checkable: false
                        checked: row.selected
                        focusPolicy: Qt.NoFocus
                        // The row reads the choice.
                        Accessible.ignored: true
                        Material.accent: AppTheme.adsAccent
                        onClicked: optionsState.tapOption(row.modelData.key)
                    }
                    CheckBox {
                        objectName: "filterSelectionCheck_" + row.modelData.key
                        anchors.centerIn: parent
                        visible: !optionsState.single
                        checkable: false
                        checked: row.selected
                        focusPolicy: Qt.NoFocus
                        // The row reads the choice.
                        Accessible.ignored: true
                        Material.accent: AppTheme.adsAccent
                        onClicked: optionsState.setOptionChecked(row.modelData.key, !row.selected)
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: "#EEEEEE"
                }
            }
        }
    }
}
