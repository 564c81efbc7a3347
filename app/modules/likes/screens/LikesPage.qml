import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Likes

// The likes other users gave the user's ads, page by page: each card names who liked the ad
// and opens a sheet leading to the ad or to that user's profile. The page makes its own
// controller and starts the first load at once.
Page {
    id: page
    objectName: "likesPage"
    title: "آگهی‌های لایک‌شده"

    readonly property alias controller: controller
    readonly property int count: controller.model.count
    property bool refreshing: false

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F6F7F9" }

    LikesController {
        id: controller
        onFetchEnded: page.refreshing = false
    }

    Component.onCompleted: controller.fetch(true)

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
        objectName: "likesAppBar"
        title: "آگهی‌های لایک‌شده"
        centerTitle: true
        blurBackground: true
    }

    BusyIndicator {
        objectName: "likesProgress"
        anchors.centerIn: parent
        visible: controller.isLoading && page.count === 0
        running: visible
    }

    ColumnLayout {
        objectName: "likesErrorView"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: controller.hasError && page.count === 0 && !controller.isLoading
        spacing: 14
        Label {
            objectName: "likesError"
            Layout.fillWidth: true
            text: controller.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#B91C1C"
            font.pixelSize: 14
        }
        Button {
            objectName: "likesRetry"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: "تلاش مجدد"
            onClicked: controller.fetch(true)
        }
    }

    ListView {
        id: list
        objectName: "likesList"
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
                objectName: "likesEmpty"
                anchors.centerIn: parent
                visible: page.count === 0
                text: "هنوز آگهی لایک نکردی."
                color: "#6B7280"
                font.pixelSize: 15
            }
        }
        delegate: LikeListCard {
            required property var model
            x: 16
            width: list.width - 32
            view: list
            like: ({ adId: model.adId, name: model.name, title: model.title, locations: model.locations,
                     priceText: model.priceText, imageUrl: model.imageUrl, likerId: model.likerId,
                     likerName: model.likerName, sheetLikerName: model.sheetLikerName })
        }
        footer: Item {
            width: list.width
            height: controller.hasMore && page.count > 0 ? 64 : 16
            // Turns only while the next page loads, and only where it is seen.
            ListBusyIndicator {
                objectName: "likesMoreProgress"
                anchors.centerIn: parent
                listView: list
                busy: controller.hasMore && page.count > 0 && controller.isLoading
            }
        }
    }

    Rectangle {
        objectName: "likesPullIndicator"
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
