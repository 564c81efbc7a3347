import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// The detail page's bottom bar: call (opens the contact sheet), chat and follow, three equal
// buttons on a frosted strip. Without an ad every button is disabled.
Item {
    id: bar
    objectName: "adDetailBottomBar"

    property var ad: null
    property Item backdrop: null
    // The blur keeps what it shows while the page knows nothing changes beneath the bar.
    property bool blurFrozen: false
    property bool chatEnabled: false
    // A chat being started: the chat button looks disabled and takes no press, but keeps the
    // keyboard (the thread's page gives it back there).
    property bool chatBusy: false
    property bool followEnabled: false
    readonly property bool hasAd: ad !== null && ad !== undefined
    readonly property bool hasNumber: hasAd && ad.owner.mobile !== ""

    signal call()
    signal chat()
    signal follow()

    height: 68

    FrostedBackground {
        anchors.fill: parent
        backdrop: bar.backdrop
        frozen: bar.blurFrozen
        sigma: 28
        tint: Qt.rgba(1, 1, 1, 0.85)
    }
    Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }

    component BarButton: Rectangle {
        id: button
        property string iconName
        property string label
        property color textColor: "#212121"
        signal tapped()
        height: 46
        radius: 12
        opacity: enabled ? 1.0 : 0.5
        Row {
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon { name: button.iconName; size: 20; color: button.textColor; anchors.verticalCenter: parent.verticalCenter }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: button.label
                textFormat: Text.PlainText
                color: button.textColor
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
        TapArea {
            radius: button.radius
            text: button.label
            onActivated: button.tapped()
        }
    }

    Row {
        anchors.fill: parent
        anchors.margins: 11
        spacing: 8
        readonly property real buttonWidth: (width - 16) / 3

        BarButton {
            objectName: "adDetailCallButton"
            width: parent.buttonWidth
            enabled: bar.hasAd
            color: "#1976D2"
            textColor: "#FFFFFF"
            iconName: "phone"
            label: bar.hasNumber ? "تماس با من" : "ثبت نشده"
            onTapped: bar.call()
        }
        BarButton {
            objectName: "adDetailChatButton"
            width: parent.buttonWidth
            enabled: bar.chatEnabled
            opacity: enabled && !bar.chatBusy ? 1.0 : 0.5
            color: "#F1F1F4"
            border.color: "#E0E0E0"
            iconName: "chat_bubble_outline"
            label: "چت با من"
            onTapped: if (!bar.chatBusy) bar.chat()
        }
        BarButton {
            objectName: "adDetailFollowButton"
            width: parent.buttonWidth
            enabled: bar.followEnabled
            color: "#FFFFFF"
            border.color: "#E0E0E0"
            iconName: "person_add_alt"
            label: "دنبال‌کردن"
            onTapped: bar.follow()
        }
    }
}
