import QtQuick
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The grid of category tiles at the top of the ads list: the level the page's controller
// holds, a back tile below the top level (or after "همه"), and "همه" for all ads of the
// level. A long press on a category is handed to the page, which opens the category sheet
// there. The busy tile shimmers and takes no touch until its action has ended.
Item {
    id: menu
    objectName: "categoryMenu"
    // Laid out right to left by hand, whatever mirroring the host uses.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    required property var controller
    signal longPress(var id, string name)

    // The tile whose action runs: a category id, -1 the back tile, -999 the "همه" tile.
    property var busyId: null
    property bool allAdsMode: false
    property bool parentAllMode: false
    property bool alive: true
    Component.onDestruction: alive = false

    readonly property bool atTopLevel: !controller.canBack && controller.backTo === null
    readonly property bool showBackTile: (controller.canBack && controller.backTo !== null)
                                         || allAdsMode || parentAllMode
    readonly property bool showAllTile: controller.showAll && controller.parentId !== null
    // The tiles as rows, read from the controller only when the level's categories change.
    CategoryTileModel {
        id: tileModel
        controller: menu.controller
        showBack: menu.showBackTile
        showAll: menu.showAllTile
    }
    // The part of the grid the list shows, in the grid's own coordinates (the list moves the
    // grid with its rows): only the tiles there, and a screen's worth around them, are built.
    property real viewportTop: 0
    property real viewportHeight: height
    // Scrolled wholly out of the list's view, nothing of the grid is drawn: a list draws what
    // lies beyond its view as well, and the tiles would cost every frame of a scroll through
    // the ads below them. The tiles stay as they are (the keyboard still reaches them).
    readonly property bool outOfView: viewportTop >= height || viewportTop + viewportHeight <= 0
    opacity: outOfView ? 0 : 1
    // The list is asked to show this stretch of the grid (a tile reached by the keyboard).
    signal revealRequested(real top, real bottom)
    readonly property bool loneBackTile: tileModel.count === 1 && showBackTile
    readonly property string titleCardText: {
        const crumbs = controller.breadcrumbs
        const last = crumbs.length > 0 ? crumbs[crumbs.length - 1].name : ""
        if (allAdsMode)
            return "همه آگهی‌ها"
        if (parentAllMode)
            return "همه آگهی‌های " + (last !== "" ? last : "دسته بالاتر")
        return last !== "" ? last : "دسته جاری"
    }
    readonly property real tileWidth: (width - 16 - 20) / 3
    readonly property int rowCount: Math.ceil(tileModel.count / 3)
    readonly property real gridHeight: rowCount > 0 ? rowCount * 124 - 10 : 0

    // One turn of the shimmer band over a busy tile; it turns only while a tile is busy and
    // the grid is shown.
    property real shimmer: 0
    NumberAnimation on shimmer {
        from: 0; to: 1; duration: 1100; loops: Animation.Infinite
        running: menu.busyId !== null && menu.visible
    }

    implicitHeight: tileModel.count === 0 && !controller.isLoading ? 0
                  : loneBackTile ? 114 + 16
                  : gridHeight + 16

    // Runs `then` once the list reload that `selectCategory` started has ended.
    function afterListLoad(then) {
        if (!controller.isLoading)
            return then()
        const done = function () {
            controller.loadFinished.disconnect(done)
            then()
        }
        controller.loadFinished.connect(done)
    }

    function openCategory(id) {
        busyId = id
        controller.fetchCategories(true, id, function (ok, current) {
            if (!menu.alive)
                return
            // A level asked for since has won: its own action chooses the list's category.
            if (!current) {
                menu.busyId = null
                return
            }
            controller.selectCategory(id)
            afterListLoad(function () {
                if (!menu.alive)
                    return
                menu.allAdsMode = false
                menu.parentAllMode = false
                menu.busyId = null
            })
        })
    }

    function goBackLevel() {
        busyId = -1
        if (allAdsMode) {
            controller.fetchCategories(true, null, function () {
                if (!menu.alive)
                    return
                controller.selectCategory(null, false)
                menu.allAdsMode = false
                menu.parentAllMode = false
                menu.busyId = null
            })
            return
        }
        const target = controller.backTo
        const wasParentAll = parentAllMode
        controller.fetchCategories(true, target, function (ok, current) {
            if (!menu.alive)
                return
            if (!current) {
                menu.busyId = null
                return
            }
            controller.selectCategory(target)
            afterListLoad(function () {
                if (!menu.alive)
                    return
                if (wasParentAll)
                    menu.parentAllMode = false
                menu.busyId = null
            })
        })
    }

    function showAllOfLevel() {
        busyId = -999
        const wasTop = atTopLevel
        controller.fetchCategories(false, controller.parentId, function () {
            if (!menu.alive)
                return
            menu.allAdsMode = wasTop
            menu.parentAllMode = !wasTop
            menu.busyId = null
        })
    }

    // The keyboard: the tiles stand outside the window's Tab order (they are built and
    // recycled as the list scrolls); a stop before them leads Tab in, Tab moves from tile to
    // tile in grid order, and a stop after them leads Shift+Tab back in from the rows.
    // A tile the keyboard moves to before the grid has built it (the page may still be
    // building): it takes the focus once it is there.
    property int _pendingFocus: -1
    property int _pendingReason: Qt.TabFocusReason

    function focusTile(index, reason) {
        if (index < 0 || index >= tileModel.count)
            return
        const top = 8 + Math.floor(index / 3) * 124
        revealRequested(top, top + 114)
        grid.forceLayout()
        const tile = grid.itemAtIndex(index)
        if (tile) {
            _pendingFocus = -1
            tile.focusFromKeyboard(reason)
        } else {
            _pendingFocus = index
            _pendingReason = reason
        }
    }

    function tileReady(tile, index) {
        if (index !== _pendingFocus)
            return
        _pendingFocus = -1
        tile.focusFromKeyboard(_pendingReason)
    }

    function tabFromTile(index, backwards) {
        const step = backwards ? -1 : 1
        // A busy tile takes no focus: on to the one after it.
        for (let target = index + step; target >= 0 && target < tileModel.count; target += step) {
            focusTile(target, backwards ? Qt.BacktabFocusReason : Qt.TabFocusReason)
            const tile = grid.itemAtIndex(target)
            if (!tile || !tile.busy)
                return
        }
        const stop = backwards ? grid.headerItem : grid.footerItem
        const next = stop ? stop.nextItemInFocusChain(!backwards) : null
        if (next)
            next.forceActiveFocus(backwards ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }

    component TilesTabStop: Item {
        signal entered()
        width: 1
        height: 0
        activeFocusOnTab: !menu.loneBackTile
        onActiveFocusChanged: if (activeFocus) entered()
    }

    function tapTile(tile) {
        if (tile.kind === "back")
            goBackLevel()
        else if (tile.kind === "all")
            showAllOfLevel()
        else
            openCategory(tile.id)
    }

    Component {
        id: tileComponent
        CategoryMenuTile {
            width: menu.tileWidth
            height: 114
        }
    }

    // A lone back tile stands beside a title card instead of a grid.
    RowLayout {
        objectName: "categoryMenuLoneRow"
        visible: menu.loneBackTile
        x: 8; y: 8
        width: menu.width - 16
        height: 114
        spacing: 10
        layoutDirection: Qt.RightToLeft
        CategoryMenuTile {
            objectName: "categoryTile_loneBack"
            Layout.preferredWidth: menu.tileWidth
            Layout.preferredHeight: 114
            tile: menu.loneBackTile ? tileModel.get(0) : null
            busy: menu.busyId === -1
            shimmer: menu.shimmer
            onTapped: menu.tapTile(tile)
        }
        Rectangle {
            objectName: "categoryMenuTitleCard"
            Layout.fillWidth: true
            Layout.preferredHeight: 114
            radius: 12
            color: "#FAFAFA"
            border.color: "#EEEEEE"
            Text {
                anchors.fill: parent
                anchors.margins: 12
                text: menu.titleCardText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: "#212121"
            }
        }
    }

    // A window onto the grid: as tall as the part the list shows, moved and scrolled with it,
    // so a level of thousands of categories builds (and recycles) one screen of tiles.
    GridView {
        id: grid
        objectName: "categoryMenuGrid"
        visible: !menu.loneBackTile
        interactive: false
        x: 8
        // One column gap more than the tiles need: with the cells laid right to left, the
        // first tile then ends at the grid's padding.
        width: menu.width - 16 + 10
        readonly property real span: menu.rowCount * 124
        readonly property real windowTop: Math.max(0, Math.min(menu.viewportTop - 8, span - height))
        y: 8 + windowTop
        height: Math.max(0, Math.min(span, menu.viewportHeight))
        contentY: windowTop
        cellWidth: width / 3
        cellHeight: 124
        cacheBuffer: 600
        reuseItems: true
        // No current tile: the grid would hand the focus to it when its tiles change.
        currentIndex: -1
        layoutDirection: Qt.RightToLeft
        model: menu.loneBackTile ? null : tileModel
        // The stops that lead Tab in (before the tiles) and Shift+Tab back in (after them).
        // They lie inside the grid, so that handing the focus on to a tile stays within the
        // grid's own focus scope.
        header: TilesTabStop {
            objectName: "categoryTilesLeadIn"
            onEntered: {
                if (tileModel.count > 0)
                    menu.focusTile(0, Qt.TabFocusReason)
                else
                    menu.tabFromTile(-1, false)
            }
        }
        footer: TilesTabStop {
            objectName: "categoryTilesLeadOut"
            onEntered: {
                if (tileModel.count > 0)
                    menu.focusTile(tileModel.count - 1, Qt.BacktabFocusReason)
                else
                    menu.tabFromTile(0, true)
            }
        }
        delegate: CategoryMenuTile {
            required property int index
            required property string kind
            required property var tileId
            required property string name
            required property var icon
            objectName: "categoryTile_" + (kind === "category" ? tileId : kind)
            width: menu.tileWidth
            height: 114
            tile: ({ kind: kind, id: tileId, name: name, icon: icon })
            tabStop: false
            busy: menu.busyId !== null && menu.busyId === tileId
            shimmer: menu.shimmer
            onTapped: menu.tapTile(tile)
            onLongPressed: if (kind === "category") menu.longPress(tileId, name)
            onTabOut: backwards => menu.tabFromTile(index, backwards)
            Component.onCompleted: menu.tileReady(this, index)
            GridView.onReused: menu.tileReady(this, index)
        }
    }
}
