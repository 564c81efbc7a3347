import QtQuick
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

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

    readonly property var categories: controller ? controller.categories : []
    readonly property bool atTopLevel: !controller.canBack && controller.backTo === null
    readonly property bool showBackTile: (controller.canBack && controller.backTo !== null)
                                         || allAdsMode || parentAllMode
    readonly property bool showAllTile: controller.showAll && controller.parentId !== null
    readonly property var tiles: {
        const list = []
        if (showBackTile)
            list.push({ kind: "back", id: -1, name: "برگشت", icon: [] })
        for (let i = 0; i < categories.length; ++i) {
            const c = categories[i]
            list.push({ kind: "category", id: c.id, name: c.name, icon: c.icon })
        }
        if (showAllTile)
            list.push({ kind: "all", id: -999, name: "همه", icon: [] })
        return list
    }
    // The tiles the views are made from: replaced only when their content changes, so that a
    // notification of the controller about something else does not rebuild a tile under a finger.
    property var shownTiles: []
    property string _tilesKey: ""
    onTilesChanged: {
        const key = JSON.stringify(tiles)
        if (key !== _tilesKey) {
            _tilesKey = key
            shownTiles = tiles
        }
    }
    Component.onCompleted: tilesChanged()
    readonly property bool loneBackTile: tiles.length === 1 && showBackTile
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

    // One turn of the shimmer band over a busy tile; it turns only while a tile is busy and
    // the grid is shown.
    property real shimmer: 0
    NumberAnimation on shimmer {
        from: 0; to: 1; duration: 1100; loops: Animation.Infinite
        running: menu.busyId !== null && menu.visible
    }

    implicitHeight: tiles.length === 0 && !controller.isLoading ? 0
                  : loneBackTile ? 114 + 16
                  : grid.implicitHeight + 16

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
        controller.fetchCategories(true, id, function () {
            if (!menu.alive)
                return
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
        controller.fetchCategories(true, target, function () {
            if (!menu.alive)
                return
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
            tile: menu.loneBackTile ? menu.shownTiles[0] : null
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

    Grid {
        id: grid
        objectName: "categoryMenuGrid"
        visible: !menu.loneBackTile
        x: 8; y: 8
        width: menu.width - 16
        columns: 3
        spacing: 10
        layoutDirection: Qt.RightToLeft
        Repeater {
            model: menu.loneBackTile ? [] : menu.shownTiles
            CategoryMenuTile {
                required property var modelData
                objectName: "categoryTile_" + (modelData.kind === "category" ? modelData.id : modelData.kind)
                width: menu.tileWidth
                height: 114
                tile: modelData
                busy: menu.busyId !== null && menu.busyId === modelData.id
                shimmer: menu.shimmer
                onTapped: menu.tapTile(modelData)
                onLongPressed: if (modelData.kind === "category") menu.longPress(modelData.id, modelData.name)
            }
        }
    }
}
