import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Add
import Velmora.Theme
import Velmora.Widgets

// The content of the wizard's location sheet: one level of the controller's location tree
// (provinces, cities, districts), a whole-country row and the level's places; the search
// runs over every loaded place. It keeps no tree state: every tap is handed to the page.
// Its own state (search text, crumb position) lasts for one level.
Rectangle {
    id: picker
    objectName: "locationStepView"
    color: "#FFFFFF"
    radius: 16

    // Only the top corners are rounded.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 16
        color: parent.color
    }

    property bool isLoading: false
    property var error                 // text, or undefined / null
    property string title
    property var path: []              // FlatBreadcrumb values
    property var items: []             // LocationFlatModel values of the shown level
    property var allItems: []          // every loaded LocationFlatModel
    property bool canGoBack: false
    // Whether the page handles `back` (its back action may be absent).
    property bool backAvailable: true
    property int debounceMs: 220

    signal back()
    signal retry()
    signal tap(var location)
    signal crumbTap(var crumb)

    readonly property string fallbackTitle: "انتخاب موقعیت"
    property string query: ""          // trimmed
    readonly property bool isSearching: query !== ""
    readonly property var crumbs: AddPickerRules.crumbs(path || [], title, fallbackTitle)
    readonly property var filteredLocations: AddPickerRules.filterLocations(items || [], allItems || [], query)
    readonly property string errorText: (error === undefined || error === null) ? "" : String(error)
    readonly property bool itemsEmpty: !items || items.length === 0
    readonly property string screen: errorText !== "" && itemsEmpty ? "error"
                                   : isLoading && itemsEmpty ? "loading"
                                   : filteredLocations.length === 0 ? "empty" : "list"
    readonly property string levelKey: crumbs.length > 0 ? String(crumbs[crumbs.length - 1].id) : ""


    onLevelKeyChanged: {
        debounce.stop()
        searchField.text = ""
        query = ""
        crumbBar.jumpToEnd()
    }

    // The sheet opens with the keyboard in its search field.
    function takeKeyboard() {
        searchField.forceActiveFocus()
    }

    function applySearch() {
        const trimmed = searchField.text.trim()
        if (trimmed !== query) {
            query = trimmed
            crumbBar.jumpToEnd()
        }
    }

    // The whole-country row: back to the root crumb; chooses nothing, the sheet stays.
    function handleAllIranTap() {
        if (crumbs.length > 0)
            picker.crumbTap(crumbs[0])
    }

    Timer {
        id: debounce
        interval: picker.debounceMs
        onTriggered: picker.applySearch()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.bottomMargin: 8
            width: 40; height: 4; radius: 2
            color: "#D0D0D0"
        }

        // Search box.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            height: 46
            radius: 12
            color: "#F5F5F5"
            border.color: "#E0E0E0"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 6
                MaterialIcon { name: "search"; size: 20; color: "#757575" }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Accessible.name: "جستجوی موقعیت"
                    Accessible.description: AppText.persianDigits(placeholderText)
                    Layout.fillWidth: true
                    placeholderText: "جستجوی شهر / محله ..."
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    horizontalAlignment: TextInput.AlignLeft  // mirrored: the start of a right-to-left line
                    EnterKey.type: Qt.EnterKeySearch
                    background: Item {}
                    onTextChanged: debounce.restart()
                }
                MaterialIcon {
                    objectName: "clearSearchButton"
                    visible: picker.query !== ""
                    name: "close"; size: 18; color: "#9E9E9E"
                    // The mark goes with the text: the keyboard goes back to the field.
                    TapArea {
                        anchors.margins: -8
                        radius: 12
                        ringOffset: -6
                        text: "پاک کردن جستجو"
                        onActivated: {
                            searchField.text = ""
                            searchField.forceActiveFocus()
                        }
                    }
                }
            }
        }

        // Crumbs.
        Rectangle {
            objectName: "crumbBar"
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 40 : 0
            visible: !picker.isSearching
            color: "#FAFAFA"
            ListView {
                id: crumbBar
                objectName: "crumbList"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                orientation: ListView.Horizontal
                // Crumbs read from the right; set outright rather than through mirroring.
                LayoutMirroring.enabled: false
                layoutDirection: Qt.RightToLeft
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // The crumbs are Tab stops of their own; the list's arrows would hand the
                // keyboard to a crumb's box, which shows no mark.
                keyNavigationEnabled: false
                model: picker.crumbs
                function jumpToEnd() { Qt.callLater(() => { if (crumbBar.count > 0) crumbBar.positionViewAtEnd() }) }
                onCountChanged: jumpToEnd()
                Component.onCompleted: jumpToEnd()
                delegate: Row {
                    id: crumbRow
                    required property var modelData
                    required property int index
                    readonly property bool isLast: index === picker.crumbs.length - 1
                    height: crumbBar.height
                    spacing: 2
                    LayoutMirroring.enabled: false
                    layoutDirection: Qt.RightToLeft
                    Label {
                        objectName: "crumbChip"
                        anchors.verticalCenter: parent.verticalCenter
                        text: crumbRow.modelData.name
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.bold: crumbRow.isLast
                        color: crumbRow.isLast ? "#212121" : "#1565C0"
                        leftPadding: 4; rightPadding: 4; topPadding: 6; bottomPadding: 6
                        readonly property bool tappable: !crumbRow.isLast
                        function activate() { if (tappable) picker.crumbTap(crumbRow.modelData) }
                        // The current level is no control (nor a Tab stop).
                        TapArea {
                            visible: parent.tappable
                            radius: 4
                            ringOffset: -1
                            text: crumbRow.modelData.name
                            onActivated: parent.activate()
                        }
                    }
                    DirectionGlyph {
                        visible: !crumbRow.isLast
                        anchors.verticalCenter: parent.verticalCenter
                        size: 18
                        color: "#9E9E9E"
                    }
                }
            }
        }

        // Body.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "errorView"
                visible: picker.screen === "error"
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8
                Label {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    text: picker.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Button {
                    objectName: "retryButton"
                    // Its ring: the style's own focus highlight does not show on its fill.
                    FocusRing { anchors.fill: parent.background; controlRadius: 2; visible: parent.visualFocus }
                    Accessible.name: "تلاش مجدد"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    onClicked: picker.retry()
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon { name: "refresh"; size: 18; color: "#1565C0"; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            text: "تلاش مجدد"; color: "#1565C0"
                            font.family: AppTheme.fontFamily; font.pixelSize: 14
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: picker.screen === "loading"
                running: visible
            }

            Label {
                objectName: "emptyText"
                visible: picker.screen === "empty"
                anchors.centerIn: parent
                text: "موردی یافت نشد."
                textFormat: Text.PlainText
                color: "#757575"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            ListView {
                id: list
                objectName: "locationList"
                anchors.fill: parent
                visible: picker.screen === "list"
                clip: true
                // One Tab stop; the arrows move between the rows.
                activeFocusOnTab: count > 0
                model: picker.screen === "list" ? picker.filteredLocations : []
                header: Column {
                    width: list.width
                    ItemDelegate {
                        objectName: "backRow"
                        Accessible.name: AddPickerRules.backLabel(picker.crumbs)
                        width: parent.width
                        height: visible ? 50 : 0
                        visible: picker.canGoBack && picker.backAvailable && !picker.isSearching
                        focusPolicy: Qt.StrongFocus
                        onClicked: picker.back()
                        contentItem: RowLayout {
                            spacing: 12
                            DirectionGlyph { direction: "back"; arrow: true; size: 22; color: "#424242" }
                            Label {
                                objectName: "backLabel"
                                Layout.fillWidth: true
                                text: AddPickerRules.backLabel(picker.crumbs)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#F0F0F0"; visible: picker.canGoBack && picker.backAvailable && !picker.isSearching }
                    ItemDelegate {
                        objectName: "allIranRow"
                        Accessible.name: "همه ایران"
                        width: parent.width
                        height: 60
                        focusPolicy: Qt.StrongFocus
                        onClicked: picker.handleAllIranTap()
                        contentItem: RowLayout {
                            spacing: 12
                            MaterialIcon { name: "public"; size: 24; color: "#1565C0" }
                            Column {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    width: parent.width
                                    text: "همه ایران"
                                    horizontalAlignment: Text.AlignLeft
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 15
                                    font.bold: true
                                }
                                Label {
                                    width: parent.width
                                    text: "نمایش آگهی‌ها در کل کشور"
                                    horizontalAlignment: Text.AlignLeft
                                    color: "#757575"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#F0F0F0" }
                }
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: list.width
                    ItemDelegate {
                        objectName: "locationRow"
                        width: parent.width
                        height: 52
                        property var location: row.modelData
                        onClicked: picker.tap(row.modelData)
                        KeyboardTap {
                            view: list
                            radius: 0
                            ringOffset: -2
                            text: row.modelData.name
                            onActivated: picker.tap(row.modelData)
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            MaterialIcon { name: "location_on"; size: 22; color: AppTheme.adsAccent }
                            Label {
                                objectName: "locationName"
                                Layout.fillWidth: true
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignLeft
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: picker.query.trim() !== "" ? Font.ExtraBold : Font.Bold
                            }
                            DirectionGlyph {
                                objectName: "childrenChevron"
                                visible: row.modelData.hasChildren
                                size: 22
                                color: "#9E9E9E"
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#F0F0F0"; visible: row.index < list.count - 1 }
                }
            }
        }
    }
}
