import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The browsing screen, tab 0 of the main navigation: the ads app bar (search, city, menu),
// the list of ads with endless paging and pull-to-refresh, a scroll-to-top button, and the
// places of the category grid, the breadcrumbs strip and the filters bar. The page owns its
// AdsController (over its own repository); both go with the page.
Page {
    id: page
    objectName: "adsPage"
    title: "آگهی‌ها"

    readonly property alias controller: controller
    property bool showScrollTop: false
    property bool showBreadcrumbs: true
    property bool openingLocation: false
    // The pull-to-refresh indicator is showing.
    property bool refreshing: false
    // The running pull-to-refresh: a newer one replaces it, and the steps of the older one
    // go no further.
    property int _refreshSerial: 0
    // A pull-to-refresh waits for its list load before the category loads.
    property bool _refreshAwaitsList: false
    property bool closing: false
    property bool dialogOpen: false
    // The category navigation shows its crumbs here once a level has more than one.
    readonly property bool hasBreadcrumbs: controller.breadcrumbs.length > 1
    // The category grid shows the top level (the service names no parent).
    readonly property bool atTopLevel: controller.parentId === undefined || controller.parentId === null

    property real _lastOffset: 0

    font.family: AppTheme.fontFamily
    // No fill of its own: the window beneath (or the root stack's background beside the pages
    // of a wide window) has the page's colour already.
    background: null

    AdsController {
        id: controller
        onLoadFinished: {
            if (page._refreshAwaitsList) {
                page._refreshAwaitsList = false
                // A failed list ends the refresh: its message is shown, and the next pull
                // or retry starts a new one at once.
                if (controller.hasError)
                    page.refreshing = false
                else
                    page.refreshCategories(page._refreshSerial)
            }
        }
        // A new list is shown from its top, crumbs included; so is the message of a failed
        // reload, above the rows it left.
        onRowsReplaced: page.showListTop()
        onReloadFailed: page.showListTop()
    }

    // At start the page's loads go one after the other on one connection rather than opening
    // several at once: the first category level (the stored city is read meanwhile), then the
    // list's first page (the spinner shows until it is in), then the category tree.
    property bool _treeAfterFirstPage: false
    Component.onCompleted: {
        controller.holdPageLoads(true)
        controller.fetchCategories(true, null, function () {
            if (page.closing)
                return
            page._treeAfterFirstPage = true
            controller.holdPageLoads(false)
        })
        controller.initLocationAndFetchAds()
    }
    Connections {
        target: controller
        enabled: page._treeAfterFirstPage
        function onLoadFinished() {
            page._treeAfterFirstPage = false
            if (!page.closing)
                controller.fetchCategoriesFlat()
        }
    }
    Component.onDestruction: closing = true

    // ---- Flows -------------------------------------------------------------------------------

    // Pull-to-refresh: the list from page 1, then the category level shown (or the one whose
    // load failed), then the category tree, one after the other; the indicator stays until
    // the last has ended. A step that fails ends it. A new pull (or a retry) always starts
    // anew: it replaces a refresh still waiting for a silent service.
    function refresh() {
        if (closing)
            return
        ++_refreshSerial
        refreshing = true
        _refreshAwaitsList = true
        controller.fetchAds(true)
    }

    function refreshCategories(serial) {
        controller.fetchCategories(true, controller.levelToReload(), function (ok) {
            if (page.closing || serial !== page._refreshSerial)
                return
            if (!ok) {
                page.refreshing = false
                return
            }
            controller.fetchCategoriesFlat(function () {
                if (!page.closing && serial === page._refreshSerial)
                    page.refreshing = false
            })
        })
    }

    // The tab tapped again: what failed to load is loaded again.
    function retryFailedLoads() {
        if (!closing && controller.hasFailedLoads)
            refresh()
    }

    // The keyboard on a control of the crumb strip holds the strip open: folded, it would
    // hide the control the user is on.
    readonly property bool keyboardInCrumbs: {
        for (let item = Window.activeFocusItem; item; item = item.parent) {
            if (item === breadcrumbsBox)
                return true
        }
        return false
    }
    onKeyboardInCrumbsChanged: if (keyboardInCrumbs) showBreadcrumbs = true

    // Returns whether the list moved towards its end.
    function scrollListener() {
        const offset = list.contentY - list.originY
        if (offset > 400 && !showScrollTop)
            showScrollTop = true
        else if (offset <= 400 && showScrollTop)
            showScrollTop = false
        // Back at the top (by the scroll-to-top button or a new list) the crumbs show.
        if (offset <= 0 && !showBreadcrumbs)
            showBreadcrumbs = true
        else if (!scrollTopAnimation.running) {
            if (offset > _lastOffset && offset > 0 && showBreadcrumbs && !keyboardInCrumbs)
                showBreadcrumbs = false
            else if (offset < _lastOffset && !showBreadcrumbs)
                showBreadcrumbs = true
        }
        const towardsEnd = offset > _lastOffset
        _lastOffset = offset
        return towardsEnd
    }

    // Near the end of the list the next page is asked for on every scroll: the user's,
    // either way, a wheel turn against an end where the list cannot move included (so a
    // failed page is asked for again where the list rests), and any other move towards the
    // end. The list settling after a reload is no scroll. The controller decides: after a
    // failure one retry per gesture, after a short pause.
    function checkEndReached(scrolled) {
        const maxExtent = list.contentHeight - list.height
        const offset = list.contentY - list.originY
        if (scrolled && offset >= maxExtent - 200)
            controller.scrolledNearEnd()
    }

    // Scrolls the list just enough to show the stretch from `top` to `bottom` of its content.
    function revealInList(top, bottom) {
        const offset = list.contentY - list.originY
        if (top < offset)
            list.contentY = list.originY + top - 8
        else if (bottom > offset + list.height)
            list.contentY = list.originY + bottom - list.height + 8
    }

    // The list moved by the page itself (no scroll of the user's: it asks for nothing).
    property bool _following: false
    // A message that took the place of the spinner at the end of the list, where the list
    // rested, is brought into view whole.
    function followEnd() {
        _following = true
        list.contentY = Math.max(list.originY, list.originY + list.contentHeight + list.bottomMargin - list.height)
        _following = false
    }

    function showListTop() {
        scrollTopAnimation.stop()
        _following = true
        list.contentY = list.originY
        _following = false
    }

    function scrollToTop() {
        scrollTopAnimation.from = list.contentY
        scrollTopAnimation.to = list.originY
        scrollTopAnimation.restart()
    }

    // The back key: below the top category level it returns the grid to the top level and
    // keeps the page; at the top level the page may be left.
    function onWillPopWithCtrl() {
        if (atTopLevel)
            return true
        controller.fetchCategories(true, null)
        return false
    }

    function handleBackKey() {
        if (onWillPopWithCtrl() && Navigator.canPop() && Navigator.stack.currentItem === page)
            Navigator.pop()
    }

    // Opens the search dialog with the current search; its answer (an empty text too)
    // becomes the new search, a dismissal changes nothing.
    function openSearchDialog() {
        const dialog = searchDialogComponent.createObject(page.Overlay.overlay,
                                                          { initialQuery: controller.query })
        dialogOpen = true
        dialog.finished.connect(function (result) {
            dialog.destroy()
            if (page.closing)
                return
            page.dialogOpen = false
            if (result !== undefined)
                controller.searchAds(result)
        })
        dialog.open()
        return dialog
    }

    // The category sheet opens on the whole flat category tree; while there is none to show
    // the user is told so.
    function openCategoryFlow(startRootId, startRootName) {
        const open = function () {
            if (page.closing)
                return
            if (controller.categoriesFlat.length === 0)
                SnackBar.show("دسته‌بندی‌ای برای نمایش یافت نشد.", { duration: 4000 })
            else
                openCategorySheet(startRootId, startRootName)
        }
        if (controller.categoriesFlat.length === 0) {
            // A failed load ends the flow quietly.
            controller.fetchCategoriesFlat(function (ok) { if (ok) open() })
        } else {
            open()
        }
    }

    function openCategorySheet(startRootId, startRootName) {
        const flat = controller.categoriesFlat
        const given = function (v) { return v !== null && v !== undefined }
        let rootId = given(startRootId) ? startRootId : controller.categoriesFlatRootId()
        let title = given(startRootName) ? startRootName : controller.categoriesFlatRootName()
        // Without a root id the tree's own shape tells: nodes without a parent (read as 0)
        // are the top level; otherwise the parent of the first node that has one.
        let topLevelAtZero = false
        if ((!given(rootId) || rootId === 0) && flat.length > 0) {
            topLevelAtZero = flat.some(node => node.parentId === 0)
            rootId = topLevelAtZero ? 0 : flat[0].parentId
            const rootName = controller.categoriesFlatRootName()
            title = given(rootName) ? rootName : "انتخاب دسته‌بندی"
        }
        if (!given(rootId) || (rootId === 0 && !topLevelAtZero)) {
            SnackBar.show("دسته‌بندی‌ها حاضر نیستند. دوباره تلاش کنید.", { duration: 4000 })
            return null
        }
        const sheet = categorySheetComponent.createObject(page, {
            items: flat, rootId: rootId, rootTitle: given(title) ? title : "..." })
        sheet.open()
        return sheet
    }

    function onCategoryChosen(node) {
        controller.fetchCategories(false, node.id, function (ok, current) {
            // A level asked for since has won: its own action chooses the list's category.
            if (!page.closing && current)
                controller.selectCategory(node.id)
        })
    }

    // Show-all: back to the top level, no category and one reload from page 1.
    function onCategoryShowAll() {
        controller.fetchCategories(true, null, function (ok, current) {
            if (page.closing || !current)
                return
            controller.selectCategory(null, false)
            if (controller.activeFilterCount > 0)
                controller.clearAllFilters()
            else
                controller.fetchAds(true)
        })
    }

    // The city sheet opens on the list of cities; while that list is not there the user is
    // told so. Taps are ignored while a city list is being prepared.
    function openCityFlow() {
        if (openingLocation || controller.isLoadingLocations)
            return
        openingLocation = true
        const open = function () {
            if (page.closing)
                return
            openingLocation = false
            if (controller.locationsFlat.length === 0)
                SnackBar.show("لیست شهرها آماده نیست. دوباره تلاش کنید.", { duration: 4000 })
            else
                openLocationSheet()
        }
        if (controller.locationsFlat.length === 0 || controller.locationsDepth !== 2)
            controller.fetchLocationsFlat(open)
        else
            open()
    }

    function openLocationSheet() {
        const rootId = controller.locationsFlatRootId
        const sheet = locationSheetComponent.createObject(page, {
            items: controller.locationsFlat, rootId: rootId === null || rootId === undefined ? 0 : rootId })
        sheet.open()
        return sheet
    }

    // Escape and the back key (the navigator asks the page in front, or the main navigation
    // its tab's page).
    function backKey() {
        if (page.visible && !page.dialogOpen)
            handleBackKey()
    }

    Component {
        id: searchDialogComponent
        AdsSearchDialog {}
    }

    // The two sheets: slid up from the bottom over a dimmed page; a tap outside closes them.
    Component {
        id: categorySheetComponent
        AdsPageSheet {
            id: categorySheet
            objectName: "categorySheet"
            PopupName { popup: categorySheet; text: categoryMenu.navigation.title }
            property alias items: categoryMenu.items
            property alias rootId: categoryMenu.rootId
            property alias rootTitle: categoryMenu.rootTitle
            heightFactor: 0.8
            barrierLabel: "بستن دسته‌بندی‌ها"
            CategoryFlatMenu {
                id: categoryMenu
                anchors.fill: parent
                onCloseRequested: categorySheet.close()
                onSelect: node => page.onCategoryChosen(node)
                onShowAll: page.onCategoryShowAll()
            }
        }
    }

    Component {
        id: locationSheetComponent
        AdsPageSheet {
            id: locationSheet
            objectName: "locationSheet"
            PopupName { popup: locationSheet; text: "انتخاب شهر" }
            property alias items: locationMenu.items
            property alias rootId: locationMenu.rootId
            heightFactor: 0.86
            barrierLabel: "بستن انتخاب شهر"
            surface: "#F7F7F7"
            LocationFlatMenu {
                id: locationMenu
                anchors.fill: parent
                onCloseRequested: locationSheet.close()
                onSelect: (id, name) => controller.setLocation(id, name)
                onAllIran: controller.setLocation(1, "همه ایران")
            }
        }
    }

    header: AdsAppBar {
        id: appBar
        locationName: controller.locationName
        isLocationLoading: page.openingLocation || controller.isLoadingLocations
        searchQuery: controller.query
        onSearchTap: page.openSearchDialog()
        onLocationTap: page.openCityFlow()
        onMenuTap: page.openCategoryFlow(null, null)
        onClearSearch: controller.searchAds("")
    }

    // ---- Body --------------------------------------------------------------------------------

    ColumnLayout {
        id: body
        anchors.fill: parent
        spacing: 0

        // The breadcrumbs strip: 48 high while the user scrolls up or stands still, folded
        // while scrolling down; absent with fewer than two crumbs.
        Item {
            id: breadcrumbsBox
            objectName: "adsBreadcrumbsBox"
            Layout.fillWidth: true
            Layout.preferredHeight: page.hasBreadcrumbs && page.showBreadcrumbs ? 48 : 0
            visible: page.hasBreadcrumbs
            clip: true
            Behavior on Layout.preferredHeight { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            BreadcrumbsBar {
                objectName: "adsBreadcrumbsSlot"
                anchors.top: parent.top
                width: parent.width
                controller: page.controller
            }
        }

        Item {
            id: listArea
            objectName: "adsListArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Nothing to show yet: the spinner stands where the rows will be. The list (with
            // the category grid) stays, so a failed load can be pulled to load again.
            readonly property bool showSpinner: controller.isLoading && controller.count === 0

            // The list passes on a wheel turn it cannot follow, at either end: one against
            // the end still counts as a scroll there.
            WheelHandler {
                objectName: "adsListEndWheel"
                target: null
                enabled: list.visible
                onWheel: page.checkEndReached(true)
            }

            BusyIndicator {
                objectName: "adsLoading"
                anchors.centerIn: parent
                z: 2
                visible: listArea.showSpinner
                running: visible
            }

            ListView {
                id: list
                objectName: "adsList"
                anchors.fill: parent
                clip: true
                model: controller.ads
                reuseItems: true
                cacheBuffer: 800
                // One Tab stop for the rows, after the category grid and the message above
                // them: the arrows move between the rows. No current row until the keyboard
                // comes (it starts at the first row in view).
                activeFocusOnTab: count > 0
                keyNavigationEnabled: true
                currentIndex: -1
                // Scrolls (and pulls to refresh) even when the rows do not fill it.
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                // Room at the end, so the scroll-to-top button never covers the last row.
                bottomMargin: 88

                readonly property real pullDistance: Math.max(0, originY - contentY)
                onDragEnded: if (pullDistance > 70) page.refresh()
                // The list is drawn down past its top, or is on its way back: a pull to
                // refresh, which asks for the first page and never for the next one.
                property bool pulling: false
                onMovementEnded: pulling = false
                onContentYChanged: {
                    if (dragging && contentY < originY)
                        pulling = true
                    const scrolled = page.scrollListener() || moving
                    if (!page._following && !pulling)
                        page.checkEndReached(scrolled)
                    atTop = contentY - originY <= 1
                    restingNearEnd = contentY - originY >= contentHeight - height - 200
                }
                // Where the list rested at its last move (not recomputed when rows or the
                // footer change under it).
                property bool restingNearEnd: false
                // The category grid above the rows can arrive or change height after the rows:
                // a list shown from its top stays at its top, grid included.
                property bool atTop: true
                onOriginYChanged: if (atTop && !moving) contentY = originY

                header: Column {
                    width: list.width
                    // The category grid's place at the top of the list.
                    CategoryMenu {
                        objectName: "adsCategoryGridSlot"
                        width: parent.width
                        height: implicitHeight
                        controller: page.controller
                        // The grid stands at the top of the list's content.
                        viewportTop: list.contentY - list.originY
                        viewportHeight: list.height
                        onLongPress: (id, name) => page.openCategoryFlow(id, name)
                        onRevealRequested: (top, bottom) => page.revealInList(top, bottom)
                    }
                    Rectangle { width: parent.width; height: 1; color: "#F1F1F4" }
                    // A failed reload: its message above the rows it left in place, and a way
                    // to load again besides pulling the list. (A failed further page tells
                    // at the list's end.)
                    Item {
                        width: parent.width
                        height: visible ? errorBox.height + 24 : 0
                        visible: controller.hasError && !controller.isLoading && !controller.furtherPageFailed
                        Rectangle {
                            id: errorBox
                            objectName: "adsErrorBox"
                            x: 12
                            y: 12
                            width: parent.width - 24
                            height: errorColumn.implicitHeight + 20
                            radius: 12
                            color: "#FEF2F2"
                            border.color: "#FECACA"
                            Column {
                                id: errorColumn
                                anchors.centerIn: parent
                                width: parent.width - 24
                                spacing: 6
                                Label {
                                    font.weight: Font.Normal
                                    objectName: "adsError"
                                    width: parent.width
                                    text: controller.error
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignHCenter
                                    color: "#B3261E"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                }
                                Button {
                                    objectName: "adsRetryButton"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    flat: true
                                    text: "تلاش دوباره"
                                    font.family: AppTheme.fontFamily
                                    Material.foreground: "#B3261E"
                                    onClicked: page.refresh()
                                }
                            }
                        }
                    }
                }

                delegate: Column {
                    id: rowBox
                    required property var ad
                    required property int index
                    width: list.width
                    AdListItem {
                        width: rowBox.width
                        ad: rowBox.ad
                        view: list
                    }
                    Rectangle { width: rowBox.width; height: 1; color: "#F1F1F4" }
                }

                footer: Column {
                    width: list.width
                    // A further page failed: its message where the page was to come, and a
                    // retry that asks for that page.
                    Item {
                        width: list.width
                        height: visible ? pageErrorBox.height + 24 : 0
                        visible: controller.furtherPageFailed && !controller.isLoading
                        onVisibleChanged: if (visible && list.restingNearEnd) Qt.callLater(page.followEnd)
                        Rectangle {
                            id: pageErrorBox
                            objectName: "adsPageErrorBox"
                            x: 12
                            y: 12
                            width: parent.width - 24
                            height: pageErrorColumn.implicitHeight + 20
                            radius: 12
                            color: "#FEF2F2"
                            border.color: "#FECACA"
                            Column {
                                id: pageErrorColumn
                                anchors.centerIn: parent
                                width: parent.width - 24
                                spacing: 6
                                Label {
                                    font.weight: Font.Normal
                                    objectName: "adsPageError"
                                    width: parent.width
                                    text: controller.furtherPageFailed ? controller.error : ""
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignHCenter
                                    color: "#B3261E"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                }
                                Button {
                                    objectName: "adsPageRetryButton"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    flat: true
                                    text: "تلاش دوباره"
                                    font.family: AppTheme.fontFamily
                                    Material.foreground: "#B3261E"
                                    onClicked: controller.loadMore()
                                }
                            }
                        }
                    }
                    Item {
                        objectName: "adsLoadMoreRow"
                        width: list.width
                        // Not under nothing: a failed first page shows its message alone; nor
                        // under the message of a failed further page.
                        // A failed reload asked again from here loads here too.
                        visible: (controller.hasMore || (controller.isLoading && !controller.isRefreshing))
                                 && controller.count > 0
                                 && !(controller.furtherPageFailed && !controller.isLoading)
                        height: visible ? moreSpinner.implicitHeight + 32 : 0
                        // Turns only while the next page loads (a reload has its own indicator),
                        // and only where it is seen.
                        ListBusyIndicator {
                            id: moreSpinner
                            objectName: "adsLoadMoreSpinner"
                            anchors.centerIn: parent
                            listView: list
                            busy: controller.isLoading && !controller.isRefreshing
                        }
                    }
                }

                NumberAnimation {
                    id: scrollTopAnimation
                    target: list
                    property: "contentY"
                    duration: 400
                    easing.type: Easing.OutCubic
                }
            }

            // The pull-to-refresh indicator, over the top of the rows.
            Rectangle {
                objectName: "adsPullIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                readonly property bool busy: page.refreshing || (controller.isRefreshing && controller.count > 0)
                y: busy ? 12 : Math.min(list.pullDistance, 90) - 44
                z: 3
                width: 40; height: 40; radius: 20
                color: "white"
                visible: busy || list.pullDistance > 4
                border.color: Qt.rgba(0, 0, 0, 0.08)
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 30; height: 30
                    running: parent.visible
                    Material.accent: AppTheme.primary
                }
            }
        }

        // The filters of the current category, under the list; the filter button lists them
        // all in a sheet.
        AdsFiltersBar {
            id: filtersBar
            objectName: "adsFiltersBar"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            controller: page.controller
            rowHeight: 36
            onFilterTap: filtersBar.openFilterList()
        }
    }

    // Where a floating action button goes, raised to clear the filters bar.
    Item {
        id: scrollTopButton
        objectName: "adsScrollTopButton"
        visible: page.showScrollTop
        width: 64
        height: 64
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 16 + 55
        z: 10

        // A soft dark shadow, 4 px down: rings fading outwards stand in for the blur.
        Repeater {
            model: 5
            Rectangle {
                required property int index
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 4
                width: 64 + 2 * (index + 1)
                height: width
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.25 / (index + 2))
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 32
            color: "#CC1976D2"
            MaterialIcon { anchors.centerIn: parent; name: "arrow_upward"; size: 32; color: "#FFFFFF" }
        }
        TapArea {
            objectName: "adsScrollTopTap"
            radius: 32
            text: "رفتن به بالای فهرست"
            onActivated: page.scrollToTop()
        }
    }
}
