import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Bookmarks

// The user's saved ads, page by page: a card opens the ad, its button removes it from the
// saved list. The page makes its own controller and starts the first load at once.
Page {
    id: page
    objectName: "bookmarksPage"
    title: "آگهی‌های ذخیره‌شده"

    readonly property alias controller: controller
    readonly property int count: controller.model.count
    property bool refreshing: false

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F6F7F9" }

    BookmarksController {
        id: controller
        onFetchEnded: page.refreshing = false
    }

    Component.onCompleted: controller.fetch(true)

    function openDetail(adId) {
        Navigator.push("AdDetailPage", { adId: Number(adId) })
    }

    function remove(adId) {
        controller.removeFromBookmarks(adId, function (removed) {
            // A late answer for a page on its way out shows nothing over the page beneath.
            if (!Navigator.isShown(page))
                return
            SnackBar.hide()
            SnackBar.show(removed ? "از ذخیره‌ها حذف شد." : "حذف ناموفق بود.", { source: "bookmarksRemoval" })
        })
    }

    function pullToRefresh() {
        if (controller.isLoading)
            return
        refreshing = true
        controller.refresh()
    }

    // Within 280 px of the end the next page is asked for.
    function onScroll() {
        if (!controller.hasMore || controller.isLoading || list.count === 0)
            return
        const maxOffset = list.originY + list.contentHeight - list.height
        if (maxOffset - list.contentY <= 280)
            controller.loadMore()
    }

    header: CustomAppBar {
        objectName: "bookmarksAppBar"
        title: "آگهی‌های ذخیره‌شده"
        centerTitle: true
        blurBackground: true
    }

    BusyIndicator {
        objectName: "bookmarksProgress"
        anchors.centerIn: parent
        visible: controller.isLoading && page.count === 0
        running: visible
    }

    ColumnLayout {
        objectName: "bookmarksErrorView"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: controller.hasError && page.count === 0 && !controller.isLoading
        spacing: 14
        Label {
            objectName: "bookmarksError"
            Layout.fillWidth: true
            text: controller.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#B91C1C"
            font.pixelSize: 14
        }
        Button {
            objectName: "bookmarksRetry"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: "تلاش مجدد"
            onClicked: controller.fetch(true)
        }
    }

    ListView {
        id: list
        objectName: "bookmarksList"
        anchors.fill: parent
        visible: !(controller.isLoading && page.count === 0) && !(controller.hasError && page.count === 0)
        clip: true
        spacing: 10
        // One Tab stop; the arrows move from card to card.
        activeFocusOnTab: count > 0
        model: controller.model
        // Always pullable, also when empty.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        readonly property real pullDistance: Math.max(0, originY - contentY)
        onDragEnded: if (pullDistance > 70) page.pullToRefresh()
        onContentYChanged: page.onScroll()

        header: Item {
            width: list.width
            height: page.count === 0 ? list.height : 8
            Label {
                objectName: "bookmarksEmpty"
                anchors.centerIn: parent
                visible: page.count === 0
                text: "هنوز آگهی ذخیره نکردی."
                color: "#6B7280"
                font.pixelSize: 15
            }
        }
        delegate: AdListCard {
            required property var model
            x: 16
            width: list.width - 32
            adId: model.adId
            title: model.title
            locations: model.locations
            priceText: model.priceText
            imageUrl: model.imageUrl
            publishedAtHuman: model.publishedAtHuman
            view: list
            onTapped: page.openDetail(adId)
            onRemoveRequested: page.remove(adId)
        }
        footer: Item {
            width: list.width
            height: controller.hasMore && page.count > 0 ? 64 : 16
            // Turns only while the next page loads, and only where it is seen.
            ListBusyIndicator {
                objectName: "bookmarksMoreProgress"
                anchors.centerIn: parent
                listView: list
                busy: controller.hasMore && page.count > 0 && controller.isLoading
            }
        }
    }

    Rectangle {
        objectName: "bookmarksPullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: page.refreshing ? 12 : Math.min(list.pullDistance, 90) - 44
        z: 3
        width: 40; height: 40; radius: 20
        color: "white"
        visible: list.visible && (page.refreshing || list.pullDistance > 4)
        border.color: Qt.rgba(0, 0, 0, 0.08)
        BusyIndicator {
            anchors.centerIn: parent
            width: 30; height: 30
            running: parent.visible
            Material.accent: AppTheme.primary
        }
    }
}
