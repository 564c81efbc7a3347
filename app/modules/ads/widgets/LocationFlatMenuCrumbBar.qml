import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// The city sheet's crumb row: "خانه", the levels walked and the level shown, from the right.
Item {
    id: bar
    property var crumbs: []
    signal crumbTapped(int index)

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#E6E8EB" }

    function scrollToEnd() {
        flick.contentX = 0
    }

    Flickable {
        id: flick
        objectName: "locationFlatMenuCrumbs"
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
                    Label {
                        objectName: "locationFlatCrumb" + cell.index
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.modelData.title
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: cell.modelData.isLast ? Font.Bold : Font.DemiBold
                        color: cell.modelData.isLast ? "#000000" : "#2E5AAC"
                        opacity: cell.modelData.isLast ? 0.5 : 1.0
                        // The current level is no control (nor a Tab stop).
                        TapArea {
                            visible: !cell.modelData.isLast
                            radius: 4
                            ringOffset: 2
                            text: cell.modelData.title
                            onActivated: bar.crumbTapped(cell.index)
                        }
                    }
                    Item {
                        visible: !cell.modelData.isLast
                        width: 26; height: parent.height
                        DirectionGlyph { anchors.centerIn: parent; size: 18; color: "#2F2F2F" }
                    }
                }
            }
        }
    }
}
