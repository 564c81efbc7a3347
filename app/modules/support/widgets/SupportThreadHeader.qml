import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The frosted card above a conversation's messages: its kind, title, the ad it is about and
// its own message. Hidden when there is nothing to say.
Item {
    id: header
    objectName: "supportThreadHeader"

    property bool shown: false
    property bool isTicket: false
    property string title
    property string adName
    property string message
    property bool canOpenAd: false
    property Item backdrop: null
    signal openAd()

    visible: shown
    implicitHeight: shown ? card.implicitHeight + 16 : 0

    Rectangle {
        id: card
        x: 12
        y: 8
        width: parent.width - 24
        implicitHeight: column.implicitHeight + 24
        height: implicitHeight
        radius: 16
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.7)
        clip: true

        FrostedBackground {
            anchors.fill: parent
            backdrop: header.backdrop
            tint: Qt.rgba(1, 1, 1, 0.78)
        }

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                MaterialIcon {
                    name: header.isTicket ? "support_agent" : "chat_bubble_outline"
                    size: 18
                    color: AppTheme.primary
                }
                Label {
                    objectName: "threadHeaderKind"
                    text: header.isTicket ? "پشتیبانی" : "گفتگو"
                    font.pixelSize: 13
                    font.bold: true
                    color: AppTheme.primary
                }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    id: openAdButton
                    objectName: "threadOpenAdButton"
                    Accessible.name: "مشاهده آگهی"
                    visible: header.canOpenAd
                    implicitWidth: linkRow.implicitWidth + 8
                    implicitHeight: 28
                    onClicked: header.openAd()
                    FocusRing { controlRadius: 6; visible: openAdButton.visualFocus }
                    contentItem: Item {
                        Row {
                            id: linkRow
                            anchors.centerIn: parent
                            spacing: 4
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "مشاهده آگهی"
                                color: AppTheme.primary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 13
                                font.bold: true
                            }
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "open_in_new"
                                size: 16
                                color: AppTheme.primary
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "threadHeaderTitle"
                Layout.fillWidth: true
                visible: header.title !== ""
                text: header.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 15
                font.bold: true
                color: "#111827"
            }
            Label {
                objectName: "threadHeaderAd"
                Layout.fillWidth: true
                visible: header.adName !== ""
                text: header.adName
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 13
                color: "#374151"
            }
            Rectangle {
                Layout.fillWidth: true
                visible: header.message !== ""
                implicitHeight: messageLabel.implicitHeight + 16
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.6)
                border.color: Qt.rgba(0, 0, 0, 0.08)
                Label {
                    id: messageLabel
                    objectName: "threadHeaderMessage"
                    x: 10
                    y: 8
                    width: parent.width - 20
                    text: header.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    color: "#4B5563"
                }
            }
        }
    }
}
