import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// One conversation row: avatar, title with its relative time, subtitle, chips for format,
// state and seen, and the unread count. Every text comes from the list model.
ItemDelegate {
    id: row
    objectName: "supportListItem"

    required property int index
    required property var supportId
    required property string title
    required property string subtitle
    required property string timeText
    required property string formatLabel
    required property string formatIcon
    required property string stateLabel
    required property string stateIcon
    required property string stateTone
    required property string seenLabel
    required property string seenIcon
    required property string seenTone
    required property var unread
    required property string unreadText
    required property string avatarUrl
    required property string avatarInitial

    signal tapped(var supportId)

    padding: 0
    horizontalPadding: 0
    onClicked: tapped(supportId)

    // A row of the list: the list is one Tab stop and its arrows move between the rows.
    KeyboardTap {
        view: row.ListView.view
        radius: 0
        ringOffset: -2
        text: row.title
        onActivated: row.tapped(row.supportId)
    }

    background: Rectangle {
        color: row.down ? "#EEF2F7" : (row.hovered ? "#F9FAFB" : "white")
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(0, 0, 0, 0.07)
        }
    }

    contentItem: RowLayout {
        spacing: 12
        anchors.leftMargin: 16
        anchors.rightMargin: 16

        Item { Layout.preferredWidth: 4 }

        // Avatar: the picture when there is one, else the title's first character.
        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 12
            radius: 22
            color: "#E3EEFB"
            clip: true
            Label {
                anchors.centerIn: parent
                visible: avatar.status !== Image.Ready
                text: row.avatarInitial
                textFormat: Text.PlainText
                color: AppTheme.primary
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            Image {
                id: avatar
                anchors.fill: parent
                source: row.avatarUrl
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 88
                sourceSize.height: 88
                visible: status === Image.Ready
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "supportItemTitle"
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: 15
                    font.bold: true
                    color: "#111827"
                }
                Label {
                    objectName: "supportItemTime"
                    visible: row.timeText !== ""
                    text: row.timeText
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: "#6B7280"
                }
            }
            Label {
                objectName: "supportItemSubtitle"
                Layout.fillWidth: true
                text: row.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 13
                color: "#4B5563"
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 6
                MiniChip { objectName: "formatChip"; text: row.formatLabel; icon: row.formatIcon; tone: "neutral" }
                MiniChip { objectName: "stateChip"; text: row.stateLabel; icon: row.stateIcon; tone: row.stateTone }
                MiniChip { objectName: "seenChip"; text: row.seenLabel; icon: row.seenIcon; tone: row.seenTone }
            }
        }

        Rectangle {
            objectName: "unreadPill"
            visible: row.unread > 0
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredHeight: 22
            Layout.preferredWidth: Math.max(22, unreadLabel.implicitWidth + 12)
            radius: 11
            color: AppTheme.primary
            Label {
                id: unreadLabel
                anchors.centerIn: parent
                text: row.unreadText
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
            }
        }

        Item { Layout.preferredWidth: 4 }
    }
}
