import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Follows

// The signed-in user's network page: the own profile card with the three counts, a
// two-segment switch and two tabs (the followed users' ads, the own ads with their manage
// sheet). Without a session a sign-in gate stands instead. Built once as the main
// navigation's tab 3, or pushed with { initialTab } (0 followings' ads, 1 own ads).
Page {
    id: page
    objectName: "followsPage"
    title: "شبکه آگهی‌ها"

    property int initialTab: 0
    readonly property int startTab: Math.max(0, Math.min(1, initialTab))
    readonly property alias controller: controller
    readonly property var auth: AppSession.authController
    readonly property bool loggedIn: auth !== null && auth.isLoggedIn
    // The session state seen at the last session change: a load runs on each sign-in only.
    property bool wasLoggedIn: false
    readonly property int currentTab: tabs.currentIndex
    // A follow list sheet waiting for the counts: { title, followers }.
    property var pendingSheet: null
    // The follow list sheet on screen, or null.
    property var followSheet: null

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F6F7F9" }

    FollowsController { id: controller }

    onLoggedInChanged: sessionChanged()
    Component.onCompleted: sessionChanged()
    Component.onDestruction: controller.dispose()

    // Nothing of the previous account stays on screen, not even until the reload ends: the
    // sheets and dialogs that show its people or ads close; a session that is another
    // account's loads again.
    Connections {
        target: page.auth
        function onAccountChanged() {
            page.closeAccountViews()
            controller.clearAccountData()
            if (page.auth.isLoggedIn)
                initTimer.restart()
        }
    }

    function closeAccountViews() {
        pendingSheet = null
        if (followSheet)
            followSheet.dismiss()
        myAdsTab.closeSheets()
    }

    function sessionChanged() {
        if (loggedIn && !wasLoggedIn)
            initTimer.restart()
        wasLoggedIn = loggedIn
    }

    // After the current frame, and only while the page lives (the timer dies with it).
    Timer {
        id: initTimer
        interval: 0
        onTriggered: if (Navigator.isShown(page)) controller.initMyPage()
    }

    function selectTab(index) {
        tabs.setCurrentIndex(Math.max(0, Math.min(1, index)))
    }

    function openFollowSheet(followers) {
        const title = followers ? "دنبال‌کنندگان" : "دنبال می‌کنی"
        const users = followers ? controller.followers : controller.followings
        if (users.length === 0 && !controller.loadingCounts) {
            pendingSheet = { title: title, followers: followers }
            controller.refreshCounts()
            if (!controller.loadingCounts)
                showPendingSheet()
            return
        }
        showSheet(title, users)
    }

    function showPendingSheet() {
        const pending = pendingSheet
        pendingSheet = null
        if (pending && Navigator.isShown(page))
            showSheet(pending.title, pending.followers ? controller.followers : controller.followings)
    }

    function showSheet(title, users) {
        const sheet = FollowSheets.showFollowUsersListSheet(page, title, users, controller.loadingCounts,
                                                            function () { controller.refreshCounts() },
                                                            function () {
                                                                if (page.followSheet === sheet)
                                                                    page.followSheet = null
                                                            })
        followSheet = sheet
        return sheet
    }

    // Shown again by the main navigation with new arguments ("بازگشت به آگهی‌های من" after an
    // edit): the segment asked for, with everything loaded anew, as a new page would be.
    function reopen(properties) {
        if (properties && properties.initialTab !== undefined)
            selectTab(properties.initialTab)
        if (loggedIn)
            controller.initMyPage()
    }

    Connections {
        target: controller
        enabled: page.pendingSheet !== null
        function onChanged() {
            if (!controller.loadingCounts)
                page.showPendingSheet()
        }
    }

    header: CustomAppBar {
        id: appBar
        objectName: "followsAppBar"
        title: "شبکه آگهی‌ها"
        centerTitle: true
        blurBackground: true
        // The back arrow only when the page was pushed above another one.
        showBackButton: page.StackView.view !== null && page.StackView.index > 0
        actions: [
            ToolButton {
                objectName: "followsRefreshButton"
                Accessible.name: "به‌روزرسانی"
                visible: page.loggedIn
                width: visible ? implicitWidth : 0
                contentItem: MaterialIcon { name: "refresh"; size: 24; color: appBar.foreground }
                ToolTip.visible: hovered
                ToolTip.text: "به‌روزرسانی صفحه"
                onClicked: controller.initMyPage()
            },
            Item { width: 8; height: 1 }
        ]
    }

    // ---- Sign-in gate ---------------------------------------------------------------------
    ColumnLayout {
        objectName: "followsLoginGate"
        visible: !page.loggedIn
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 88; height: 88; radius: 44
            color: "#E3F2FD"
            MaterialIcon { anchors.centerIn: parent; name: "lock"; size: 42; color: AppTheme.primary }
        }
        Label {
            objectName: "followsGateTitle"
            Layout.fillWidth: true
            text: "ورود به حساب کاربری"
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 18
            font.bold: true
            color: "#111827"
        }
        Label {
            objectName: "followsGateText"
            Layout.fillWidth: true
            text: "برای مشاهده شبکه آگهی‌ها، دنبال‌شوندگان و آگهی‌های خود، لطفاً ابتدا وارد حساب کاربری شوید."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: "#6B7280"
        }
        Button {
            objectName: "followsGateLogin"
            // Its ring: the style's own focus highlight does not show on its fill.
            FocusRing { anchors.fill: parent.background; controlRadius: 2; visible: parent.visualFocus }
            Accessible.name: "ورود / ثبت‌نام"
            Layout.fillWidth: true
            Layout.topMargin: 8
            highlighted: true
            Material.background: AppTheme.primary
            contentItem: Row {
                spacing: 8
                layoutDirection: Qt.RightToLeft
                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "login"; size: 20; color: "white" }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "ورود / ثبت‌نام"
                    color: "white"
                    font.pixelSize: 15
                    font.bold: true
                }
            }
            onClicked: Navigator.pushNamed("/login")
        }
    }

    // ---- Network view ---------------------------------------------------------------------
    ColumnLayout {
        objectName: "followsNetworkView"
        visible: page.loggedIn
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 10

        SocialProfileHeader {
            objectName: "followsProfileHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            displayName: controller.myDisplayName
            fallbackAvatarAsset: "qrc:/assets/images/shared/velmora.webp"
            avatarUrl: controller.myAvatarUrl
            followersCount: controller.followersCount
            followingsCount: controller.followingsCount
            postsCount: controller.myPostsCount
            followersAction: function () { page.openFollowSheet(true) }
            followingsAction: function () { page.openFollowSheet(false) }
            postsAction: function () { page.selectTab(1) }
            showFollowButton: false
            isFollowing: false
            isLoading: false
        }

        // The two-segment switch; it follows the tabs, so the selection matches the tab shown.
        Rectangle {
            objectName: "followsSegmentsBar"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 46
            radius: 14
            color: "#EEF0F4"
            RowLayout {
                anchors.fill: parent
                anchors.margins: 4
                spacing: 4
                SegmentButton {
                    objectName: "followsSegmentFollowing"
                    label: "دنبال‌شوندگان"
                    selected: tabs.currentIndex === 0
                    onTapped: page.selectTab(0)
                }
                SegmentButton {
                    objectName: "followsSegmentMyAds"
                    label: "آگهی‌های من"
                    selected: tabs.currentIndex === 1
                    onTapped: page.selectTab(1)
                }
            }
        }

        // The two tabs side by side, the shown one filling the box. Each tab's place is a
        // binding of the box's width and of `position`, so no size the page gets (it is built
        // before the main navigation gives it one) and no page pushed over it moves a tab;
        // switching slides from one to the other.
        Item {
            id: tabs
            objectName: "followsTabs"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            property int currentIndex: page.startTab
            // 0 while the first tab shows, 1 while the second does; in between during a slide.
            property real position: currentIndex
            Behavior on position { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
            // The second tab comes after the first in reading order: to its left, right to left.
            readonly property real pitch: LayoutMirroring.enabled ? -width : width

            function setCurrentIndex(index) { currentIndex = index }

            // The lists end above the counts' failure box, so it covers no card.
            SocialAdsTabFollowing {
                controller: controller
                footInset: countsFailure.footRoom
                width: tabs.width
                height: tabs.height
                x: (0 - tabs.position) * tabs.pitch
                visible: tabs.position < 1
            }
            SocialAdsTabMyAds {
                id: myAdsTab
                controller: controller
                footInset: countsFailure.footRoom
                width: tabs.width
                height: tabs.height
                x: (1 - tabs.position) * tabs.pitch
                visible: tabs.position > 0
            }
        }
    }

    // Counts that failed to load are no zeros: the page says so and offers a retry. It stands
    // over the page's foot rather than pushing the tabs down; the tabs' lists end above it.
    Rectangle {
        id: countsFailure
        objectName: "followsCountsFailure"
        // What the tabs leave free at their foot: the box, its margin and a gap.
        readonly property real footRoom: visible ? height + anchors.bottomMargin + 8 : 0
        visible: page.loggedIn && controller.countsFailed && !controller.loadingCounts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        z: 2
        implicitHeight: countsFailureRow.implicitHeight + 16
        radius: 12
        color: "#FEF2F2"
        border.color: "#FECACA"
        RowLayout {
            id: countsFailureRow
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8
            Label {
                objectName: "followsCountsFailureText"
                Layout.fillWidth: true
                text: "آمار دنبال‌کنندگان بارگذاری نشد."
                      + (controller.countsFailure !== "" ? "\n" + controller.countsFailure : "")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                color: "#B91C1C"
                font.pixelSize: 13
            }
            Button {
                objectName: "followsCountsRetry"
                text: "تلاش دوباره"
                flat: true
                onClicked: controller.refreshCounts()
            }
        }
    }

    component SegmentButton: Rectangle {
        id: segment
        property string label
        property bool selected: false
        signal tapped()
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 11
        color: selected ? "white" : "transparent"
        border.color: selected ? "#E5E7EB" : "transparent"
        Label {
            anchors.centerIn: parent
            text: segment.label
            font.pixelSize: 14
            font.bold: segment.selected
            color: segment.selected ? AppTheme.primary : "#4B5563"
        }
        TabArea {
            objectName: segment.objectName + "Tap"
            radius: segment.radius
            text: segment.label
            readOn: segment.selected
            onActivated: segment.tapped()
        }
    }
}
