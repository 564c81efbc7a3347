import QtQuick
import Velmora.Widgets

// A round dark button of the full-screen viewer; drawn faint and inert when not enabled.
Rectangle {
    id: button
    property string icon
    // What it does, for assistive technology.
    property string label
    signal pressed()

    width: 40
    height: 40
    radius: 20
    color: Qt.rgba(0, 0, 0, 0.45)
    opacity: enabled ? 1.0 : 0.35

    MaterialIcon { anchors.centerIn: parent; name: button.icon; size: 20; color: "#FFFFFF" }
    TapArea {
        radius: button.radius
        cursorShape: Qt.ArrowCursor
        text: button.label
        onActivated: button.pressed()
    }
}
