import QtQuick
import QtQuick.Window
import Velmora.Widgets

// Every arrow and chevron of the application: it points along the window's reading direction.
// "forward" (go deeper, a crumb divider, a row that opens more) points to the end of the line,
// "back" to its start: right to left, forward points left and back points right. `arrow` draws
// a full arrow (back buttons, "go" buttons) instead of a chevron.
MaterialIcon {
    id: glyph
    property string direction: "forward"   // "forward" or "back"
    property bool arrow: false
    // A plain icon of the same place drawn instead, when not empty (a row that is not "back").
    property string otherwise: ""
    // The reading direction is the window's (WindowMirroring), not the local tree's: a view
    // that lays out a strip in scene coordinates with mirroring off still reads right to left.
    readonly property bool rightToLeft: Window.contentItem ? Window.contentItem.LayoutMirroring.enabled
                                                           : LayoutMirroring.enabled
    // Where the drawn glyph points on screen.
    readonly property bool pointsLeft: (direction === "back") !== rightToLeft
    name: otherwise !== "" ? otherwise : arrow ? (pointsLeft ? "arrow_back" : "arrow_forward")
                : (pointsLeft ? "chevron_left" : "chevron_right")
}
