import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// A small fully rounded label with an icon, in one of three tones.
Rectangle {
    id: chip
    property string text
    property string icon
    // "neutral", "success" or "warning"
    property string tone: "neutral"

    readonly property var tones: ({
        // The neutral border is the divider colour at alpha 80.
        neutral: { fill: "#F3F4F6", ink: "#374151", border: Qt.rgba(0, 0, 0, 80 / 255) },
        success: { fill: "#ECFDF5", ink: "#0F766E", border: "#99F6E4" },
        warning: { fill: "#FFFBEB", ink: "#B45309", border: "#FDE68A" }
    })
    readonly property var colors: tones[tone] || tones.neutral

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: height / 2
    color: colors.fill
    border.color: colors.border
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 14
            color: chip.colors.ink
        }
        Label {
            objectName: "miniChipText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.colors.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.bold: true
        }
    }
}
