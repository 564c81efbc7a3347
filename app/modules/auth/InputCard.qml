import QtQuick
import Velmora.Widgets

// A white card with corners of radius 14 and a faint shadow around one field; grey when the
// field is disabled. The ring of the keyboard goes round it while its field has the keyboard
// (a field is typed into however it was reached, so the ring shows for a click too).
Item {
    id: card
    default property alias content: holder.data
    property bool active: true
    readonly property bool hasKeyboard: {
        for (let item = Window.activeFocusItem; item; item = item.parent) {
            if (item === holder)
                return true
        }
        return false
    }
    implicitHeight: holder.childrenRect.height + 8
    implicitWidth: 300

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        anchors.bottomMargin: -3
        radius: 15
        color: "#0F000000"
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: card.active ? "#FFFFFF" : "#EEEEEE"
        border.color: "#14000000"
    }
    FocusRing {
        controlRadius: 14
        visible: card.hasKeyboard
    }
    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 4
        anchors.bottomMargin: 4
    }
}
