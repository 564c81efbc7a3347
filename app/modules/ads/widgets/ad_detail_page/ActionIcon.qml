import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// One action of the detail page's icon row: icon over label, coloured when active, faint and
// inert while busy (a spinner takes the icon's place) or when it cannot be tapped.
Item {
    id: action

    property string icon
    property string label
    property bool active: false
    // An on/off action (like, save): read as a toggle, on while active.
    property bool toggle: false
    property bool busy: false
    property color activeColor: AppTheme.primary
    property bool tappable: true
    readonly property bool enabledForTap: tappable && !busy
    readonly property color tint: active ? activeColor : "#424242"

    signal tapped()

    opacity: enabledForTap ? 1.0 : 0.6

    Column {
        anchors.centerIn: parent
        spacing: 4
        Item {
            width: 26
            height: 26
            anchors.horizontalCenter: parent.horizontalCenter
            MaterialIcon {
                anchors.centerIn: parent
                visible: !action.busy
                name: action.icon
                size: 24
                color: action.tint
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: action.busy
                running: visible
                width: 22
                height: 22
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: action.label
            textFormat: Text.PlainText
            color: action.tint
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: action.active ? Font.DemiBold : Font.Normal
        }
    }

    // While busy it keeps the keyboard and takes no press; without an ad it is no control.
    TapArea {
        visible: action.tappable
        radius: 10
        text: action.label
        readOnOff: action.toggle
        readOn: action.active
        onActivated: if (action.enabledForTap) action.tapped()
    }
}
