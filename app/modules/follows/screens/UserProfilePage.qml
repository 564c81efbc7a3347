import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Follows

// Another user's public profile: the profile card with the follow toggle, the last failure,
// and the user's ads page by page. Pushed with { userId }; the page makes its own controller
// and loads profile and ads together; answers that arrive after it closed are dropped.
Page {
    id: page
    objectName: "userProfilePage"
    title: "پروفایل کاربر"

    property double userId: 0
    // The pull-to-refresh indicator is showing.
    property bool refreshing: false
    readonly property alias controller: controller
    // The loaded profile, or null before the first successful answer.
    readonly property var profile: controller.hasTargetProfile ? controller.targetProfile : null

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F6F7F9" }

    FollowsController {
        id: controller
        onTargetAdsRefreshed: page.refreshing = false
    }

    Component.onCompleted: controller.initUserProfile(page.userId)
    Component.onDestruction: controller.dispose()

    function openAd(adId) {
        if (adId !== undefined && adId !== 0)
            Navigator.push("AdDetailPage", { adId: adId })
    }

    // A pull always asks for the first page again, also while an earlier load runs: the answer
    // that arrives last is the one shown.
    function refreshAds() {
        refreshing = true
        controller.refreshTargetAds()
        if (!controller.loadingTargetAds)
            refreshing = false
    }

    // Near the end of the list (within 240 px) the next page is asked for; the controller
    // decides whether one exists and whether a load already runs.
    function checkLoadMore() {
        const maxOffset = adsList.originY + adsList.contentHeight - adsList.height
        if (adsList.contentHeight > 0 && adsList.contentY >= maxOffset - 240)
            controller.loadMoreTargetAds()
    }

    header: CustomAppBar {
        objectName: "userProfileAppBar"
        title: "پروفایل کاربر"
        centerTitle: true
        blurBackground: true
        // The back arrow only when there is a page to go back to.
        showBackButton: page.StackView.view !== null && page.StackView.index > 0
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 10

        SocialProfileHeader {
            objectName: "userProfileHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            displayName: page.profile && page.profile.name.trim() !== "" ? page.profile.name : "کاربر"
            avatarUrl: page.profile ? page.profile.avatarUrl : ""
            followersCount: page.profile ? page.profile.followers : 0
            followingsCount: page.profile ? page.profile.followings : 0
            postsCount: page.profile ? page.profile.postsCount : 0
            showFollowButton: !(page.profile && page.profile.isMe)
            isFollowing: page.profile !== null && page.profile.isFollowing
            // No toggle before the profile has arrived: the state it would flip is unknown.
            followAction: page.profile && !page.profile.isMe ? function () { controller.toggleFollowTarget() } : null
            isLoading: controller.loadingTargetProfile && !page.profile
        }

        Rectangle {
            objectName: "userProfileError"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: controller.error.trim() !== ""
            implicitHeight: errorText.implicitHeight + 20
            radius: 12
            color: "#FEF2F2"
            border.color: "#FECACA"
            Label {
                id: errorText
                anchors.centerIn: parent
                width: parent.width - 24
                text: controller.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: "#B91C1C"
                font.pixelSize: 13
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "userProfileAdsProgress"
                anchors.centerIn: parent
                visible: controller.loadingTargetAds && controller.targetAds.count === 0
                running: visible
            }

            Label {
                objectName: "userProfileAdsEmpty"
                anchors.centerIn: parent
                visible: !controller.loadingTargetAds && controller.targetAds.count === 0
                text: "فعلاً آگهی‌ای برای نمایش وجود ندارد."
                color: "#6B7280"
                font.pixelSize: 15
            }

            ListView {
                id: adsList
                objectName: "userProfileAdsList"
                anchors.fill: parent
                // The empty list shows its text instead and cannot be pulled.
                visible: controller.targetAds.count > 0
                clip: true
                spacing: 10
                // One Tab stop; the arrows move from card to card.
                activeFocusOnTab: count > 0
                model: controller.targetAds
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                // Pull further than this past the top and let go to reload.
                readonly property real pullDistance: Math.max(0, originY - contentY)
                onDragEnded: if (pullDistance > 70) page.refreshAds()
                onContentYChanged: page.checkLoadMore()

                header: Item { width: 1; height: 4 }
                delegate: AdListCard {
                    required property var model
                    adId: model.adId
                    title: model.title
                    place: model.place
                    owner: model.owner
                    prices: model.prices
                    imageUrl: model.imageUrl
                    statusLabel: model.statusLabel
                    statusColor: model.statusColor
                    statusIcon: model.statusIcon
                    x: 16
                    width: adsList.width - 32
                    showOwner: false
                    showManage: false
                    view: adsList
                    onTapped: page.openAd(adId)
                }
                footer: Item {
                    width: adsList.width
                    height: controller.loadingMoreTargetAds ? 64 : 16
                    ListBusyIndicator {
                        objectName: "userProfileLoadMoreProgress"
                        anchors.centerIn: parent
                        listView: adsList
                        busy: controller.loadingMoreTargetAds
                    }
                }
            }

            // The pull-to-refresh indicator over the top of the list.
            Rectangle {
                objectName: "userProfilePullIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: page.refreshing ? 12 : Math.min(adsList.pullDistance, 90) - 44
                z: 3
                width: 40; height: 40; radius: 20
                color: "white"
                visible: adsList.visible && (page.refreshing || adsList.pullDistance > 4)
                border.color: Qt.rgba(0, 0, 0, 0.08)
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 30; height: 30
                    running: parent.visible
                    Material.accent: AppTheme.primary
                }
            }
        }
    }
}
