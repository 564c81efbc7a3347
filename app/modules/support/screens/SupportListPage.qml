import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Support

// The conversations of the signed-in user (tickets and ad chats) with segments, paging and
// pull-to-refresh; signed out, a sign-in gate. The main navigation keeps one for its tab 1
// and calls refreshList() whenever that tab is shown or tapped again.
Page {
    id: page
    objectName: "supportListPage"
    title: "پشتیبانی"

    readonly property var auth: AppSession.authController
    readonly property bool loggedIn: auth !== null && auth !== undefined && auth.isLoggedIn
    property bool wasLoggedIn: false
    property bool isLoadingMore: false
    // The pull-to-refresh indicator is showing.
    property bool refreshing: false
    readonly property alias controller: controller

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F6F7F9" }

    SupportListController {
        id: controller
        onLoadFinished: {
            page.refreshing = false
            page.isLoadingMore = false
        }
    }

    // The main navigation's hook: reloads the first page, through the pull indicator when
    // rows are shown.
    function refreshList() {
        if (!Navigator.isShown(page) || !loggedIn || controller.isLoading)
            return
        if (controller.count > 0)
            showRefreshIndicator()
        else
            controller.fetch(true)
    }

    // The indicator shows over the rows wherever the list was scrolled; the list stays there.
    function showRefreshIndicator() {
        if (!Navigator.isShown(page))
            return
        refreshing = true
        controller.fetch(true)
        if (!controller.isLoading)
            refreshing = false
    }

    function loadMore() {
        isLoadingMore = true
        controller.fetch(false)
        if (!controller.isLoading)
            isLoadingMore = false
    }

    function openThread(supportId) {
        Navigator.push("SupportThreadPage", { supportId: supportId }, function (result) {
            if (result === true && Navigator.isShown(page))
                page.showRefreshIndicator()
        })
    }

    function openCreateTicket() {
        Navigator.push("CreateTicketPage", {}, function (result) {
            if (result === true && Navigator.isShown(page))
                page.showRefreshIndicator()
        })
    }

    // A new sign-in (and the first showing signed in) loads the first page.
    function sessionChanged() {
        if (loggedIn && !wasLoggedIn)
            Qt.callLater(function () {
                if (Navigator.isShown(page) && page.loggedIn)
                    controller.fetch(true)
            })
        wasLoggedIn = loggedIn
    }

    onLoggedInChanged: sessionChanged()
    Component.onCompleted: sessionChanged()

    // The previous account's conversations go at once; another account's session loads its
    // own (a sign-in after a sign-out loads through sessionChanged as well: one load runs).
    Connections {
        target: page.auth
        function onAccountChanged() {
            controller.clearAccountData()
            if (page.auth.isLoggedIn)
                Qt.callLater(function () {
                    if (Navigator.isShown(page) && page.loggedIn)
                        controller.fetch(true)
                })
        }
    }

    header: CustomAppBar {
        objectName: "supportListAppBar"
        title: "پشتیبانی"
        centerTitle: true
        blurBackground: true
        // The back arrow only when this page was pushed over another one.
        showBackButton: page.StackView.view !== null && page.StackView.index > 0
        actions: [
            ToolButton {
                objectName: "supportRefreshButton"
                Accessible.name: "به‌روزرسانی"
                visible: page.loggedIn
                contentItem: MaterialIcon { name: "refresh"; size: 24; color: "#111827" }
                ToolTip.visible: hovered
                ToolTip.text: "بروز‌رسانی"
                onClicked: page.showRefreshIndicator()
            }
        ]
    }

    // ---- Signed out: the sign-in gate --------------------------------------------------
    Item {
        objectName: "supportSignInGate"
        anchors.fill: parent
        visible: !page.loggedIn

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 88; height: 88; radius: 44
                color: "#E3F2FD"
                MaterialIcon { anchors.centerIn: parent; name: "lock_outline"; size: 40; color: AppTheme.primary }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "ورود به حساب کاربری"
                font.pixelSize: 18
                font.bold: true
                color: "#111827"
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "برای مشاهده پیام‌ها و ارسال تیکت به پشتیبانی, لطفاً ابتدا وارد حساب کاربری خود شوید."
                font.pixelSize: 14
                color: "#4B5563"
                lineHeight: 1.3
            }
            Button {
                objectName: "supportSignInButton"
                // Its ring: the style's own focus highlight does not show on its fill.
                FocusRing { anchors.fill: parent.background; controlRadius: 2; visible: parent.visualFocus }
                Accessible.name: "ورود / ثبت‌نام"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.preferredHeight: 50
                highlighted: true
                Material.accent: AppTheme.primary
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: "login"; size: 20; color: "white" }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "ورود / ثبت‌نام"
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                        }
                    }
                }
                onClicked: Navigator.pushNamed("/login")
            }
        }
    }

    // ---- Signed in -----------------------------------------------------------------------
    Item {
        objectName: "supportListContent"
        anchors.fill: parent
        visible: page.loggedIn

        // The segments stay pinned above the scrolling rows.
        Item {
            id: pinnedHeader
            objectName: "supportPinnedHeader"
            width: parent.width
            height: 72
            z: 2
            Rectangle { anchors.fill: parent; color: "#F6F7F9" }
            SegmentsBar {
                anchors.fill: parent
                anchors.margins: 12
                format: controller.format
                onChosen: value => controller.setFormat(value)
            }
        }

        // A failed load: its message between the segments and the rows it left in place, in
        // view however far the list was scrolled.
        Item {
            id: errorBanner
            anchors.top: pinnedHeader.bottom
            width: parent.width
            z: 2
            visible: controller.error !== "" && !(controller.isLoading && controller.count === 0)
            height: visible ? errorBox.height + 12 : 0
            Rectangle {
                id: errorBox
                objectName: "supportListError"
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 24
                height: errorText.implicitHeight + 24
                radius: 12
                color: "#FEF2F2"
                border.color: "#FECACA"
                Label {
                    id: errorText
                    anchors.centerIn: parent
                    width: parent.width - 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    text: controller.error
                    color: "#B91C1C"
                    font.pixelSize: 14
                }
            }
        }

        ListView {
            id: list
            objectName: "supportList"
            anchors.top: errorBanner.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            // One Tab stop; the arrows move between the conversations.
            activeFocusOnTab: count > 0
            model: controller.model
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            // Room at the end, so the new-ticket button never covers the last row.
            bottomMargin: 88
            // Pull further than this past the top and let go to reload.
            readonly property real pullDistance: Math.max(0, originY - contentY)
            onDragEnded: if (pullDistance > 70) page.showRefreshIndicator()

            header: Item {
                width: list.width
                readonly property bool showProgress: controller.isLoading && controller.count === 0
                readonly property bool showEmpty: !controller.isLoading && controller.count === 0 && controller.error === ""
                readonly property real fill: Math.max(120, list.height - 40)
                height: showProgress || showEmpty ? fill : 0

                BusyIndicator {
                    objectName: "supportListProgress"
                    anchors.centerIn: parent
                    visible: parent.showProgress
                    running: visible
                }
                Label {
                    objectName: "supportListEmpty"
                    anchors.centerIn: parent
                    visible: parent.showEmpty
                    text: "فعلاً مکالمه‌ای وجود ندارد."
                    color: "#6B7280"
                    font.pixelSize: 15
                }
            }

            delegate: SupportListItem {
                width: list.width
                onTapped: sid => page.openThread(sid)
            }

            footer: Column {
                width: list.width
                topPadding: 8
                spacing: 8
                ListBusyIndicator {
                    objectName: "supportLoadMoreProgress"
                    anchors.horizontalCenter: parent.horizontalCenter
                    listView: list
                    busy: page.isLoadingMore
                    height: visible ? implicitHeight : 0
                }
                Button {
                    id: loadMoreButton
                    objectName: "supportLoadMoreButton"
                    x: 16
                    width: parent.width - 32
                    visible: !controller.isLoading && controller.hasMore
                    height: visible ? implicitHeight : 0
                    flat: false
                    Material.background: "transparent"
                    Material.foreground: AppTheme.primary
                    Material.elevation: 0
                    background: Rectangle {
                        radius: 10
                        color: parent.down ? "#E3F2FD" : "transparent"
                        border.color: AppTheme.primary
                        border.width: 1
                        implicitHeight: 44
                        FocusRing { controlRadius: 10; visible: loadMoreButton.visualFocus }
                    }
                    text: "بارگذاری بیشتر"
                    onClicked: page.loadMore()
                }
                // Room for the floating button, so it covers no row.
                Item { width: 1; height: 90 }
            }
        }

        // The pull-to-refresh indicator, over the top of the rows.
        Rectangle {
            objectName: "supportPullIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: list.y + (page.refreshing ? 12 : Math.min(list.pullDistance, 90) - 44)
            z: 3
            width: 40; height: 40; radius: 20
            color: "white"
            visible: page.refreshing || list.pullDistance > 4
            border.color: Qt.rgba(0, 0, 0, 0.08)
            BusyIndicator {
                anchors.centerIn: parent
                width: 30; height: 30
                running: parent.visible
                Material.accent: AppTheme.primary
            }
        }

        SupportFab {
            objectName: "supportFab"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            z: 4
            onPressedAction: page.openCreateTicket()
        }
    }

    // ---- File-private views ----------------------------------------------------------------

    // Three equal segments: all, tickets, chats.
    component SegmentsBar: Rectangle {
        id: bar
        property string format: "all"
        signal chosen(string value)
        radius: 14
        color: "#EEF0F3"
        border.color: Qt.rgba(0, 0, 0, 0.05)
        RowLayout {
            anchors.fill: parent
            anchors.margins: 4
            spacing: 4
            Repeater {
                model: [{ label: "همه", value: "all" }, { label: "تیکت", value: "ticket" }, { label: "چت", value: "message" }]
                SegmentButton {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    objectName: "segment_" + modelData.value
                    label: modelData.label
                    selected: bar.format === modelData.value
                    onTapped: bar.chosen(modelData.value)
                }
            }
        }
    }

    component SegmentButton: Rectangle {
        id: segment
        property string label
        property bool selected: false
        signal tapped()
        radius: 11
        color: selected ? "white" : "transparent"
        // The chosen segment: the primary border. The keyboard's ring stands apart from it.
        border.color: selected ? AppTheme.primary : "transparent"
        border.width: selected ? 1 : 0
        // A light shadow under the selected segment.
        Rectangle {
            z: -1
            visible: segment.selected
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: segment.radius
            color: Qt.rgba(0, 0, 0, 0.06)
        }
        Label {
            anchors.centerIn: parent
            text: segment.label
            color: segment.selected ? AppTheme.primary : "#6B7280"
            font.pixelSize: 14
            font.bold: segment.selected
        }
        TabArea {
            radius: segment.radius
            ringOffset: 4
            text: segment.label
            readOn: segment.selected
            onActivated: segment.tapped()
        }
    }
}
