import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// The sign-in pages' main button: 48 high, a blue gradient while enabled and faded when not;
// while `loading` a small white ring stands in for its label.
AbstractButton {
    id: button
    property string iconName
    property bool loading: false
    property bool iconAfterText: true

    implicitHeight: 48
    implicitWidth: 200
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.family: AppTheme.fontFamily
    font.pixelSize: 15
    font.weight: Font.Bold

    background: Rectangle {
        radius: 12
        opacity: button.enabled ? 1.0 : 0.45
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#42A5F5" }
            GradientStop { position: 1.0; color: "#1565C0" }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#FFFFFF"
            opacity: button.pressed ? 0.18 : (button.hovered ? 0.08 : 0)
        }
        // The keyboard focus: a ring around the button.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: "#0D47A1"
            visible: button.activeFocus
        }
    }

    contentItem: Item {
        BusyIndicator {
            objectName: "buttonProgress"
            anchors.centerIn: parent
            width: 26
            height: 26
            visible: button.loading
            running: button.loading
            palette.dark: "#FFFFFF"
            Material.accent: "#FFFFFF"
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !button.loading
            layoutDirection: button.iconAfterText ? Qt.RightToLeft : Qt.LeftToRight
            Label {
                objectName: "buttonLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                color: "#FFFFFF"
                font: button.font
            }
            DirectionGlyph {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconName !== ""
                // "forward" is the direction-aware "go" arrow; any other name a plain icon.
                direction: "forward"
                arrow: true
                otherwise: button.iconName === "forward" ? "" : button.iconName
                size: 20
                color: "#FFFFFF"
            }
        }
    }
}
