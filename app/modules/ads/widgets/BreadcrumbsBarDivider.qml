import QtQuick
import Velmora.Widgets

// The chevron after every crumb but the last, pointing along the right-to-left trail; the
// category sheet's crumb row uses it too.
MaterialIcon {
    name: "chevron_right"
    size: 16
    color: "#BDBDBD"
}
