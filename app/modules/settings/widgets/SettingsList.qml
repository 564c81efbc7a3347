import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Settings

// The column of sections and entries under the counters of the settings page: account
// entries, help and information pages, contact entries, sharing the application and the
// update entry. What it shows comes from the page's settings information (see
// SettingsListRules.entries); member entries lead to the sign-in route while signed out.
//   controller   the page's SettingsController (read, never loaded here)
//   actions      the page's SettingsPageActions (links, share sheet, clipboard)
//   isLoggedIn   the session holder's state
//   accountOnly  only the account entries (the settings information is on its way)
// The page answers the signals login, logout, myAds, followedAds, bookmarks and likes.
Column {
    id: list
    objectName: "settingsList"

    property SettingsController controller: null
    property SettingsPageActions actions: null
    property bool isLoggedIn: false
    property bool accountOnly: false

    signal login()
    signal logout()
    signal myAds()
    signal followedAds()
    signal bookmarks()
    signal likes()

    readonly property var auth: AppSession.authController
    readonly property string username: auth ? auth.userUsername : ""

    // Read again whenever the controller notifies (a load starts or ends) or the session
    // changes: counts the controller's notifications.
    property int revision: 0
    Connections {
        target: list.controller
        function onChanged() { list.revision += 1 }
    }
    readonly property var entries: revision >= 0 ? SettingsListRules.entries(controller, isLoggedIn, accountOnly) : []
    function entryOf(key, from) {
        for (let i = 0; i < from.length; ++i) {
            if (from[i].key === key)
                return from[i]
        }
        // (A row whose entry has just gone, until it goes too.)
        return { kind: "section", key: key, title: "", gapBefore: 0 }
    }

    // One row per entry key, kept across reads: a load that changes what an entry says updates
    // its row in place (the row with the keyboard keeps it); rows come and go only with their
    // entries.
    ListModel { id: rows }
    function syncRows() {
        for (let i = 0; i < entries.length; ++i) {
            const key = entries[i].key
            if (i < rows.count && rows.get(i).entryKey === key)
                continue
            let from = -1
            for (let j = i + 1; j < rows.count && from < 0; ++j) {
                if (rows.get(j).entryKey === key)
                    from = j
            }
            if (from >= 0)
                rows.move(from, i, 1)
            else
                rows.insert(i, { entryKey: key })
        }
        if (rows.count > entries.length)
            rows.remove(entries.length, rows.count - entries.length)
    }
    onEntriesChanged: syncRows()
    Component.onCompleted: syncRows()

    spacing: 0

    function showSnack(message) {
        SnackBar.show(message, { duration: 4000 })
    }

    function run(entry) {
        switch (entry.action) {
        case "login": list.login(); break
        case "logout": list.logout(); break
        case "myAds": list.myAds(); break
        case "followedAds": list.followedAds(); break
        case "bookmarks": list.bookmarks(); break
        case "likes": list.likes(); break
        case "editProfile": openEditProfile(); break
        case "publicPage": openPublicPage(); break
        case "share": shareApp(); break
        case "update": openUpdateDialog(); break
        case "open": launch(entry.address, entry.linkKind); break
        }
    }

    function launch(address, linkKind) {
        return actions ? actions.launch(address || "", linkKind || "") : false
    }

    function openEditProfile() {
        Navigator.push("EditProfileScreen", {}, function (result) {
            if (result === true && Navigator.isShown(list))
                list.showSnack("اطلاعات پروفایل به‌روزرسانی شد.")
        })
    }

    readonly property string publicPageUrl: SettingsListRules.publicPageUrl(username)
    readonly property string missingUsernameText:
        "لطفاً ابتدا نام کاربری خود را در بخش ویرایش حساب کاربری تنظیم کنید."

    function openPublicPage() {
        if (username === "") {
            showSnack(missingUsernameText)
            return
        }
        launch(publicPageUrl, "web")
    }

    function copyPublicPage() {
        if (username === "") {
            showSnack(missingUsernameText)
            return
        }
        if (actions)
            actions.copyToClipboard(publicPageUrl)
        showSnack("لینک صفحه عمومی شما کپی شد!")
    }

    function shareApp() {
        const content = SettingsListRules.shareContent(controller)
        if (content.text === undefined || !actions)
            return
        actions.share(content.text, content.subject)
    }

    function openUpdateDialog() {
        if (!controller)
            return null
        const dialog = updateDialog.createObject(list.Overlay.overlay || list,
                                                 { controller: controller,
                                                   barrierDismissible: !controller.isForceUpdate })
        dialog.closed.connect(function () { dialog.destroy() })
        dialog.open()
        return dialog
    }

    Component {
        id: updateDialog
        AppUpdateDialog {}
    }

    // ---- Private views ------------------------------------------------------------------

    component SectionHeader: Label {
        property real gapBefore: 0
        topPadding: gapBefore
        bottomPadding: 8
        leftPadding: 4
        rightPadding: 4
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        font.bold: true
        font.letterSpacing: 0.6
        color: "#757575"
    }

    component SettingsTile: AbstractButton {
        id: tile
        // The list the tile is a row of: its KeyboardTap stands for the row there.
        property Item view: null
        property string iconName
        property color accent: "#2196F3"
        property string description: ""
        property bool hasDescription: false
        property bool isExternal: false
        // Views at the reading end in place of the chevron.
        default property alias trailing: trailingRow.data
        readonly property bool hasTrailing: trailingRow.children.length > 0

        function tap() { clicked() }

        implicitHeight: Math.max(64, body.implicitHeight + 24)
        hoverEnabled: true
        font.family: AppTheme.fontFamily
        focusPolicy: view === null ? Qt.StrongFocus : Qt.NoFocus


        background: Rectangle {
            radius: 14
            color: tile.down ? "#F3F4F6" : (tile.hovered ? "#FAFAFA" : "#FFFFFF")
            border.color: "#EEEEEE"
            FocusRing { controlRadius: 14; visible: tile.visualFocus }
            // (Here, not among the tile's children: those go to its trailing views.)
            KeyboardTap {
                view: tile.view
                visible: tile.view !== null
                radius: 14
                text: tile.text
                onActivated: tile.clicked()
            }
            // A faint shadow under the card.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 2
                anchors.bottomMargin: -2
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.04)
            }
        }

        contentItem: RowLayout {
            id: body
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.12)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    color: tile.accent
                    size: 22
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                // The title line begins (at the right) with the external-link mark.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: titleLabel.implicitHeight
                    Label {
                        id: titleLabel
                        objectName: "settingsTileTitle"
                        anchors.fill: parent
                        LayoutMirroring.enabled: false
                        rightPadding: tile.isExternal ? 19 : 0
                        text: tile.text
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        elide: Text.ElideLeft
                        font.pixelSize: 14
                        font.bold: true
                        color: "#212121"
                    }
                    MaterialIcon {
                        objectName: "settingsTileExternalMark"
                        visible: tile.isExternal
                        x: parent.width - width
                        anchors.verticalCenter: parent.verticalCenter
                        name: "open_in_new"
                        color: "#9E9E9E"
                        size: 15
                    }
                }
                Label {
                    objectName: "settingsTileSubtitle"
                    Layout.fillWidth: true
                    visible: tile.hasDescription
                    text: AppText.rtlLines(tile.description)
                    // Read as written, with Persian digits ("12 آگهی ذخیره شده", a version).
                    Accessible.name: AppText.persianDigits(tile.description)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
            Row {
                id: trailingRow
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
            }
            DirectionGlyph {
                Layout.alignment: Qt.AlignVCenter
                visible: !tile.hasTrailing
                color: "#9E9E9E"
                size: 22
            }
        }
    }

    // The entries: one Tab stop, the arrows move between them (over the section headings).
    ListView {
        id: rowsView
        objectName: "settingsRows"
        width: list.width
        height: contentHeight
        interactive: false
        keyNavigationEnabled: false
        activeFocusOnTab: count > 0
        model: rows
        // To the next row the way `step` goes that is a control; false at the end.
        function stepRow(step) {
            for (let i = currentIndex + step; i >= 0 && i < count; i += step) {
                const row = itemAtIndex(i)
                if (row && row.isControl) {
                    currentIndex = i
                    return true
                }
            }
            return false
        }
        Keys.onUpPressed: (event) => { event.accepted = stepRow(-1) }
        Keys.onDownPressed: (event) => { event.accepted = stepRow(1) }

        delegate: Item {
            id: slot
            required property string entryKey
            readonly property var entry: list.entryOf(entryKey, list.entries)
            readonly property bool isControl: entry.kind !== "section"
            width: list.width
            height: loader.item ? loader.item.implicitHeight + (entry.kind === "section" ? 0 : 8) : 0

            Loader {
                id: loader
                width: parent.width
                sourceComponent: slot.entry.kind === "section" ? sectionView
                                 : (slot.entry.kind === "login" ? loginView
                                    : (slot.entry.key === "publicPage" ? publicPageView : tileView))
            }

            Component {
                id: sectionView
                SectionHeader {
                    objectName: "settingsSection_" + slot.entry.key
                    gapBefore: slot.entry.gapBefore
                    text: slot.entry.title
                }
            }
            Component {
                id: loginView
                Button {
                    id: loginButton
                    objectName: "settingsLoginButton"
                    function tap() { clicked() }
                    focusPolicy: Qt.NoFocus
                    KeyboardTap {
                        view: rowsView
                        radius: 4
                        text: slot.entry.title
                        onActivated: loginButton.clicked()
                    }
                    implicitHeight: 48 + 12
                    text: slot.entry.title
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                    icon.width: 0
                    Material.background: slot.entry.color
                    Material.foreground: "#FFFFFF"
                    contentItem: Item {
                      Row {
                        spacing: 8
                        anchors.centerIn: parent
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: slot.entry.icon
                            color: "#FFFFFF"
                            size: 20
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: slot.entry.title
                            textFormat: Text.PlainText
                            color: "#FFFFFF"
                            font.pixelSize: 15
                            font.bold: true
                        }
                      }
                    }
                    onClicked: list.run(slot.entry)
                }
            }
            Component {
                id: tileView
                SettingsTile {
                    objectName: "settingsTile_" + slot.entry.key
                    view: rowsView
                    text: slot.entry.title
                    description: slot.entry.description !== undefined && slot.entry.description !== null
                                 ? slot.entry.description : ""
                    hasDescription: slot.entry.description !== undefined && slot.entry.description !== null
                    iconName: slot.entry.icon
                    accent: slot.entry.color
                    isExternal: slot.entry.isExternal === true
                    onClicked: list.run(slot.entry)
                }
            }
            Component {
                id: publicPageView
                SettingsTile {
                    objectName: "settingsTile_" + slot.entry.key
                    view: rowsView
                    text: slot.entry.title
                    description: slot.entry.description
                    hasDescription: true
                    iconName: slot.entry.icon
                    accent: slot.entry.color
                    isExternal: true
                    onClicked: list.run(slot.entry)

                    ToolButton {
                        id: copyButton
                        objectName: "settingsPublicPageCopy"
                        Accessible.name: "کپی پیوند صفحه عمومی"
                        function tap() { clicked() }
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        implicitWidth: 40
                        implicitHeight: 40
                        contentItem: MaterialIcon { name: "content_copy"; color: "#2196F3"; size: 20 }
                        ToolTip.visible: hovered
                        ToolTip.text: "کپی لینک"
                        onClicked: list.copyPublicPage()
                    }
                    DirectionGlyph {
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        color: "#9E9E9E"
                        size: 22
                    }
                }
            }
        }
    }
}
