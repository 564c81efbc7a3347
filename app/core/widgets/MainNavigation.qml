import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// The shell after onboarding and sign-in: five tab pages above a flat bottom tab bar. A tab's
// page is built the first time the tab is shown and kept while the shell lives; the support
// list reloads whenever its tab is entered or tapped again, another tab's page loads again
// what it failed to load when its tab is tapped again; a tapped notification handed
// over by PushNavigationService opens the notification dialog.
Page {
    id: shell
    objectName: "mainNavigation"
    title: tabs[currentIndex].label

    property int currentIndex: 0
    property var visitedTabs: [0]

    // Tab bar order; the page of each tab comes from the page registry.
    readonly property var tabs: [
        { label: "آگهی‌ها", icon: "campaign", page: "AdsPage", properties: {} },
        { label: "چت", icon: "support_agent", page: "SupportListPage", properties: {} },
        { label: "ثبت آگهی", icon: "add", page: "AddPage", properties: {} },
        { label: "شبکه", icon: "groups", page: "FollowsPage", properties: { initialTab: 0 } },
        { label: "تنظیمات", icon: "location_history", page: "SettingsPage", properties: {} }
    ]
    readonly property int supportTab: 1

    // No background of its own: every tab's page and the tab bar cover the shell, and the
    // window beneath has the same colour.
    background: null

    // The page of a tab, or null while the tab has not been visited.
    function pageAt(index) {
        const slot = slots.itemAt(index)
        return slot ? slot.item : null
    }

    function isVisited(index) {
        return visitedTabs.indexOf(index) >= 0
    }

    // Arguments a tab's page is built with instead of its own, by tab index: a page asked for
    // through showKeptPage before its tab was first shown.
    property var tabArguments: ({})

    // Whether a tab shows pages of `typeName` (the navigator's showKept asks).
    function keepsPage(typeName) {
        return tabs.some(tab => tab.page === typeName)
    }

    // Shows the tab whose page is of `typeName`, with `properties`: a page not built yet is
    // built with them; a page kept from an earlier visit gets them through its reopen()
    // when it has one. Answers the page.
    function showKeptPage(typeName, properties) {
        const index = tabs.findIndex(tab => tab.page === typeName)
        if (index < 0)
            return null
        if (isVisited(index)) {
            const page = pageAt(index)
            if (page && typeof page.reopen === "function")
                page.reopen(properties)
        } else {
            const withArguments = Object.assign({}, tabArguments)
            withArguments[index] = properties
            tabArguments = withArguments
        }
        if (index !== currentIndex)
            handleTabTap(index)
        return pageAt(index)
    }

    function handleTabTap(index) {
        if (index !== currentIndex) {
            if (!isVisited(index))
                visitedTabs = visitedTabs.concat([index])
            currentIndex = index
            if (index === supportTab)
                afterNextFrame(refreshSupportList)
        } else if (index === supportTab) {
            refreshSupportList()
        } else {
            // Tapped again: a page loads again what it failed to load.
            const page = pageAt(index)
            if (page && typeof page.retryFailedLoads === "function")
                page.retryFailedLoads()
        }
    }

    // Escape and the back key never leave the shell; the shown tab's page may use them
    // (the ads page returns to the top category level).
    function backKey() {
        const page = pageAt(currentIndex)
        if (page && typeof page.backKey === "function")
            page.backKey()
    }

    function refreshSupportList() {
        const page = pageAt(supportTab)
        if (page && typeof page.refreshList === "function")
            page.refreshList()
    }

    // Runs `callback` once the next frame has been produced (or soon, when nothing is drawn).
    function afterNextFrame(callback) {
        frameWaiter.callbacks.push(callback)
        frameWaiter.armed = true
        frameFallback.restart()
        if (shell.Window.window)
            shell.Window.window.update()
    }

    function handlePushIfAny() {
        const message = PushNavigationService.takePendingMessage()
        if (message)
            showNotificationDialog(message)
    }

    // Opens the dialog for a handed-over message; it is destroyed once closed.
    function showNotificationDialog(message) {
        const dialog = notificationDialog.createObject(shell.Overlay.overlay, { message: message })
        dialog.closed.connect(function () { dialog.destroy() })
        dialog.open()
        return dialog
    }

    QtObject {
        id: frameWaiter
        property bool armed: false
        property var callbacks: []
        function fire() {
            armed = false
            frameFallback.stop()
            const pending = callbacks
            callbacks = []
            pending.forEach(callback => callback())
        }
    }

    Connections {
        target: shell.Window.window
        enabled: frameWaiter.armed
        // Emitted on the UI thread as a frame begins; the call waits until that frame is done.
        function onAfterAnimating() {
            if (frameWaiter.armed)
                Qt.callLater(frameWaiter.fire)
        }
    }

    Timer {
        id: frameFallback
        interval: 100
        onTriggered: if (frameWaiter.armed) frameWaiter.fire()
    }

    Connections {
        target: PushNavigationService
        function onMessageHandedOver() {
            shell.handlePushIfAny()
        }
    }

    Component.onCompleted: afterNextFrame(handlePushIfAny)

    Component {
        id: notificationDialog
        NotificationDialog {}
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // A hairline between the top of the window and the content.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(0, 0, 0, 0.08)
        }

        StackLayout {
            id: pages
            objectName: "mainNavigationPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell.currentIndex

            Repeater {
                id: slots
                model: shell.tabs.length
                Loader {
                    objectName: "tabSlot" + index
                    // Latched: once visited, the page stays.
                    active: shell.isVisited(index)
                    asynchronous: false
                    onActiveChanged: if (active && !item) load()
                    Component.onCompleted: if (active) load()
                    function load() {
                        const tab = shell.tabs[index]
                        const properties = shell.tabArguments[index] !== undefined ? shell.tabArguments[index]
                                                                                   : tab.properties
                        setSource(Navigator.pageUrl(tab.page), Navigator.pageProperties(tab.page, properties))
                    }
                }
            }
        }

        Rectangle {
            id: tabBar
            objectName: "mainTabBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 58
            color: AppTheme.surface
            // Always the shown page's tab, whichever way it was reached (a tap, or a page
            // shown through showKeptPage): taps only ask the shell to switch.
            readonly property int selectedIndex: shell.currentIndex

            Rectangle {
                anchors.top: parent.top
                width: parent.width
                height: 1
                color: Qt.rgba(0, 0, 0, 0.06)
            }

            Row {
                anchors.fill: parent
                Repeater {
                    model: shell.tabs
                    delegate: Item {
                        id: tabItem
                        objectName: "tab" + index
                        required property int index
                        required property var modelData
                        readonly property bool selected: tabBar.selectedIndex === index
                        readonly property color tint: selected ? AppTheme.primary
                                                               : Qt.rgba(AppTheme.textOnSurface.r, AppTheme.textOnSurface.g,
                                                                         AppTheme.textOnSurface.b, 0.62)
                        width: tabBar.width / shell.tabs.length
                        height: tabBar.height

                        Column {
                            anchors.centerIn: parent
                            spacing: 2
                            MaterialIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: tabItem.modelData.icon
                                size: 24
                                color: tabItem.tint
                                Behavior on color { ColorAnimation { duration: 150 } }
                            }
                            Label {
                                objectName: "tabLabel" + tabItem.index
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tabItem.modelData.label
                                color: tabItem.tint
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                font.weight: tabItem.selected ? Font.Bold : Font.Normal
                                Behavior on color { ColorAnimation { duration: 150 } }
                            }
                        }

                        TabArea {
                            objectName: "tabArea" + tabItem.index
                            radius: 12
                            ringOffset: -3
                            text: tabItem.modelData.label
                            readOn: tabItem.selected
                            onActivated: shell.handleTabTap(tabItem.index)
                        }
                    }
                }
            }
        }
    }
}
