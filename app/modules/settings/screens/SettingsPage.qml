import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Settings

// The settings tab: the profile header, the three counters and the settings list. On its
// first display it refreshes the profile, loads the settings information and offers an
// update when the service announces one; the refresh button and a pull do it again. Made
// once by the main navigation and kept, with its controller, while the shell lives.
Page {
    id: page
    objectName: "settingsPage"
    title: "تنظیمات"

    // The first start-up check has run.
    property bool bootstrapped: false
    // The pull-to-refresh indicator is showing, until the check it started ends.
    property bool refreshing: false
    property int pullCheckId: -1
    // Checks whose end may offer the update: the first display, the button and the pull.
    property var offeringChecks: []

    readonly property SettingsController controller: settingsController
    readonly property var auth: AppSession.authController
    readonly property bool isLoggedIn: auth ? auth.isLoggedIn : false
    readonly property bool hasInformation: settingsController.information !== undefined
                                           && settingsController.information !== null
    // The first settings information is on its way: what the session decides shows meanwhile.
    readonly property bool awaitingInformation: settingsController.isLoading && !hasInformation

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F5F6F8" }

    SettingsController {
        id: settingsController
        objectName: "settingsController"
        // Views that read the controller's values through functions count on this.
        onChanged: page.revision += 1
    }
    property int revision: 0

    SettingsPageActions {
        id: pageActions
        objectName: "settingsPageActions"
        authController: page.auth
        onCheckFinished: (id, hasUpdate) => page.checkFinished(id, hasUpdate)
        // Another user's statistics must not stay on screen: load again, without the offer.
        onSessionUserChanged: {
            if (page.bootstrapped)
                pageActions.runCheck(settingsController, true, false)
        }
    }

    Component.onCompleted: Qt.callLater(page.bootstrapSettingsInfo, false)
    // A later visit after a failed load asks again: what failed then (the connection, the
    // service) may work now, and the page does not keep saying it failed.
    onVisibleChanged: {
        if (visible && bootstrapped && settingsController.loadFailed && !settingsController.isLoading)
            page.bootstrapSettingsInfo(true)
    }
    Component.onDestruction: settingsController.dispose()

    Connections {
        target: page.auth
        function onChanged() { Qt.callLater(page.bootstrapSettingsInfo, false) }
        // The counts the service gave the previous account are not this one's: gone at once,
        // before the reload that a sign-in starts.
        function onAccountChanged() { settingsController.forgetUserStats() }
        function onClearSessionFinished(ok) { page.logoutFinished(ok) }
    }

    // The start-up check; without `force` only the first call does anything.
    function bootstrapSettingsInfo(force) {
        if (bootstrapped && !force)
            return -1
        bootstrapped = true
        const id = pageActions.runCheck(settingsController, force === true, true)
        offeringChecks = offeringChecks.concat([id])
        return id
    }

    function pullToRefresh() {
        if (refreshing)
            return
        refreshing = true
        pullCheckId = bootstrapSettingsInfo(true)
    }

    function checkFinished(id, hasUpdate) {
        if (id === pullCheckId) {
            refreshing = false
            pullCheckId = -1
        }
        const offering = offeringChecks.indexOf(id) >= 0
        offeringChecks = offeringChecks.filter(other => other !== id)
        if (offering && hasUpdate && Navigator.isShown(page))
            openUpdateDialog()
    }

    function openUpdateDialog() {
        const dialog = updateDialog.createObject(page.Overlay.overlay || page,
                                                 { controller: settingsController,
                                                   barrierDismissible: !settingsController.isForceUpdate })
        dialog.closed.connect(function () { dialog.destroy() })
        dialog.open()
        return dialog
    }

    function handleLoginTap() { Navigator.pushNamed("/login") }
    function openLikes() { Navigator.push("LikesPage", {}) }
    function openBookmarks() { Navigator.push("BookmarksPage", {}) }
    function openMessages() { Navigator.push("SupportListPage", {}) }
    function openFollows(tab) { Navigator.push("FollowsPage", { initialTab: tab }) }

    function handleLogout() {
        logoutDialog.confirmed = false
        logoutDialog.open()
    }

    // A sign-out of this page waiting for the stored session to be removed.
    property bool loggingOut: false

    // Signed out on screen at once; the outcome is told once the stored session is gone, or
    // when the secure store kept it (the page then offers to try again).
    function finishLogout() {
        if (!auth)
            return
        loggingOut = true
        auth.clearSession()
    }

    // Asks the keyring again to forget the session the user signed out of.
    function forgetStoredSession() {
        if (!auth || loggingOut)
            return
        loggingOut = true
        auth.forgetStoredSession()
    }

    function logoutFinished(ok) {
        if (!loggingOut)
            return
        loggingOut = false
        if (!Navigator.isShown(page))
            return
        const failure = auth && auth.lastMessage ? auth.lastMessage : "خروج از حساب انجام نشد. دوباره تلاش کنید."
        SnackBar.show(ok ? "با موفقیت از حساب خارج شدید." : failure, { duration: 4000 })
    }

    Component {
        id: updateDialog
        AppUpdateDialog {}
    }

    Dialog {
        id: logoutDialog
        objectName: "logoutConfirmDialog"
        property bool confirmed: false
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 320, 360)
        modal: true
        title: "خروج از حساب"
        font.family: AppTheme.fontFamily
        Material.theme: Material.Light

        contentItem: Label {
            text: "آیا مطمئن هستید می‌خواهید از حساب کاربری خود خارج شوید؟"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 14
        }
        footer: Item {
            implicitHeight: 56
            // Right to left: cancel first at the right, then the red sign-out.
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Button {
                    objectName: "logoutCancelButton"
                    flat: true
                    text: "انصراف"
                    onClicked: { logoutDialog.confirmed = false; logoutDialog.close() }
                }
                Button {
                    objectName: "logoutConfirmButton"
                    flat: true
                    text: "خروج"
                    Material.foreground: "#F44336"
                    onClicked: { logoutDialog.confirmed = true; logoutDialog.close() }
                }
            }
        }
        onClosed: if (confirmed && Navigator.isShown(page)) page.finishLogout()
    }

    // ---- The header card and the counters -------------------------------------------------

    component ProfileHeader: Rectangle {
        id: header
        objectName: "settingsProfileHeader"
        property string displayName
        readonly property string avatarUrl: page.auth ? page.auth.userAvatarUrl.trim() : ""
        readonly property bool loadable: SettingsListRules.isLoadablePicture(avatarUrl)

        implicitHeight: 96
        radius: 16
        color: "#FFFFFF"
        border.color: "#EEEEEE"

        Item {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 64

            // The default avatar: a blue-to-purple circle with a white person.
            Rectangle {
                objectName: "settingsDefaultAvatar"
                anchors.fill: parent
                radius: 32
                visible: avatarImage.status !== Image.Ready
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#2196F3" }
                    GradientStop { position: 1.0; color: "#9C27B0" }
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "person"
                    color: "#FFFFFF"
                    size: 36
                }
            }
            Image {
                id: avatarImage
                objectName: "settingsAvatarImage"
                anchors.fill: parent
                source: header.loadable ? header.avatarUrl : ""
                asynchronous: true
                cache: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 128
                sourceSize.height: 128
                visible: status === Image.Ready
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: 64; height: 64; radius: 32 }
                }
            }
        }

        ColumnLayout {
            anchors.left: avatar.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Label {
                objectName: "settingsProfileName"
                Layout.fillWidth: true
                text: SettingsListRules.displayName(header.displayName)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 17
                font.bold: true
                color: "#212121"
            }
            Row {
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: "#4CAF50"
                }
                Label {
                    text: "وضعیت: فعال"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#757575"
                }
            }
        }
    }

    component UserStatsIcon: AbstractButton {
        id: stat
        property string iconName
        property string label
        Accessible.name: label
        property string countText
        property bool showBadge: false
        property color badgeColor: "#F44336"
        function tap() { clicked() }

        implicitWidth: 84
        implicitHeight: 72
        hoverEnabled: true
        background: Rectangle {
            radius: 12
            color: stat.down ? "#F3F4F6" : "transparent"
            FocusRing { controlRadius: 12; visible: stat.visualFocus }
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 6
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 30
                    height: 30
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: stat.iconName
                        color: "#424242"
                        size: 26
                    }
                    Rectangle {
                        objectName: "settingsStatBadge"
                        visible: stat.showBadge
                        // Over the icon's upper corner at the reading end (left, right to left).
                        x: -width / 2
                        y: -6
                        width: Math.max(18, badgeText.implicitWidth + 8)
                        height: 18
                        radius: 9
                        color: stat.badgeColor
                        Label {
                            id: badgeText
                            objectName: "settingsStatBadgeText"
                            anchors.centerIn: parent
                            text: stat.countText
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.bold: true
                            color: "#FFFFFF"
                        }
                    }
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: stat.label
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#616161"
                }
            }
        }
    }

    component UserStatsActionIcons: Rectangle {
        id: stats
        objectName: "settingsUserStats"
        signal likes()
        signal bookmarks()
        signal messages()

        readonly property var counts: page.revision >= 0
                                      ? SettingsListRules.counters(settingsController, page.isLoggedIn) : ({})

        function handleTap(action) {
            if (page.isLoggedIn)
                action()
            else
                page.handleLoginTap()
        }

        implicitHeight: 96
        radius: 16
        color: "#FFFFFF"
        border.color: "#EEEEEE"

        RowLayout {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0
            UserStatsIcon {
                objectName: "settingsStat_likes"
                Layout.fillWidth: true
                iconName: "favorite_border"
                label: "لایک‌ها"
                badgeColor: "#F44336"
                countText: SettingsListRules.persianCount(stats.counts.likes)
                showBadge: stats.counts.likes > 0
                onClicked: stats.handleTap(stats.likes)
            }
            UserStatsIcon {
                objectName: "settingsStat_bookmarks"
                Layout.fillWidth: true
                iconName: "bookmark_border"
                label: "ذخیره‌ها"
                badgeColor: "#FF8F00"
                countText: SettingsListRules.persianCount(stats.counts.bookmarks)
                showBadge: stats.counts.bookmarks > 0
                onClicked: stats.handleTap(stats.bookmarks)
            }
            UserStatsIcon {
                objectName: "settingsStat_messages"
                Layout.fillWidth: true
                iconName: "chat_bubble_outline"
                label: "پیام‌ها"
                badgeColor: "#2196F3"
                countText: SettingsListRules.persianCount(stats.counts.messages)
                showBadge: stats.counts.messages > 0
                onClicked: stats.handleTap(stats.messages)
            }
        }
    }

    // ---- Body ---------------------------------------------------------------------------

    header: CustomAppBar {
        title: "تنظیمات"
        centerTitle: true
        blurBackground: true
        backdrop: body
        showBackButton: false
        actions: [
            ToolButton {
                objectName: "settingsRefreshButton"
                Accessible.name: "به‌روزرسانی"
                function tap() { clicked() }
                contentItem: MaterialIcon { name: "refresh"; size: 24; color: "#000000" }
                ToolTip.visible: hovered
                ToolTip.text: "به‌روزرسانی"
                onClicked: page.bootstrapSettingsInfo(true)
            }
        ]
    }

    Item {
        id: body
        anchors.fill: parent

        Flickable {
            id: flick
            objectName: "settingsScroll"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            clip: true
            // Scrolls (and pulls to refresh) even when the content is short.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            readonly property real pullDistance: Math.max(0, originY - contentY)
            onDragEnded: if (pullDistance > 70) page.pullToRefresh()

            Column {
                id: column
                x: 16
                y: 16
                width: flick.width - 32
                spacing: 0

                ProfileHeader {
                    width: parent.width
                    displayName: page.auth ? page.auth.userDisplayName : ""
                }
                // A failed load is said, not passed off as empty counters and links.
                Rectangle {
                    objectName: "settingsLoadFailure"
                    visible: settingsController.loadFailed && !settingsController.isLoading
                    width: parent.width
                    height: visible ? failureRow.implicitHeight + 16 : 0
                    radius: 12
                    color: "#FEF2F2"
                    RowLayout {
                        id: failureRow
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 8
                        Label {
                            objectName: "settingsLoadFailureText"
                            Layout.fillWidth: true
                            text: "دریافت اطلاعات تنظیمات انجام نشد."
                                  + (settingsController.loadFailure !== "" ? "\n" + settingsController.loadFailure : "")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: "#B91C1C"
                        }
                        Button {
                            objectName: "settingsLoadRetry"
                            text: "تلاش دوباره"
                            flat: true
                            onClicked: page.bootstrapSettingsInfo(true)
                        }
                    }
                }
                // Signed out, while the keyring still holds the session's token: said, with a
                // way to ask the keyring again (the next start does not sign in with it).
                Rectangle {
                    objectName: "settingsStoredSessionLeft"
                    visible: !page.isLoggedIn && page.auth !== null && page.auth !== undefined
                             && page.auth.storedSessionLeft
                    width: parent.width
                    height: visible ? storedSessionRow.implicitHeight + 16 : 0
                    radius: 12
                    color: "#FFF7ED"
                    RowLayout {
                        id: storedSessionRow
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 8
                        Label {
                            objectName: "settingsStoredSessionLeftText"
                            Layout.fillWidth: true
                            text: "اطلاعات ورود حسابی که از آن خارج شدید هنوز در حافظه امن دستگاه (کی‌رینگ) مانده است."
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: "#9A3412"
                        }
                        Button {
                            objectName: "settingsForgetStoredSession"
                            function tap() { clicked() }
                            text: "پاک کردن دوباره"
                            flat: true
                            enabled: !page.loggingOut
                            onClicked: page.forgetStoredSession()
                        }
                    }
                }
                Item { width: 1; height: 24 }
                UserStatsActionIcons {
                    width: parent.width
                    onLikes: page.openLikes()
                    onBookmarks: page.openBookmarks()
                    onMessages: page.openMessages()
                }
                Item { width: 1; height: 24 }
                SettingsList {
                    width: parent.width
                    controller: settingsController
                    actions: pageActions
                    isLoggedIn: page.isLoggedIn
                    accountOnly: page.awaitingInformation
                    onLogin: page.handleLoginTap()
                    onLogout: page.handleLogout()
                    onMyAds: page.openFollows(1)
                    onFollowedAds: page.openFollows(0)
                    onBookmarks: page.openBookmarks()
                    onLikes: page.openLikes()
                }
                // The entries the settings information brings come here once it is in.
                Item {
                    width: parent.width
                    height: visible ? 72 : 0
                    visible: page.awaitingInformation
                    BusyIndicator {
                        objectName: "settingsLoadingIndicator"
                        anchors.centerIn: parent
                        running: parent.visible
                    }
                }
            }
        }

        // The pull-to-refresh indicator over the top of the content.
        BusyIndicator {
            objectName: "settingsPullIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: page.refreshing ? 12 : Math.min(flick.pullDistance, 90) - 44
            width: 40
            height: 40
            visible: page.refreshing || flick.pullDistance > 4
            running: visible
        }
    }
}
