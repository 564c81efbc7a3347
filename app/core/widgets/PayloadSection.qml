import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The payload of a notification behind an expandable tile: [{key, value}] in payload order.
Rectangle {
    id: section
    property var entries: []
    property bool expanded: false

    implicitHeight: column.implicitHeight + 8
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.03)
    border.color: Qt.rgba(0, 0, 0, 0.10)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 0

        ItemDelegate {
            objectName: "payloadToggle"
            Accessible.name: "داده‌های بیشتر"
            Layout.fillWidth: true
            onClicked: section.expanded = !section.expanded
            contentItem: RowLayout {
                spacing: 12
                MaterialIcon { name: "dataset"; size: 22; color: AppTheme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: "Additional data"; font.pixelSize: 15; Layout.fillWidth: true }
                    Label {
                        objectName: "payloadSubtitle"
                        visible: !section.expanded
                        text: "Tap to view payload details"
                        font.pixelSize: 12
                        opacity: 0.6
                        Layout.fillWidth: true
                    }
                }
                MaterialIcon { name: section.expanded ? "expand_less" : "expand_more"; size: 22; opacity: 0.6 }
            }
        }

        Item { visible: section.expanded; Layout.preferredHeight: 4 }

        Repeater {
            model: section.expanded ? section.entries : []
            delegate: DataRowItem {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                required property var modelData
                key: modelData.key
                value: modelData.value
            }
        }
    }
}
