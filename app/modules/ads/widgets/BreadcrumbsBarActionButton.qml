import QtQuick
import Velmora.Widgets

// A plain icon button of the breadcrumbs strip.
Item {
    id: button
    property string icon
    // What it does, for assistive technology.
    property string label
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
    TapArea {
        radius: 20
        text: button.label
        onActivated: button.tapped()
    }
}
