import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// The extended floating button that opens a new ticket.
AbstractButton {
    id: fab
    objectName: "supportFab"
    Accessible.name: "تیکت جدید"
    signal pressedAction()

    implicitWidth: row.implicitWidth + 36
    implicitHeight: 52
    onClicked: pressedAction()

    background: Rectangle {
        radius: 16
        color: fab.down ? Qt.darker(AppTheme.primary, 1.12) : AppTheme.primary
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: 16
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        FocusRing { controlRadius: 16; visible: fab.visualFocus }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chat_bubble"
                size: 20
                color: "white"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "تیکت جدید"
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
        }
    }
}
