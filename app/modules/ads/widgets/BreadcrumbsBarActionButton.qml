import QtQuick
import Velmora.Widgets

// A plain icon button of the breadcrumbs strip.
Item {
    id: button
    property string icon
    signal tapped()
    width: 40
    height: 40
    // "back" is the direction-aware back arrow; any other name a plain icon.
    DirectionGlyph {
        anchors.centerIn: parent
        direction: "back"
        arrow: true
        otherwise: button.icon === "back" ? "" : button.icon
        size: 24
        color: "#424242"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
    KeyboardTap {
        radius: 20
        onActivated: button.tapped()
    }
}
