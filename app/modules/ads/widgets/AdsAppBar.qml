import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The ads page's own top bar, right to left: a frosted strip holding the search field
// look-alike (the text is typed in the search dialog), the chosen city's chip and the menu
// chip. It keeps no state: the page passes the values and acts on the signals
// (onSearchTap, onLocationTap, onMenuTap, onClearSearch).
Item {
    id: bar
    objectName: "adsAppBar"

    property string locationName
    property bool isLocationLoading: false
    property string searchQuery
    // What scrolls beneath the bar, for the frosted look (the tint alone without it).
    property Item backdrop: null
    // The top and side safe-area insets (none on the desktop).
    property real topInset: 0
    property real sideInset: 0

    signal searchTap()
    signal locationTap()
    signal menuTap()
    signal clearSearch()

    readonly property color accent: "#1976D2"
    readonly property color grey: "#8A8F98"

    implicitWidth: 360
    implicitHeight: 118

    FrostedBackground {
        anchors.fill: parent
        backdrop: bar.backdrop
        // Without a backdrop only the page's colour lies beneath the bar.
        beneath: bar.backdrop ? "transparent" : AppTheme.background
    }
    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: bar.topInset
        anchors.leftMargin: 12 + bar.sideInset
        anchors.rightMargin: 12 + bar.sideInset
        spacing: 8

        SunkenSearchInput {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            query: bar.searchQuery
            accent: bar.accent
            grey: bar.grey
            onTapped: bar.searchTap()
            onCleared: bar.clearSearch()
        }
        CityGlassChip {
            Layout.preferredHeight: 50
            Layout.maximumWidth: Math.max(96, bar.width * 0.34)
            name: bar.locationName
            loading: bar.isLocationLoading
            accent: bar.accent
            onTapped: bar.locationTap()
        }
        IconGlassChip {
            Layout.preferredWidth: 50
            Layout.preferredHeight: 50
            onTapped: bar.menuTap()
        }
    }

    // ---- File-private views --------------------------------------------------------------

    // The search field: tapping it opens the search dialog; its clear button clears the
    // search at once.
    component SunkenSearchInput: Rectangle {
        id: field
        objectName: "adsSearchInput"
        property string query
        property color accent
        property color grey
        signal tapped()
        signal cleared()
        readonly property string trimmed: query.trim()
        readonly property bool active: trimmed !== ""
        readonly property color tone: active ? accent : grey

        radius: 14
        color: Qt.rgba(0, 0, 0, 0.045)
        border.width: 1
        // A search in force: the accent border. The keyboard's ring stands apart from it.
        border.color: active ? accent : Qt.rgba(0, 0, 0, 0.12)
        // A faint inner shadow along the top edge gives the sunken look.
        Rectangle {
            anchors.top: parent.top
            anchors.topMargin: 1
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * parent.radius
            height: 1
            color: Qt.rgba(0, 0, 0, 0.06)
        }

        TapArea {
            id: searchKey
            objectName: "adsSearchKey"
            radius: field.radius
            ringOffset: 4
            text: field.active ? "جستجو: " + field.trimmed : "جستجو در آگهی‌ها"
            onActivated: field.tapped()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 10
            spacing: 8

            MaterialIcon { name: "search"; size: 22; color: field.tone }
            Label {
                objectName: "adsSearchText"
                Layout.fillWidth: true
                text: field.active ? field.trimmed : "جستجو در آگهی‌ها."
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                color: field.active ? "#1A1C1E" : field.grey
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: field.active
            }
            Rectangle {
                objectName: "adsClearSearchButton"
                visible: field.active
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                radius: 12
                color: Qt.rgba(0.098, 0.463, 0.824, 0.12)
                MaterialIcon { anchors.centerIn: parent; name: "close"; size: 16; color: field.tone }
                TapArea {
                    objectName: "adsClearSearchKey"
                    anchors.margins: -6
                    radius: 18
                    ringOffset: -4
                    text: "پاک کردن جستجو"
                    // The mark goes with the search: the field keeps the keyboard.
                    onActivated: {
                        if (activeFocus)
                            searchKey.forceActiveFocus(Qt.TabFocusReason)
                        field.cleared()
                    }
                }
            }
            // Points the way the line reads.
            DirectionGlyph { arrow: true; size: 20; color: field.tone }
        }
    }

    // The chosen city; a spinner and no tap action while the city list is being prepared.
    component CityGlassChip: Rectangle {
        id: chip
        objectName: "adsCityChip"
        property string name
        property bool loading: false
        property color accent
        signal tapped()

        implicitWidth: cityRow.implicitWidth + 24
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.55)
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.10)

        RowLayout {
            id: cityRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 6
            Item {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                MaterialIcon {
                    objectName: "adsCityPin"
                    anchors.centerIn: parent
                    visible: !chip.loading
                    name: "location_on"
                    size: 20
                    color: AppTheme.adsAccent
                }
                BusyIndicator {
                    objectName: "adsCityBusy"
                    anchors.centerIn: parent
                    visible: chip.loading
                    running: visible
                    width: 22
                    height: 22
                    padding: 0
                    Material.accent: chip.accent
                }
            }
            Label {
                objectName: "adsCityName"
                Layout.fillWidth: true
                text: chip.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "#1A1C1E"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
        }

        TapArea {
            objectName: "adsCityKey"
            radius: chip.radius
            text: "شهر: " + chip.name
            // While the list is prepared it keeps the keyboard (the city sheet gives it back
            // here) and takes no press.
            onActivated: if (!chip.loading) chip.tapped()
        }
    }

    // The menu chip: opens the category sheet.
    component IconGlassChip: Rectangle {
        id: menuChip
        objectName: "adsMenuChip"
        signal tapped()
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.55)
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.10)
        MaterialIcon { anchors.centerIn: parent; name: "menu"; size: 24; color: "#1A1C1E" }
        TapArea {
            objectName: "adsMenuKey"
            radius: menuChip.radius
            text: "دسته‌بندی‌ها"
            onActivated: menuChip.tapped()
        }
    }
}
