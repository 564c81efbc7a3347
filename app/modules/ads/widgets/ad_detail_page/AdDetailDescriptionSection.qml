import QtQuick
import QtQuick.Controls
import Velmora.Theme

// The ad's description under its heading; hidden when blank. Line breaks are kept.
Column {
    id: section
    objectName: "adDetailDescriptionSection"

    property var ad: null
    readonly property string text: ad ? ad.displayDescription : ""

    visible: text !== ""
    height: text !== "" ? implicitHeight : 0
    spacing: 8
    topPadding: 16
    bottomPadding: 16

    Label {
        anchors.left: parent.left
        anchors.leftMargin: 16
        text: "توضیحات آگهی"
        textFormat: Text.PlainText
        color: "#1F1F1F"
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
    }
    Rectangle { x: 16; width: section.width - 32; height: 1; color: "#EEEEEE" }
    Label {
        font.weight: Font.Normal
        objectName: "adDetailDescription"
        x: 16
        width: section.width - 32
        text: section.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        lineHeight: 1.6
        color: "#212121"
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }
}
