import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// The attributes table: one row per shown group, label on the reading side and its values
// beside it; rows alternate white and light grey. Hidden without rows. Link-looking values
// are shown in lower case, underlined, and opened through `openUrl`.
Column {
    id: section
    objectName: "adDetailAttributesSection"

    property var ad: null
    readonly property var rows: ad && ad.attributeRows ? ad.attributeRows : []

    signal openUrl(string text)

    visible: rows.length > 0
    height: rows.length > 0 ? implicitHeight : 0
    spacing: 8
    topPadding: 16
    bottomPadding: 8

    Label {
        anchors.left: parent.left
        anchors.leftMargin: 16
        text: "مشخصات"
        textFormat: Text.PlainText
        color: "#1F1F1F"
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
    }

    Rectangle {
        x: 16
        width: section.width - 32
        height: table.implicitHeight + 2
        radius: 10
        border.color: "#E0E0E0"
        border.width: 1
        clip: true

        Column {
            id: table
            x: 1
            y: 1
            width: parent.width - 2
            Repeater {
                model: section.rows
                delegate: Rectangle {
                    id: rowBox
                    objectName: "adDetailAttributeRow"
                    required property var modelData
                    required property int index
                    width: table.width
                    height: Math.max(labelText.implicitHeight, valuesColumn.implicitHeight) + 20
                    color: index % 2 === 0 ? "#FFFFFF" : "#F7F7F7"
                    radius: 0

                    Label {
                        id: labelText
                        objectName: "adDetailAttributeLabel"
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        y: 10
                        width: 120
                        text: rowBox.modelData.label
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        color: "#424242"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Column {
                        id: valuesColumn
                        anchors.left: labelText.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        y: 10
                        spacing: 4
                        Repeater {
                            model: rowBox.modelData.lines
                            delegate: Item {
                                id: line
                                required property var modelData
                                width: valuesColumn.width
                                height: Math.max(lineLabel.implicitHeight, valueText.implicitHeight)
                                // An installment line: its label bold and purple, then the value.
                                Label {
                                    id: lineLabel
                                    anchors.left: parent.left
                                    visible: line.modelData.label !== ""
                                    width: line.modelData.label !== "" ? implicitWidth : 0
                                    text: line.modelData.label + ": "
                                    textFormat: Text.PlainText
                                    color: "#6A1B9A"
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.Bold
                                }
                                Label {
                                    font.weight: Font.Normal
                                    id: valueText
                                    objectName: "adDetailAttributeValue"
                                    anchors.left: lineLabel.right
                                    anchors.right: parent.right
                                    text: line.modelData.text
                                    textFormat: Text.PlainText
                                    wrapMode: line.modelData.isLink ? Text.NoWrap : Text.Wrap
                                    elide: line.modelData.isLink ? Text.ElideRight : Text.ElideNone
                                    horizontalAlignment: Text.AlignLeft
                                    color: line.modelData.isLink ? "#1565C0" : "#212121"
                                    font.underline: line.modelData.isLink
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 14
                                    // Only a link is a control (nor is plain text a Tab stop).
                                    TapArea {
                                        objectName: "adDetailAttributeLinkTap"
                                        visible: line.modelData.isLink
                                        radius: 4
                                        text: line.modelData.text
                                        onActivated: section.openUrl(line.modelData.text)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
