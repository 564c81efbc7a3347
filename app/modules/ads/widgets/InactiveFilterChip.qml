import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// An offered filter that is not applied: its label and a plus sign (a small spinner while its
// sheet is being prepared, when the chip takes no tap).
Item {
    id: chip
    objectName: "inactiveFilterChip"

    property var filter
    property color idleColor: "#D6D9DE"
    property bool busy: false
    readonly property string label: filter ? filter.label : ""

    signal tapped()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: tap.pressed ? "#0F000000" : "#FFFFFF"
        border.width: 1
        border.color: chip.idleColor
    }

    TapArea {
        id: tap
        objectName: "inactiveFilterChipTap"
        radius: chip.height / 2
        ringOffset: 0
        text: AppText.persianDigits(chip.label)
        readOnOff: true
        // While busy it keeps the keyboard (its sheet gives it back here) and takes no press.
        onActivated: if (!chip.busy) chip.tapped()
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Label {
            font.weight: Font.Normal
            objectName: "inactiveFilterChipLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 160)
            text: chip.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#2B2B2B"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            MaterialIcon {
                anchors.centerIn: parent
                visible: !chip.busy
                name: "add"
                size: 18
                color: "#6B7280"
            }
            BusyIndicator {
                objectName: "filterChipSpinner"
                anchors.centerIn: parent
                width: 20
                height: 20
                padding: 0
                visible: chip.busy
                running: visible
                Material.accent: "#6B7280"
            }
        }
    }
}
