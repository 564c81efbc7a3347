import QtQuick
import Velmora.Widgets

// A menu icon of the font "iconix" by glyph name; an unknown name (or "") draws the
// standard help glyph instead.
Text {
    id: icon
    property string name
    property real size: 24
    readonly property var glyph: Iconx.byName(name)
    readonly property bool found: glyph !== null && glyph !== undefined
    readonly property int codePoint: found ? glyph.codePoint : 0
    readonly property string fontFamily: found ? "iconix" : "Material Icons"

    width: size
    height: size
    color: "#D32F2F"
    text: found ? glyph.text : MaterialIcons.glyph("help_outline")
    font.family: fontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
