import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// The button at the start of the filters bar: "فیلتر", or the number of applied filters
// before it, in the accent colour while any filter is applied.
Item {
    id: button
    objectName: "filterButton"

    property string label: "فیلتر"
    property bool active: false
    property color accentColor: AppTheme.adsAccent
    property color idleColor: "#D6D9DE"
    readonly property color foreground: active ? accentColor : "#1F1F1F"

    signal tapped()

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: tap.pressed ? (button.active ? "#14D32F2F" : "#0F000000") : "#FFFFFF"
        border.width: 1
        border.color: button.active ? button.accentColor : button.idleColor
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "filter_list"
            size: 18
            color: button.foreground
        }
        Label {
            objectName: "filterButtonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            color: button.foreground
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
        }
    }

    TapArea {
        id: tap
        radius: button.height / 2
        ringOffset: 0
        text: AppText.persianDigits(button.label)
        onActivated: button.tapped()
    }
}
