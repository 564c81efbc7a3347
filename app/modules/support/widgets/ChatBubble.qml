import QtQuick
import QtQuick.Controls
import Velmora.Theme

// One message: the user's own at the end side on light green, everyone else's at the start
// side on white; staff messages carry a "پشتیبانی" pill.
Item {
    id: bubble
    objectName: "chatBubble"

    required property int index
    required property var messageId
    required property string text
    required property string timeText
    required property bool isOwn
    required property bool isStaff

    readonly property real maxBubbleWidth: Math.min(340, width * 0.8)

    implicitHeight: box.height + 8

    Rectangle {
        id: box
        objectName: "chatBubbleBox"
        // Start side (right, in right to left) for others, end side (left) for own messages;
        // the layout mirroring turns these anchors around.
        anchors.left: bubble.isOwn ? undefined : parent.left
        anchors.right: bubble.isOwn ? parent.right : undefined
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        y: 4
        // As wide as the longest line needs, up to the bubble's limit.
        width: Math.min(bubble.maxBubbleWidth, Math.max(bodyMetrics.advanceWidth, timeMetrics.advanceWidth,
                                                         bubble.isStaff ? pill.width : 0, 24) + 26)
        height: column.implicitHeight + 16
        radius: 14
        color: bubble.isOwn ? "#DCF8C6" : "white"
        border.color: Qt.rgba(0, 0, 0, 0.06)

        TextMetrics { id: bodyMetrics; font: body.font; text: body.text }
        TextMetrics { id: timeMetrics; font: time.font; text: time.text }

        Column {
            id: column
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 4

            Rectangle {
                id: pill
                objectName: "chatStaffPill"
                visible: bubble.isStaff
                anchors.left: parent.left
                width: pillText.implicitWidth + 14
                height: visible ? 20 : 0
                radius: 10
                color: "#E3F2FD"
                Label {
                    id: pillText
                    anchors.centerIn: parent
                    text: "پشتیبانی"
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                    font.bold: true
                }
            }
            Label {
                id: body
                objectName: "chatBubbleText"
                width: parent.width
                text: bubble.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                color: "#111827"
            }
            Label {
                id: time
                objectName: "chatBubbleTime"
                width: parent.width
                text: bubble.timeText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                color: "#6B7280"
            }
        }
    }
}
