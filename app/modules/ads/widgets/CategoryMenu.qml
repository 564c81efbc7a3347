import QtQuick
import QtQuick.Controls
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

    // The keyboard: the grid is one Tab stop and its arrows move between the tiles (in
    // reading order: Left is the next tile, right to left). The list, not the grid, scrolls to
    // a tile: the grid only shows the stretch of tiles the list shows.
    function focusTile(index) {
        if (index < 0 || index >= tileModel.count)
            return
        const top = 8 + Math.floor(index / 3) * 124
        revealRequested(top, top + 114)
        grid.forceLayout()
        grid.currentIndex = index
    }

    function arrowKey(event) {
        const step = event.key === Qt.Key_Left ? 1 : event.key === Qt.Key_Right ? -1
                   : event.key === Qt.Key_Down ? 3 : event.key === Qt.Key_Up ? -3 : 0
        if (step === 0 || event.modifiers !== Qt.NoModifier)
            return
        event.accepted = true
        const to = Math.max(0, grid.currentIndex) + step
        if (to >= 0 && to < tileModel.count)
            focusTile(to)
    }

    // The keyboard was on a tile whose action runs: once the new level is shown, it is on its
    // first tile (the pressed tile took no keys while its level loaded).
    property bool _keyboardAwaitsLevel: false
    onBusyIdChanged: {
        if (busyId !== null || !_keyboardAwaitsLevel)
            return
        _keyboardAwaitsLevel = false
        if (loneBackTile) {
            loneTile.takeKeyboard()
        } else if (tileModel.count > 0) {
            focusTile(0)
            // (Still in the grid, the keyboard follows its current tile: it moves once.)
            if (!grid.activeFocus)
                grid.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    function tapTile(tile, fromKeyboard) {
        _keyboardAwaitsLevel = fromKeyboard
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
            id: loneTile
            objectName: "categoryTile_loneBack"
            Layout.preferredWidth: menu.tileWidth
            Layout.preferredHeight: 114
            tile: menu.loneBackTile ? tileModel.get(0) : null
            busy: menu.busyId === -1
            shimmer: menu.shimmer
            onTapped: menu.tapTile(tile, keyboardOn)
        }
        Rectangle {
            objectName: "categoryMenuTitleCard"
            Layout.fillWidth: true
            Layout.preferredHeight: 114
            radius: 12
            color: "#FAFAFA"
            border.color: "#EEEEEE"
            Label {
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
        // No current tile until the keyboard comes (it starts at the first tile in view).
        currentIndex: -1
        layoutDirection: Qt.RightToLeft
        model: menu.loneBackTile ? null : tileModel
        activeFocusOnTab: count > 0
        keyNavigationEnabled: false
        Keys.onPressed: event => menu.arrowKey(event)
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
            view: grid
            busy: menu.busyId !== null && menu.busyId === tileId
            shimmer: menu.shimmer
            onTapped: menu.tapTile(tile, keyboardOn)
            onLongPressed: if (kind === "category") menu.longPress(tileId, name)
            // A tile the keyboard is on stands in the list's view.
            onKeyboardOnChanged: if (keyboardOn) menu.focusTile(index)
        }
    }
}
