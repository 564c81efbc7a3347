import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The city sheet's content: walk the flat location tree or search all of it (once the typing
// has paused), and pick a place or the whole country. It sends nothing: a choice asks the
// host to close the sheet and is reported at once.
Rectangle {
    id: sheet
    objectName: "locationFlatMenu"
    // Laid out right to left by hand, whatever mirroring the host uses.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    property var items: []
    property var rootId: 0
    signal select(var id, string name)
    signal allIran()
    signal closeRequested()

    readonly property alias navigation: menuState

    color: "#F7F7F7"
    radius: 16

    LocationFlatMenuState {
        id: menuState
        items: sheet.items
        rootId: sheet.rootId === null || sheet.rootId === undefined ? 0 : sheet.rootId
        onChanged: Qt.callLater(crumbBar.scrollToEnd)
    }

    // The sheet opens with the keyboard in the search field.
    function takeKeyboard() {
        searchField.forceActiveFocus()
    }

    function tapPlace(id, name) {
        const outcome = menuState.tapPlace(id)
        if (outcome === "jump") {
            searchField.text = ""
        } else if (outcome === "select") {
            closeRequested()
            select(id, name)
        }
    }

    function tapAllIran() {
        closeRequested()
        allIran()
    }

    Column {
        anchors.fill: parent
        anchors.bottomMargin: 8
        spacing: 0

        // Handle.
        Item {
            width: parent.width
            height: 17
            Rectangle { anchors.centerIn: parent; width: 48; height: 5; radius: 2.5; color: "#26000000" }
        }

        // Header: the fixed title, and the close button at the end, as in the category sheet.
        Item {
            width: parent.width
            height: 48
            ToolButton {
                id: closeButton
                objectName: "locationFlatMenuClose"
                Accessible.name: "بستن"
                anchors.left: parent.left
                anchors.leftMargin: 4
                width: 48; height: 48
                contentItem: MaterialIcon { name: "close"; size: 24; color: "#424242" }
                onClicked: sheet.closeRequested()
            }
            Label {
                objectName: "locationFlatMenuTitle"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "انتخاب شهر"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.ExtraBold
                color: "#212121"
            }
        }

        // Search box.
        Rectangle {
            x: 12
            width: parent.width - 24
            height: 42
            radius: 10
            color: "#FFFFFF"
            border.color: "#E0E0E0"
            MaterialIcon {
                id: searchIcon
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"; size: 20; color: "#9E9E9E"
            }
            TextInput {
                id: searchField
                objectName: "locationFlatMenuSearch"
                // A field on the bus as the standard ones are: named, its example as description.
                Accessible.role: Accessible.EditableText
                Accessible.editable: true
                Accessible.searchEdit: true
                Accessible.focusable: true
                Accessible.name: "جستجوی شهر"
                Accessible.description: "جستجوی شهر / استان ..."
                anchors.right: searchIcon.left
                anchors.rightMargin: 8
                anchors.left: clearIcon.visible ? clearIcon.right : parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: TextInput.AlignRight
                clip: true
                activeFocusOnTab: true
                onTextChanged: menuState.onSearchChanged(text)
                Label {
                    anchors.fill: parent
                    visible: searchField.text.length === 0
                    text: "جستجوی شهر / استان ..."
                    horizontalAlignment: Text.AlignRight
                    color: "#9E9E9E"
                    font: searchField.font
                }
            }
            MaterialIcon {
                id: clearIcon
                objectName: "locationFlatMenuClear"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                visible: menuState.searchText.length > 0
                name: "close"; size: 18; color: "#9E9E9E"
                // The mark goes with the text: the keyboard goes back to the field.
                TapArea {
                    anchors.margins: -8
                    radius: 17
                    ringOffset: -4
                    text: "پاک کردن جستجو"
                    onActivated: {
                        searchField.text = ""
                        searchField.forceActiveFocus()
                    }
                }
            }
        }

        Item { width: parent.width; height: 6 }

        LocationFlatMenuCrumbBar {
            id: crumbBar
            width: parent.width
            visible: !menuState.searching
            height: visible ? 44 : 0
            crumbs: menuState.crumbs
            onCrumbTapped: index => menuState.tapCrumb(index)
        }

        ListView {
            id: rows
            objectName: "locationFlatMenuList"
            width: parent.width
            height: parent.height - y
            clip: true
            activeFocusOnTab: count > 0
            model: menuState.rows
            delegate: LocationFlatMenuRow {
                width: rows.width
                onTapped: row => {
                    if (row.kind === "back")
                        menuState.goBack()
                    else if (row.kind === "allIran")
                        sheet.tapAllIran()
                    else
                        sheet.tapPlace(row.id, row.name)
                }
            }
        }
    }
}
