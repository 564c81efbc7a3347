import QtQuick
import Velmora.Theme
import QtQuick.Controls

// A sheet of the ads page: a bottom drawer of a share of the window's height over a dimmed
// page, with 16 px rounded top corners; it destroys itself once closed.
Drawer {
    id: sheet
    property real heightFactor: 0.8
    property string barrierLabel
    // The colour of the menu it holds: the sheet is opaque under it.
    property color surface: "#FFFFFF"
    default property alias content: box.data

    edge: Qt.BottomEdge
    modal: true
    dim: true
    interactive: true
    // Over the whole window, whatever item opened it.
    parent: Overlay.overlay
    width: parent ? AppTheme.contentWidth(parent.width) : 0
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.max(0, Math.min(1, heightFactor)) * (parent ? parent.height : 0)
    Overlay.modal: Rectangle { color: "#8A000000"; Accessible.name: sheet.barrierLabel }
    enter: Transition { NumberAnimation { property: "position"; to: 1.0; duration: 480; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "position"; to: 0.0; duration: 480; easing.type: Easing.OutCubic } }
    background: Rectangle {
        color: sheet.surface
        radius: 16
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: sheet.surface }
    }
    padding: 0
    // The sheet takes the keyboard; a menu with a search field takes it there.
    focus: true
    onOpened: {
        for (let i = 0; i < box.children.length; ++i) {
            if (typeof box.children[i].takeKeyboard === "function")
                box.children[i].takeKeyboard()
        }
    }
    onClosed: destroy()

    Item {
        id: box
        anchors.fill: parent
    }
}
