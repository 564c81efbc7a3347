import QtQuick
import Velmora.Widgets

// The chevron after every crumb but the last, pointing along the right-to-left trail; the
// category sheet's crumb row uses it too.
DirectionGlyph {
    size: 16
    color: "#BDBDBD"
}
