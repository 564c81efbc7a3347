import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The frosted bar under the ads list that offers the current category's filters: the filter
// button with the number applied, then the applied filters (accent colour, with a clear
// button) and after them the others. A chip opens the filter sheet once the filter's field
// definition has arrived. Takes no space while the category offers no filter.
Item {
    id: bar
    objectName: "adsFiltersBar"

    property AdsController controller
    // The height of the row of chips.
    property real rowHeight: 36
    // Cleared when the bar leaves the screen: late answers then open nothing.
    property bool shown: true
    readonly property bool hasFilters: controller !== null && controller.filters.length > 0
    // The button, the applied filters and the others, as shown.
    property var entries: []

    signal filterTap()

    visible: hasFilters
    implicitHeight: hasFilters ? rowHeight + 8 + 10 : 0
    clip: true

    Component.onDestruction: shown = false

    function buttonLabel() {
        const count = controller ? controller.activeFilterCount : 0
        return count > 0 ? count + " فیلتر" : "فیلتر"
    }

    // Rebuilt only when what is shown changes, so the row keeps its scroll position while
    // the list loads.
    function rebuild() {
        const next = [{ kind: "button" }]
        if (controller) {
            const applied = controller.activeFilters
            const appliedIds = {}
            for (let i = 0; i < applied.length; ++i) {
                appliedIds[applied[i].id] = true
                // An applied chip shows the label its value was applied with.
                const active = controller.getActiveFilter(applied[i].id)
                next.push({ kind: "active", id: applied[i].id,
                            label: active ? active.label : applied[i].label, filterLabel: applied[i].label })
            }
            const offered = controller.filters
            for (let i = 0; i < offered.length; ++i) {
                if (!appliedIds[offered[i].id])
                    next.push({ kind: "inactive", id: offered[i].id, label: offered[i].label })
            }
        }
        if (JSON.stringify(next) !== JSON.stringify(entries))
            entries = next
    }

    Component.onCompleted: rebuild()
    onControllerChanged: rebuild()
    Connections {
        target: bar.controller
        function onChanged() { bar.rebuild() }
    }

    function isBusy(id) {
        if (!controller)
            return false
        const key = String(id)
        return controller.openingFilterChips[key] === true || controller.loadingFilterSchemas[key] === true
    }

    // Fetches the filter's definition (and, for a location filter, the place tree it lists),
    // then opens the sheet. The chip's opening mark keeps a second tap from opening another.
    function openFilterSheet(entry) {
        // The offered filter itself: an applied chip shows its value's label instead.
        const filter = { id: entry.id, label: entry.filterLabel !== undefined ? entry.filterLabel : entry.label }
        const id = filter.id
        if (controller.isOpeningFilterChip(id))
            return
        controller.setOpeningFilterChip(id, true)
        const ctrl = controller
        const finish = function () {
            // The page (and its controller) may be gone when a sheet closes with it.
            if (!ctrl || typeof ctrl.isOpeningFilterChip !== "function")
                return
            if (ctrl.isOpeningFilterChip(id))
                ctrl.setOpeningFilterChip(id, false)
        }
        ctrl.fetchCategoryFilterSchema(id, function (schema) {
            if (!bar.shown)
                return finish()
            if (!schema) {
                SnackBar.show("خطا در دریافت اطلاعات فیلتر", { duration: 4000 })
                return finish()
            }
            const open = function () {
                const sheet = sheetComponent.createObject(bar, { filter: filter, schema: schema })
                if (!sheet)
                    return finish()
                sheet.closed.connect(finish)
                sheet.open()
                ctrl.clearOpeningChipAfterNextFrame(id, bar.Window.window)
            }
            if (schema.type !== "location")
                return open()
            if (ctrl.locationsFlat.length > 0 && ctrl.locationsDepth === 3)
                return open()
            ctrl.fetchLocationsFlatForFilter(function () {
                if (!bar.shown)
                    return finish()
                if (ctrl.locationsFlat.length === 0) {
                    SnackBar.show("لوکیشن‌ها دریافت نشدند.", { duration: 4000 })
                    return finish()
                }
                open()
            })
        })
    }

    // The filter button's sheet: every filter of the level, the applied ones first with their
    // values; a row opens that filter's sheet as its chip does.
    function openFilterList() {
        if (!controller || !hasFilters)
            return null
        const sheet = listSheetComponent.createObject(bar)
        if (sheet)
            sheet.open()
        return sheet
    }

    FrostedBackground {
        anchors.fill: parent
        // Under the list, not over it: only the page's colour lies beneath the bar.
        beneath: AppTheme.background
    }

    BottomWavePainter {
        objectName: "adsFiltersBarWave"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 10
    }

    Rectangle {
        // A hairline between the list and the bar.
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: "#F1F1F4"
    }

    ListView {
        id: row
        objectName: "adsFiltersRow"
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        height: bar.rowHeight
        orientation: ListView.Horizontal
        // Mirrored with the page: the button sits at the right, the chips follow leftwards.
        layoutDirection: Qt.LeftToRight
        leftMargin: 8
        rightMargin: 8
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The button and the chips are Tab stops of their own; the list's arrows would hand
        // the keyboard to a chip's slot, which shows no mark.
        keyNavigationEnabled: false
        model: bar.entries
        delegate: Loader {
            id: slot
            required property var modelData
            height: row.height
            sourceComponent: modelData.kind === "button" ? buttonComponent
                           : modelData.kind === "active" ? activeComponent : inactiveComponent
        }
    }

    Component {
        id: buttonComponent
        FilterButton {
            label: bar.buttonLabel()
            active: bar.controller !== null && bar.controller.activeFilterCount > 0
            onTapped: bar.filterTap()
        }
    }

    Component {
        id: activeComponent
        ActiveFilterChip {
            filter: parent ? parent.modelData : null
            busy: filter ? bar.isBusy(filter.id) : false
            onTapped: if (!busy) bar.openFilterSheet(filter)
            onCleared: bar.controller.clearCategoryFilter(filter.id)
        }
    }

    Component {
        id: inactiveComponent
        InactiveFilterChip {
            filter: parent ? parent.modelData : null
            busy: filter ? bar.isBusy(filter.id) : false
            onTapped: if (!busy) bar.openFilterSheet(filter)
        }
    }

    Component {
        id: listSheetComponent
        Drawer {
            id: listDrawer
            objectName: "adFilterListDrawer"
            PopupName { popup: listDrawer; text: "فیلترها" }
            parent: Overlay.overlay
            edge: Qt.BottomEdge
            modal: true
            dim: true
            interactive: true
            // A readable band, centred on a wide window, as the filter's own sheet.
            width: parent ? AppTheme.contentWidth(parent.width) : 0
            x: parent ? (parent.width - width) / 2 : 0
            height: Math.min(listColumn.implicitHeight + 28, parent ? parent.height * 0.85 : 600)
            padding: 0
            Overlay.modal: Rectangle { color: "#8A000000" }
            background: Rectangle {
                color: "#FFFFFF"
                radius: 16
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: "#FFFFFF" }
            }
            onOpened: listRows.forceActiveFocus(Qt.TabFocusReason)
            onClosed: destroy()

            Flickable {
                id: listFlick
                anchors.fill: parent
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                contentHeight: listColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: listColumn
                    width: listFlick.width
                    Label {
                        objectName: "adFilterListTitle"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        height: 40
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignLeft
                        text: "فیلترها"
                        color: "#1F1F1F"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.ExtraBold
                    }
                    // The filters: one Tab stop, the arrows move between them.
                    ListView {
                        id: listRows
                        objectName: "adFilterListRows"
                        width: listColumn.width
                        height: contentHeight
                        interactive: false
                        keyNavigationEnabled: true
                        activeFocusOnTab: count > 0
                        model: bar.entries.filter(entry => entry.kind !== "button")
                        delegate: Item {
                            id: listRow
                            required property var modelData
                            readonly property bool applied: modelData.kind === "active"
                            objectName: "adFilterListRow"
                            property var filterId: modelData.id
                            width: listColumn.width
                            height: 52
                            function choose() {
                                const entry = listRow.modelData
                                listDrawer.close()
                                bar.openFilterSheet(entry)
                            }
                            Rectangle {
                                anchors.fill: parent
                                color: rowTap.pressed ? "#0F000000" : "transparent"
                            }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 12
                                spacing: 8
                                Label {
                                    objectName: "adFilterListRowLabel"
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                    text: listRow.applied ? listRow.modelData.filterLabel : listRow.modelData.label
                                    textFormat: Text.PlainText
                                    color: "#1F1F1F"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    font.weight: Font.Normal
                                    objectName: "adFilterListRowValue"
                                    Layout.maximumWidth: listRow.width * 0.45
                                    elide: Text.ElideRight
                                    visible: listRow.applied
                                    text: listRow.applied ? listRow.modelData.label : ""
                                    textFormat: Text.PlainText
                                    color: AppTheme.adsAccent
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                }
                                DirectionGlyph {
                                    // Points the way the row reads on.
                                    objectName: "adFilterListRowChevron"
                                    size: 20
                                    color: "#9E9E9E"
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                height: 1
                                color: "#F1F1F4"
                            }
                            TapArea {
                                id: rowTap
                                view: listRows
                                radius: 4
                                ringOffset: -2
                                text: listRow.applied ? listRow.modelData.filterLabel + ": " + listRow.modelData.label
                                                      : listRow.modelData.label
                                onActivated: listRow.choose()
                            }
                        }
                    }
                }
            }
        }
    }

    // The bottom sheet of one filter: as tall as its content, white, top corners rounded.
    Component {
        id: sheetComponent
        Drawer {
            id: drawer
            objectName: "adFilterSheetDrawer"
            PopupName { popup: drawer; text: filterSheet.title() }
            property alias filter: filterSheet.filter
            property alias schema: filterSheet.schema
            readonly property alias sheet: filterSheet

            parent: Overlay.overlay
            edge: Qt.BottomEdge
            modal: true
            dim: true
            interactive: true
            width: parent ? AppTheme.contentWidth(parent.width) : 0
            x: parent ? (parent.width - width) / 2 : 0
            height: Math.min(filterSheet.implicitHeight, parent ? parent.height : filterSheet.implicitHeight)
            padding: 0
            Overlay.modal: Rectangle { color: "#8A000000" }
            background: Rectangle {
                color: "#FFFFFF"
                radius: 16
                // Only the top corners are rounded.
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: "#FFFFFF" }
            }
            onClosed: {
                filterSheet.shown = false
                destroy()
            }
            // The sheet takes the keyboard; a field that is typed in has it from the start.
            focus: true
            onOpened: filterSheet.takeKeyboard()

            AdFilterSheet {
                id: filterSheet
                anchors.fill: parent
                controller: bar.controller
                screenHeight: drawer.parent ? drawer.parent.height : 800
                onCloseRequested: drawer.close()
            }
        }
    }
}
