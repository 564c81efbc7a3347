import QtQuick
import Velmora.Theme

// The category sheet's crumb row: "خانه", then the trail of the level shown, standing from
// the right and scrolled so that the last crumb is in view.
Rectangle {
    id: bar
    property var crumbs: []
    signal crumbTapped(int index)

    height: 44
    color: "#FFFFFF"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#EEEEEE" }

    function scrollToEnd() {
        // The far end of a right-to-left trail is its left edge.
        flick.contentX = 0
    }

    Flickable {
        id: flick
        objectName: "categoryFlatMenuCrumbs"
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, line.width + 24)
        flickableDirection: Flickable.HorizontalFlick
        Row {
            id: line
            x: flick.contentWidth - width - 12
            height: flick.height
            layoutDirection: Qt.RightToLeft
            Repeater {
                model: bar.crumbs
                Row {
                    id: cell
                    required property var modelData
                    required property int index
                    height: line.height
                    layoutDirection: Qt.RightToLeft
                    BreadcrumbsBarChip {
                        objectName: "categoryFlatCrumb" + cell.index
                        anchors.verticalCenter: parent.verticalCenter
                        label: cell.modelData.title
                        isLast: cell.modelData.isLast
                        enabled: !cell.modelData.isLast
                        onTapped: bar.crumbTapped(cell.index)
                    }
                    BreadcrumbsBarDivider {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !cell.modelData.isLast
                    }
                }
            }
        }
    }
}
