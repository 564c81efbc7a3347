import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Follows

// What both ads tabs of the network page show: a progress indicator while the first load
// runs, the cards with pull-to-refresh, a grey text when there is nothing, or, after a failed
// load with nothing to show, the failure with a retry button.
Item {
    id: tab

    property var model: null
    property bool loading: false
    property string emptyText
    // The last load failed; `failureText` says more when it can.
    property bool failed: false
    property string failureText
    property bool showOwner: false
    property bool showManage: false
    // The pull-to-refresh indicator is showing; it ends with the load.
    property bool refreshing: false
    // Room at the foot that the list leaves free for what the page lays over it.
    property real footInset: 0
    readonly property int count: model ? model.count : 0

    signal refreshRequested()
    signal cardTapped(int row, var adId)

    onLoadingChanged: if (!loading) refreshing = false

    function pullToRefresh() {
        refreshing = true
        refreshRequested()
        if (!loading)
            refreshing = false
    }

    BusyIndicator {
        objectName: tab.objectName + "Progress"
        anchors.centerIn: parent
        visible: tab.loading && tab.count === 0
        running: visible
    }

    Label {
        objectName: tab.objectName + "Empty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !tab.loading && tab.count === 0 && !tab.failed
        text: tab.emptyText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#6B7280"
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
    }

    Column {
        objectName: tab.objectName + "Failure"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        visible: !tab.loading && tab.count === 0 && tab.failed

        Label {
            objectName: tab.objectName + "FailureText"
            width: parent.width
            text: "بارگذاری آگهی‌ها انجام نشد." + (tab.failureText !== "" ? "\n" + tab.failureText : "")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            color: "#B91C1C"
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        Button {
            objectName: tab.objectName + "Retry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "تلاش دوباره"
            font.family: AppTheme.fontFamily
            onClicked: tab.refreshRequested()
        }
    }

    ListView {
        id: list
        objectName: tab.objectName + "List"
        anchors.fill: parent
        anchors.bottomMargin: tab.footInset
        visible: tab.count > 0
        clip: true
        spacing: 10
        // One Tab stop; the arrows move from card to card.
        activeFocusOnTab: count > 0
        model: tab.model
        // Pullable even when the cards do not fill the tab.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        readonly property real pullDistance: Math.max(0, originY - contentY)
        onDragEnded: if (pullDistance > 70) tab.pullToRefresh()

        header: Item { width: 1; height: 4 }
        footer: Item { width: 1; height: 16 }
        delegate: AdListCard {
            required property var model
            required property int index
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
            width: list.width - 32
            showOwner: tab.showOwner
            showManage: tab.showManage
            view: list
            onTapped: tab.cardTapped(index, adId)
        }
    }

    Rectangle {
        objectName: tab.objectName + "PullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: tab.refreshing ? 12 : Math.min(list.pullDistance, 90) - 44
        z: 3
        width: 40; height: 40; radius: 20
        color: "white"
        visible: list.visible && (tab.refreshing || list.pullDistance > 4)
        border.color: Qt.rgba(0, 0, 0, 0.08)
        BusyIndicator {
            anchors.centerIn: parent
            width: 30; height: 30
            running: parent.visible
            Material.accent: AppTheme.primary
        }
    }
}
