import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// A filter of places: walk the depth-3 location tree (or search all of it once the typing has
// paused) and tick places, the place whose level is open, or the whole country. The places
// come from the ads page's controller, read once when the field is made; it sends nothing.
// Laid out right to left: "left" below is the start, which the mirrored layout puts right.
Item {
    id: root
    objectName: "filterLocationField"

    property var field
    property string initialValue
    signal changed(string value, string label)

    // The ads page's controller with the depth-3 tree; when not given, the one of the sheet
    // the field is shown in.
    property var controller: null
    readonly property alias fieldState: locationState

    implicitWidth: 360
    implicitHeight: 520

    FilterLocationFieldState {
        id: locationState
        onReported: (value, label) => root.changed(value, label)
        onTrailMoved: Qt.callLater(crumbBar.scrollToEnd)
    }

    function findController() {
        if (controller)
            return controller
        for (let item = parent; item; item = item.parent) {
            if (item.controller !== undefined && item.controller !== null)
                return item.controller
        }
        return null
    }

    Component.onCompleted: {
        const source = findController()
        locationState.start(root.field, source ? source.locationsFlat : [],
                            source ? source.locationsFlatRootId : null,
                            source ? source.locationsFlatRootName : null, root.initialValue)
    }

    // The sheet opens with the keyboard in the search.
    function focusFirstInput() {
        searchInput.forceActiveFocus()
    }

    function tapRow(row) {
        if (row.kind === "back") {
            locationState.goBack()
        } else if (row.kind === "allIran") {
            locationState.toggleAllIran()
        } else if (row.kind === "selectAll") {
            locationState.toggleSelectAllInCurrent()
        } else if (locationState.tapPlace(row.id) === "jump") {
            searchInput.text = ""
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#FFFFFF"
    }

    Column {
        id: header
        width: parent.width

        // The sheet's drag handle stands above the sheet's header, not here.
        Item { width: parent.width; height: 4 }

        Rectangle {
            id: searchBox
            width: parent.width
            height: 44
            radius: 12
            color: "#F2F2F2"

            MaterialIcon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: "#9E9E9E"
            }
            TextField {
                id: searchInput
                objectName: "filterLocationSearch"
                Accessible.name: "جستجوی شهر یا محله"
                Accessible.description: AppText.persianDigits(placeholderText)
                anchors.left: searchIcon.right
                anchors.leftMargin: 8
                anchors.right: clearSearch.visible ? clearSearch.left : parent.right
                anchors.rightMargin: clearSearch.visible ? 0 : 12
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                placeholderText: "جستجوی شهر / محله ..."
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
                onTextChanged: locationState.onSearchChanged(text)
            }
            ToolButton {
                id: clearSearch
                objectName: "filterLocationSearchClear"
                Accessible.name: "پاک کردن جستجو"
                visible: locationState.searchText !== ""
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                padding: 0
                contentItem: MaterialIcon { name: "close"; size: 18; color: "#9E9E9E" }
                // The button goes with the text: the keyboard goes back to the field.
                onClicked: {
                    searchInput.text = ""
                    searchInput.forceActiveFocus()
                }
            }
        }

        Item { width: 1; height: 6 }

        // The trail of levels: the first crumb at the right, the current level last.
        Rectangle {
            id: crumbRow
            objectName: "filterLocationCrumbs"
            visible: !locationState.searching
            width: parent.width
            height: visible ? 40 : 0
            color: "#FFFFFF"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#14000000" }

            ListView {
                id: crumbBar
                anchors.fill: parent
                anchors.bottomMargin: 1
                orientation: ListView.Horizontal
                // Mirrored by the layout: the crumbs stand from the right.
                layoutDirection: Qt.LeftToRight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // The crumbs are Tab stops of their own; the list's arrows would hand the
                // keyboard to a crumb's box, which shows no mark.
                keyNavigationEnabled: false
                model: locationState.crumbs
                function scrollToEnd() {
                    if (count > 0)
                        positionViewAtEnd()
                }
                delegate: Row {
                    id: crumb
                    required property var modelData
                    required property int index
                    height: crumbBar.height
                    spacing: 2
                    Label {
                        objectName: "filterLocationCrumb_" + crumb.index
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 4
                        rightPadding: 4
                        text: crumb.modelData.title
                        textFormat: Text.PlainText
                        color: crumb.modelData.isLast ? "#1F1F1F" : "#2E5AAC"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.weight: crumb.modelData.isLast ? Font.Bold : Font.DemiBold
                        // The current level is no control (nor a Tab stop).
                        TapArea {
                            visible: !crumb.modelData.isLast
                            radius: 4
                            ringOffset: -1
                            text: crumb.modelData.title
                            onActivated: locationState.tapCrumb(crumb.modelData.id)
                        }
                    }
                    DirectionGlyph {
                        visible: !crumb.modelData.isLast
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        color: "#4D000000"
                    }
                }
            }
        }
    }

    ListView {
        id: rowList
        objectName: "filterLocationRows"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // One Tab stop; the arrows move between the rows, Enter or Space taps one.
        activeFocusOnTab: count > 0
        model: locationState.rows
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: Item {
            id: row
            required property var modelData
            readonly property string kind: modelData.kind
            readonly property bool toggles: kind === "allIran" || kind === "selectAll"
                                            || (kind === "place" && !modelData.navigable)
            readonly property bool checked: {
                locationState.selectedIds
                if (kind === "selectAll")
                    return locationState.allLeavesSelected
                if (!toggles)
                    return false
                return locationState.isMulti ? locationState.isSelected(modelData.id)
                                             : locationState.isFirstSelected(modelData.id)
            }
            objectName: "filterLocationRow_" + (kind === "place" ? modelData.id : kind)
            width: rowList.width
            height: kind === "allIran" ? 56 : 52

            TapArea {
                view: rowList
                radius: 0
                ringOffset: -2
                text: rowLabel.text
                readOnOff: row.toggles
                readOn: row.checked
                onActivated: root.tapRow(row.modelData)
            }

            DirectionGlyph {
                id: leading
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                direction: "back"
                otherwise: row.kind === "back" ? ""
                    : row.kind === "allIran" ? "public"
                    : row.kind === "selectAll" ? "checklist" : "place"
                size: 22
                color: row.kind === "back" ? "#616161" : "#1976D2"
            }

            Label {
                id: rowLabel
                anchors.left: leading.right
                anchors.leftMargin: 12
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.kind === "back" ? "برگشت"
                    : row.kind === "selectAll" ? locationState.selectAllTitle : row.modelData.name
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#212121"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: row.kind === "allIran" ? Font.ExtraBold : Font.Normal
            }

            Item {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: row.kind === "back" ? 0 : 48
                height: 48
                DirectionGlyph {
                    anchors.centerIn: parent
                    visible: row.kind === "place" && row.modelData.navigable
                    size: 22
                    color: "#9E9E9E"
                }
                CheckBox {
                    objectName: "filterLocationCheck_" + (row.kind === "place" ? row.modelData.id : row.kind)
                    anchors.centerIn: parent
                    visible: row.toggles && (locationState.isMulti || row.kind === "selectAll")
                    checkable: false
                    checked: row.checked
                    focusPolicy: Qt.NoFocus
                    // The row reads the choice.
                    Accessible.ignored: true
                    Material.accent: AppTheme.adsAccent
                    onClicked: root.tapRow(row.modelData)
                }
                RadioButton {
                    objectName: "filterLocationRadio_" + (row.kind === "place" ? row.modelData.id : row.kind)
                    anchors.centerIn: parent
                    visible: row.toggles && !locationState.isMulti && row.kind !== "selectAll"
                    checkable: false
                    checked: row.checked
                    focusPolicy: Qt.NoFocus
                    // The row reads the choice.
                    Accessible.ignored: true
                    Material.accent: AppTheme.adsAccent
                    // A radio button that is on stays on; only its row clears the choice.
                    onClicked: if (!row.checked) root.tapRow(row.modelData)
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#1A9E9E9E"
            }
        }
    }
}
