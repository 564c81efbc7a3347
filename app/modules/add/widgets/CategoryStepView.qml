import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Add
import Velmora.Theme
import Velmora.Widgets

// The content of the wizard's category sheet: one level of the controller's category tree,
// searchable, with crumbs and a back row. It keeps no tree state: every tap is handed to the
// page, which calls the controller. Its own state (search text, crumb position) lasts for
// one level: when the shown level changes, the search starts empty again.
Rectangle {
    id: picker
    objectName: "categoryStepView"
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
    property var items: []             // CategoryFlatModel values of the shown level
    property bool canGoBack: false
    // Whether the page handles `back` (its back action may be absent).
    property bool backAvailable: true
    // Search settles this long after the last keystroke.
    property int debounceMs: 220

    signal back()
    signal retry()
    signal tap(var category)
    signal crumbTap(var crumb)
    // The header's close button: the page closes the sheet.
    signal closeRequested()

    readonly property string fallbackTitle: "انتخاب دسته‌بندی"
    readonly property string shownTitle: title !== "" ? title : fallbackTitle
    property string query: ""
    readonly property bool isSearching: query.trim() !== ""
    readonly property var crumbs: AddPickerRules.crumbs(path || [], title, fallbackTitle)
    readonly property var filteredCategories: AddPickerRules.filterCategories(items || [], query)
    readonly property bool showBack: canGoBack && backAvailable
    readonly property string errorText: (error === undefined || error === null) ? "" : String(error)
    readonly property bool itemsEmpty: !items || items.length === 0
    // The body shown, first match wins.
    readonly property string screen: errorText.trim() !== "" && itemsEmpty ? "error"
                                   : isLoading && itemsEmpty ? "loading"
                                   : filteredCategories.length === 0 ? "empty" : "list"
    // The identity of the shown level; a new level starts a fresh search.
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
        if (searchField.text !== query) {
            query = searchField.text
            crumbBar.jumpToEnd()
        }
    }

    Timer {
        id: debounce
        interval: picker.debounceMs
        onTriggered: picker.applySearch()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Drag handle.
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.bottomMargin: 6
            width: 40; height: 4; radius: 2
            color: "#D0D0D0"
        }

        // Header: back (or a blank of its width), title, close.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            spacing: 0
            Item {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                ToolButton {
                    objectName: "headerBackButton"
                    Accessible.name: "بازگشت"
                    anchors.fill: parent
                    visible: picker.showBack
                    onClicked: picker.back()
                    ToolTip.visible: hovered
                    ToolTip.text: "بازگشت"
                    contentItem: DirectionGlyph { direction: "back"; arrow: true; color: AppTheme.adsAccent; size: 22 }
                }
            }
            Label {
                objectName: "pickerTitle"
                Layout.fillWidth: true
                text: picker.shownTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
            }
            ToolButton {
                objectName: "closeButton"
                Accessible.name: "بستن"
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                onClicked: picker.closeRequested()
                ToolTip.visible: hovered
                ToolTip.text: "بستن"
                contentItem: MaterialIcon { name: "close"; size: 22; color: "#424242" }
            }
        }

        // Search bar.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            height: 46
            radius: 12
            color: "#F5F5F5"
            border.color: searchField.activeFocus ? AppTheme.adsAccent : "#E0E0E0"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                spacing: 6
                MaterialIcon { name: "search"; size: 20; color: "#757575" }
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Accessible.name: "جستجوی دسته‌بندی"
                    Accessible.description: AppText.persianDigits(placeholderText)
                    Layout.fillWidth: true
                    placeholderText: "جست‌وجوی دسته…"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    horizontalAlignment: TextInput.AlignLeft  // mirrored: the start of a right-to-left line
                    inputMethodHints: Qt.ImhNoPredictiveText
                    EnterKey.type: Qt.EnterKeySearch
                    background: Item {}
                    onTextChanged: debounce.restart()
                }
                ToolButton {
                    objectName: "clearSearchButton"
                    Accessible.name: "پاک کردن جستجو"
                    visible: searchField.text.trim() !== ""
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    // The button goes with the text: the keyboard goes back to the field.
                    onClicked: {
                        searchField.text = ""
                        searchField.forceActiveFocus()
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: "پاک کردن"
                    contentItem: MaterialIcon { name: "close"; size: 18; color: "#757575" }
                }
            }
        }

        // Crumbs, right to left, scrolled to the shown level.
        Rectangle {
            id: crumbStrip
            objectName: "crumbBar"
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 40 : 0
            visible: !picker.isSearching && picker.crumbs.length > 0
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
                        width: Math.min(implicitWidth, 180)
                        text: crumbRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.bold: crumbRow.isLast
                        color: crumbRow.isLast ? "#000000" : "#1565C0"
                        opacity: crumbRow.isLast ? 0.6 : 1.0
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
                        color: "#BDBDBD"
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
                spacing: 12
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "error_outline"; size: 44; color: AppTheme.adsAccent
                }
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
                    highlighted: true
                    Material.background: AppTheme.adsAccent
                    onClicked: picker.retry()
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon { name: "refresh"; size: 18; color: "#FFFFFF"; anchors.verticalCenter: parent.verticalCenter }
                        Label {
                            text: "تلاش مجدد"; color: "#FFFFFF"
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
                width: parent.width - 48
                text: picker.isSearching ? "هیچ دسته‌ای با این جست‌وجو پیدا نشد."
                                         : "دسته‌ای برای نمایش در این سطح وجود ندارد."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "#757575"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            ListView {
                id: list
                objectName: "categoryList"
                anchors.fill: parent
                visible: picker.screen === "list"
                clip: true
                // One Tab stop; the arrows move between the rows.
                activeFocusOnTab: count > 0
                model: picker.screen === "list" ? picker.filteredCategories : []
                header: Column {
                    width: list.width
                    visible: picker.showBack
                    height: visible ? implicitHeight : 0
                    ItemDelegate {
                        objectName: "backRow"
                        Accessible.name: AddPickerRules.backLabel(picker.crumbs)
                        width: parent.width
                        height: 52
                        focusPolicy: Qt.StrongFocus
                        onClicked: picker.back()
                        contentItem: RowLayout {
                            spacing: 12
                            DirectionGlyph { direction: "back"; arrow: true; size: 22; color: AppTheme.adsAccent }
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
                    Rectangle { width: parent.width; height: 1; color: "#EEEEEE" }
                }
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: list.width
                    readonly property var icon: AddPickerRules.iconChoice(modelData.icon)
                    readonly property var badge: AddPickerRules.badgeStyle(modelData.badge || "")
                    ItemDelegate {
                        objectName: "categoryRow"
                        width: parent.width
                        height: 56
                        property var category: row.modelData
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
                            Item {
                                Layout.preferredWidth: 28
                                Layout.preferredHeight: 28
                                IcongIcon {
                                    visible: row.icon.kind === "icong"
                                    anchors.centerIn: parent
                                    name: row.icon.name
                                    size: 26
                                    color: AppTheme.adsAccent
                                }
                                IconxIcon {
                                    visible: row.icon.kind === "iconix"
                                    anchors.centerIn: parent
                                    name: row.icon.name
                                    size: 26
                                    color: AppTheme.adsAccent
                                }
                                MaterialIcon {
                                    visible: row.icon.kind === "generic"
                                    anchors.centerIn: parent
                                    name: "category"
                                    size: 26
                                    color: AppTheme.adsAccent
                                }
                            }
                            Label {
                                objectName: "categoryName"
                                Layout.fillWidth: !badgeBox.visible
                                Layout.maximumWidth: row.width - 140
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                horizontalAlignment: Text.AlignLeft
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.weight: AddPickerRules.categoryNameMatches(row.modelData.name, picker.query)
                                             ? Font.ExtraBold : Font.DemiBold
                            }
                            Rectangle {
                                id: badgeBox
                                objectName: "categoryBadge"
                                visible: row.badge.visible
                                property string label: row.badge.label
                                radius: 6
                                color: row.badge.visible ? row.badge.background : "transparent"
                                implicitWidth: badgeText.implicitWidth + 12
                                implicitHeight: badgeText.implicitHeight + 4
                                Label {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: row.badge.label
                                    textFormat: Text.PlainText
                                    color: row.badge.visible ? row.badge.color : "#FFFFFF"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 10
                                    font.bold: true
                                }
                            }
                            Item { Layout.fillWidth: badgeBox.visible }
                            DirectionGlyph {
                                objectName: "childrenChevron"
                                visible: row.modelData.hasChildren
                                size: 22
                                color: "#9E9E9E"
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: "#EEEEEE"; visible: row.index < list.count - 1 }
                }
            }
        }
    }
}
