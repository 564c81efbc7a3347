import QtQuick
import Velmora.Widgets

// A glyph of the design system's standard icon set, by its published name ("wifi_off").
Text {
    id: icon
    property string name
    property real size: 24
    readonly property string glyphText: MaterialIcons.glyph(name)

    width: size
    height: size
    text: glyphText
    color: "#000000"
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
