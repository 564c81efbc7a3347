import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One payload entry: the key in semi-bold, then its value as text.
Item {
    id: row
    objectName: "dataRow"
    property string key
    property string value

    implicitHeight: line.implicitHeight + 16 + 1

    RowLayout {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 0
        Label {
            objectName: "dataRowKey"
            text: row.key + ": "
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            Layout.alignment: Qt.AlignTop
        }
        Label {
            objectName: "dataRowValue"
            Layout.fillWidth: true
            text: row.value
            textFormat: Text.PlainText
            // Every value starts at the row's start edge, whatever its script.
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(0, 0, 0, 0.08)
    }
}
