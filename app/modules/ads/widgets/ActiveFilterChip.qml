import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// An applied filter of the filters bar, in the accent colour: in reading order its clear
// button, its label and a tune icon (a small spinner while its sheet is being prepared). The
// clear button works even while the chip is busy; the chip itself takes no tap then.
Item {
    id: chip
    objectName: "activeFilterChip"

    // The offered filter (id, label) and the label its applied value shows.
    property var filter
    property color accentColor: AppTheme.adsAccent
    property bool busy: false
    readonly property string label: filter ? filter.label : ""

    signal tapped()
    signal cleared()

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: tap.pressed ? "#14D32F2F" : "#FFF5F5"
        border.width: 1
        border.color: chip.accentColor
    }

    TapArea {
        id: tap
        objectName: "activeFilterChipKey"
        radius: chip.height / 2
        ringOffset: 0
        text: AppText.persianDigits(chip.label)
        // An applied filter: read as on.
        readOnOff: true
        readOn: true
        // While busy it keeps the keyboard (its sheet gives it back here) and takes no press.
        onActivated: if (!chip.busy) chip.tapped()
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4

        Item {
            objectName: "activeFilterChipClear"
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            MaterialIcon { anchors.centerIn: parent; name: "close"; size: 16; color: chip.accentColor }
            TapArea {
                objectName: "activeFilterChipClearKey"
                anchors.margins: -4
                radius: 16
                ringOffset: -2
                text: "حذف فیلتر " + chip.label
                onActivated: chip.cleared()
            }
        }
        Label {
            objectName: "activeFilterChipLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 160)
            text: chip.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: chip.accentColor
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
        }
        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            MaterialIcon {
                anchors.centerIn: parent
                visible: !chip.busy
                name: "tune"
                size: 18
                color: chip.accentColor
            }
            BusyIndicator {
                objectName: "filterChipSpinner"
                anchors.centerIn: parent
                width: 20
                height: 20
                padding: 0
                visible: chip.busy
                running: visible
                Material.accent: chip.accentColor
            }
        }
    }
}
