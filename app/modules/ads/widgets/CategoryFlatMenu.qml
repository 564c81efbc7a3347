import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The category sheet's content: walk the whole flat category tree level by level, or search
// all of it on every keystroke, and pick the category the list is to show. It sends nothing:
// a choice asks the host to close the sheet and is reported after the next frame.
Rectangle {
    id: sheet
    objectName: "categoryFlatMenu"
    // Laid out right to left by hand, whatever mirroring the host uses.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    property var items: []
    property var rootId: 0
    property string rootTitle: ""
    signal select(var node)
    signal showAll()
    signal closeRequested()

    color: "#FFFFFF"
    radius: 16

    readonly property alias navigation: menuState

    CategoryFlatMenuState {
        id: menuState
        items: sheet.items
        rootId: sheet.rootId === null || sheet.rootId === undefined ? 0 : sheet.rootId
        rootTitle: sheet.rootTitle
        onChanged: Qt.callLater(crumbBar.scrollToEnd)
    }

    // The sheet opens with the keyboard in the search field.
    function takeKeyboard() {
        searchField.forceActiveFocus()
    }

    function finish(report) {
        closeRequested()
        Qt.callLater(report)
    }

    function tapItem(id) {
        const outcome = menuState.tapItem(id)
        if (outcome === "jump") {
            searchField.text = ""
            searchField.focus = false
        } else if (outcome === "select") {
            const node = menuState.node(id)
            finish(function () { sheet.select(node) })
        }
    }

    function tapShowAll() {
        const node = menuState.showAllTarget()
        if (node === null)
            finish(function () { sheet.showAll() })
        else
            finish(function () { sheet.select(node) })
    }

    Column {
        anchors.fill: parent
        anchors.bottomMargin: 8
        spacing: 0

        Item { width: parent.width; height: 10 }

        // Header: back (or a 48 px gap), title, close.
        Item {
            width: parent.width
            height: 48
            ToolButton {
                id: headerBack
                objectName: "categoryFlatMenuBack"
                Accessible.name: "بازگشت"
                anchors.right: parent.right
                width: 48; height: 48
                visible: menuState.canGoBack
                ToolTip.text: "بازگشت"
                ToolTip.visible: hovered
                contentItem: DirectionGlyph { direction: "back"; arrow: true; size: 24; color: AppTheme.adsAccent }
                onClicked: menuState.goBack()
            }
            Label {
                objectName: "categoryFlatMenuTitle"
                anchors.right: parent.right
                anchors.rightMargin: 48
                anchors.left: closeButton.right
                anchors.verticalCenter: parent.verticalCenter
                text: menuState.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: "#212121"
            }
            ToolButton {
                id: closeButton
                objectName: "categoryFlatMenuClose"
                Accessible.name: "بستن"
                anchors.left: parent.left
                width: 48; height: 48
                ToolTip.text: "بستن"
                ToolTip.visible: hovered
                contentItem: MaterialIcon { name: "close"; size: 24; color: "#424242" }
                onClicked: sheet.closeRequested()
            }
        }

        // Search field, answering on every keystroke.
        Rectangle {
            x: 12
            width: parent.width - 24
            height: 40
            radius: 10
            color: "#F5F5F5"
            MaterialIcon {
                id: searchIcon
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"; size: 20; color: "#757575"
            }
            TextInput {
                id: searchField
                objectName: "categoryFlatMenuSearch"
                // A field on the bus as the standard ones are: named, its example as description.
                Accessible.role: Accessible.EditableText
                Accessible.editable: true
                Accessible.searchEdit: true
                Accessible.focusable: true
                Accessible.name: "جستجوی دسته‌بندی"
                Accessible.description: "جست‌وجوی دسته…"
                anchors.right: searchIcon.left
                anchors.rightMargin: 8
                anchors.left: clearButton.visible ? clearButton.right : parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: TextInput.AlignRight
                clip: true
                activeFocusOnTab: true
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextChanged: menuState.searchText = text
                Label {
                    anchors.fill: parent
                    visible: searchField.text.length === 0
                    text: "جست‌وجوی دسته…"
                    horizontalAlignment: Text.AlignRight
                    color: "#9E9E9E"
                    font: searchField.font
                }
            }
            ToolButton {
                id: clearButton
                objectName: "categoryFlatMenuClear"
                Accessible.name: "پاک کردن جستجو"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 36; height: 36
                visible: searchField.text.trim().length > 0
                ToolTip.text: "پاک کردن"
                ToolTip.visible: hovered
                contentItem: MaterialIcon { name: "clear"; size: 18; color: "#757575" }
                // The button goes with the text: the keyboard goes back to the field.
                onClicked: {
                    searchField.text = ""
                    searchField.forceActiveFocus()
                }
            }
        }

        Item { width: parent.width; height: 6 }

        CategoryFlatMenuCrumbBar {
            id: crumbBar
            width: parent.width
            crumbs: menuState.crumbs
            onCrumbTapped: index => menuState.tapCrumb(index)
        }

        ListView {
            id: rows
            objectName: "categoryFlatMenuList"
            width: parent.width
            height: parent.height - y
            clip: true
            activeFocusOnTab: count > 0
            model: menuState.rows
            delegate: CategoryFlatMenuRow {
                width: rows.width
                onTapped: row => {
                    if (row.kind === "back")
                        menuState.goBack()
                    else if (row.kind === "showAll")
                        sheet.tapShowAll()
                    else
                        sheet.tapItem(row.id)
                }
            }
        }
    }
}
