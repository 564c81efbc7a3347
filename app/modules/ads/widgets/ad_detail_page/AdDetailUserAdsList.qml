import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// The heading of the owner's other ads: a thick separator, a shop icon, the title and a
// short underline. The rows follow it in the page's own list (which scrolls them).
Column {
    id: heading
    objectName: "adDetailUserAdsList"

    property bool shown: false

    visible: shown
    height: shown ? implicitHeight : 0
    spacing: 10
    bottomPadding: 6

    Rectangle { width: heading.width; height: 8; color: "#F1F1F4" }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        spacing: 8
        MaterialIcon { name: "storefront"; size: 22; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
        Column {
            spacing: 4
            Label {
                text: "سایر آگهی‌های این کاربر"
                textFormat: Text.PlainText
                color: "#1F1F1F"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Rectangle { width: 36; height: 3; radius: 2; color: AppTheme.primary }
        }
    }
}
