import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// Asks for the first message of a new chat about the ad. `finished` gives the trimmed text,
// or undefined when the sheet is cancelled or dismissed.
Drawer {
    id: sheet
    objectName: "firstMessageSheet"
    PopupName { popup: sheet; text: "پیام شما به آگهی‌دهنده" }

    property bool answered: false

    signal finished(var text)

    edge: Qt.BottomEdge
    width: parent ? AppTheme.contentWidth(parent.width) : 360
    x: parent ? (parent.width - width) / 2 : 0
    height: panel.implicitHeight + 12
    modal: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    // Opaque: the page's title and price must not show through the message.
    background: Rectangle {
        color: "#FFFFFF"
        radius: 18
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 18; color: "#FFFFFF" }
    }

    function send() {
        const text = field.text.trim()
        if (text === "")
            return
        answered = true
        finished(text)
        close()
    }

    function cancel() {
        answered = true
        finished(undefined)
        close()
    }

    onClosed: if (!answered) { answered = true; finished(undefined) }
    // What is typed goes into the message from the start.
    focus: true
    onOpened: field.forceActiveFocus()

    Rectangle {
        id: panel
        width: parent.width
        implicitHeight: column.implicitHeight + 32
        radius: 18
        color: "#FFFFFF"

        Column {
            id: column
            x: 16; y: 12
            width: parent.width - 32
            spacing: 12
            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 40; height: 4; radius: 2; color: "#CCCCCC" }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: "پیام شما به آگهی‌دهنده"
                textFormat: Text.PlainText
                color: "#1F1F1F"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            ScrollView {
                width: parent.width
                height: Math.min(Math.max(field.implicitHeight, 2 * 24 + 24), 5 * 24 + 24)
                TextArea {
                    id: field
                    objectName: "firstMessageField"
                    Accessible.name: "پیام شما به آگهی‌دهنده"
                    Accessible.description: AppText.persianDigits(placeholderText)
                    placeholderText: "مثلاً: سلام، هنوز موجوده؟"
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    horizontalAlignment: TextEdit.AlignLeft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                }
            }
            Row {
                width: parent.width
                spacing: 10
                Button {
                    id: cancelButton
                    objectName: "firstMessageCancel"
                    width: (parent.width - 10) / 2
                    text: "انصراف"
                    flat: true
                    font.family: AppTheme.fontFamily
                    background: Rectangle {
                        radius: 10; border.color: "#BDBDBD"; color: "transparent"
                        FocusRing { controlRadius: 10; visible: cancelButton.visualFocus }
                    }
                    onClicked: sheet.cancel()
                }
                Button {
                    id: sendButton
                    objectName: "firstMessageSend"
                    width: (parent.width - 10) / 2
                    text: "ارسال و شروع چت"
                    highlighted: true
                    Material.background: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    onClicked: sheet.send()
                    FocusRing {
                        anchors.fill: sendButton.background
                        controlRadius: 2
                        visible: sendButton.visualFocus
                    }
                }
            }
        }
    }
}
