import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// One crumb: the current level in near-black bold, the others in the theme's primary colour;
// a crumb that takes no tap is drawn at half opacity.
Item {
    id: chip
    property string label
    property bool isLast: false
    signal tapped()

    implicitWidth: text.implicitWidth + 12
    implicitHeight: 32
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? 1.0 : 0.5

    Label {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.bold: chip.isLast
        color: chip.isLast ? "#212121" : AppTheme.primary
    }
    TapArea {
        text: chip.label
        onActivated: chip.tapped()
    }
}
