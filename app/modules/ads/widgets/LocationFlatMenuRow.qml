import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// One row of the city sheet: back, the whole country, or a place.
Rectangle {
    id: row
    required property var modelData
    required property int index
    signal tapped(var row)

    objectName: "locationFlatRow_" + (modelData.kind === "place" ? modelData.id : modelData.kind)
    height: modelData.kind === "allIran" ? 60 : 52
    color: "transparent"

    DirectionGlyph {
        id: leading
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        direction: "back"
        otherwise: row.modelData.kind === "back" ? ""
            : row.modelData.kind === "allIran" ? "public" : "place"
        size: 22
        color: row.modelData.kind === "back" ? "#757575" : "#1976D2"
    }

    Column {
        anchors.right: leading.left
        anchors.rightMargin: 12
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        Label {
            id: nameText
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: row.modelData.kind === "back" ? "برگشت"
                : row.modelData.kind === "allIran" ? "همه ایران" : row.modelData.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.weight: row.modelData.kind === "allIran" ? Font.ExtraBold
                       : row.modelData.kind === "place" ? Font.Bold : Font.Normal
            color: "#212121"
        }
        Label {
            font.weight: Font.Normal
            visible: row.modelData.kind === "allIran"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: "نمایش آگهی‌ها در کل کشور"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
    }

    DirectionGlyph {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: row.modelData.kind === "place" && row.modelData.hasChildren
        size: 20
        color: "#9E9E9E"
    }

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#E6E8EB" }

    // A row of the sheet's list: the list is one Tab stop and its arrows move between rows.
    TapArea {
        view: row.ListView.view
        radius: 0
        ringOffset: -2
        text: nameText.text
        onActivated: row.tapped(row.modelData)
    }
}
