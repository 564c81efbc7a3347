import QtQuick
import Velmora.Navigation
import Velmora.Follows

// The network page's first tab: the ads of the users the signed-in user follows; a card
// opens the ad's detail page.
AdsTabList {
    id: tab
    objectName: "followingFeedTab"

    property var controller: null

    model: controller ? controller.followingFeed : null
    loading: controller !== null && controller.loadingFollowingFeed
    emptyText: "فعلاً هیچ آگهی‌ای از دنبال‌شوندگان نداری."
    failed: controller !== null && controller.followingFeedFailed
    failureText: controller ? controller.followingFeedFailure : ""
    showOwner: true
    showManage: false

    function openDetail(adId) {
        if (adId !== undefined && Number(adId) !== 0)
            Navigator.push("AdDetailPage", { adId: Number(adId) })
    }

    onRefreshRequested: controller.refreshFollowingFeed()
    onCardTapped: (row, adId) => openDetail(adId)
}
