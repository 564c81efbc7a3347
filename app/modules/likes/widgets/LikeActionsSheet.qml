import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The actions of one like: open the liked ad, or the profile of the user who liked it (only
// when the like names that user). Built from the card's row each time it opens.
Drawer {
    id: sheet
    objectName: "likeActionsSheet"
    PopupName { popup: sheet; text: AppText.persianDigits(sheet.like.name || "") }

    property var like: ({})
    readonly property bool hasLiker: Number(like.likerId || 0) > 0

    signal adRequested()
    signal likerRequested()

    // Built for one opening; it goes once closed.
    onClosed: destroy()

    edge: Qt.BottomEdge
    width: parent ? AppTheme.contentWidth(parent.width) : 360
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(content.implicitHeight + 32, parent ? parent.height * 0.9 : 800)
    modal: true
    // The sheet takes the keyboard: Tab walks its rows.
    focus: true
    dragMargin: 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    background: Rectangle {
        color: "#FFFFFF"
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: "#FFFFFF" }
    }

    ColumnLayout {
        id: content
        x: 16
        y: 10
        width: sheet.width - 32
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 44; height: 5; radius: 3
            color: "#D1D5DB"
        }
        Label {
            objectName: "likeSheetName"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: sheet.like.name || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: "#111827"
        }
        Label {
            objectName: "likeSheetLiker"
            Layout.fillWidth: true
            text: "لایک شده توسط: " + (sheet.like.sheetLikerName || "")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: "#6B7280"
        }
        ActionRow {
            objectName: "likeSheetOpenAd"
            Layout.topMargin: 6
            label: "مشاهده جزئیات آگهی"
            icon: "visibility"
            tone: "#2E7D32"
            onTapped: sheet.adRequested()
        }
        ActionRow {
            objectName: "likeSheetOpenLiker"
            label: "مشاهده پروفایل لایک‌کننده"
            icon: "person"
            tone: "#1565C0"
            enabled: sheet.hasLiker
            onTapped: sheet.likerRequested()
        }
        Item { Layout.preferredHeight: 8; Layout.fillWidth: true }
    }

    component ActionRow: Rectangle {
        id: row
        property string label
        property string icon
        property color tone
        readonly property color shown: enabled ? tone : "#9E9E9E"
        signal tapped()
        Layout.fillWidth: true
        implicitHeight: 54
        radius: 14
        color: Qt.rgba(shown.r, shown.g, shown.b, 0.1)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            MaterialIcon { name: row.icon; size: 22; color: row.shown }
            Label {
                Layout.fillWidth: true
                text: row.label
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: row.shown
                horizontalAlignment: Text.AlignLeft
            }
            DirectionGlyph { size: 22; color: row.shown }
        }
        TapArea {
            objectName: row.objectName + "Tap"
            radius: row.radius
            text: row.label
            onActivated: row.tapped()
        }
    }
}
