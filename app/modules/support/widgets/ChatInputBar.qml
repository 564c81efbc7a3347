import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// The composer: a field of one to four lines and a round send button. A send hands the
// trimmed text on and empties the field at once; a blank field sends nothing.
Rectangle {
    id: bar
    objectName: "chatInputBar"

    property bool sending: false
    signal send(string text)

    readonly property alias text: field.text

    implicitHeight: Math.max(56, scroller.height + 16)
    color: "white"
    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.08) }

    // Offers a text again (a send that failed) unless something new was typed meanwhile.
    function restore(text) {
        if (field.text === "")
            field.text = text
    }

    function submit() {
        if (sending)
            return
        const trimmed = field.text.trim()
        if (trimmed === "")
            return
        field.text = ""
        send(trimmed)
    }

    ScrollView {
        id: scroller
        anchors.left: parent.left
        anchors.right: sendButton.left
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        readonly property real lineHeight: fontMetrics.height
        height: Math.min(Math.max(field.implicitHeight, 40), lineHeight * 4 + 20)

        FontMetrics { id: fontMetrics; font: field.font }

        TextArea {
            id: field
            objectName: "chatInputField"
            Accessible.name: "پیام"
            Accessible.description: placeholderText
            // The message is typed here: the composer has the keyboard when the thread opens.
            Component.onCompleted: forceActiveFocus()
            placeholderText: "پیام…"
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: TextEdit.AlignLeft
            background: Rectangle {
                radius: 18
                color: "#F3F4F6"
                border.color: field.activeFocus ? AppTheme.primary : "transparent"
            }
            leftPadding: 14
            rightPadding: 14
            topPadding: 10
            bottomPadding: 10
            Keys.onReturnPressed: event => {
                if (event.modifiers & Qt.ShiftModifier)
                    event.accepted = false
                else
                    bar.submit()
            }
            Keys.onEnterPressed: bar.submit()
        }
    }

    RoundButton {
        id: sendButton
        objectName: "chatSendButton"
        Accessible.name: "ارسال"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        enabled: !bar.sending
        Material.background: AppTheme.primary
        background: Rectangle {
            radius: width / 2
            color: sendButton.down ? Qt.darker(AppTheme.primary, 1.15) : AppTheme.primary
            opacity: bar.sending ? 0.7 : 1
            FocusRing { controlRadius: width / 2; visible: sendButton.visualFocus }
        }
        contentItem: Item {
            MaterialIcon {
                anchors.centerIn: parent
                visible: !bar.sending
                name: "send"
                size: 22
                color: "white"
                // Right to left, the arrow points to the left.
                transform: Scale { xScale: -1; origin.x: 11 }
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: bar.sending
                running: visible
                width: 26
                height: 26
                Material.accent: "white"
            }
        }
        onClicked: bar.submit()
    }
}
