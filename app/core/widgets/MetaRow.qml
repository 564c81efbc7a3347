import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// When a notification was handed over and where it came from.
Row {
    id: meta
    property string timeText
    property string sourceName
    spacing: 6

    MaterialIcon { name: "schedule"; size: 16; color: AppTheme.hint; anchors.verticalCenter: parent.verticalCenter }
    Label {
        objectName: "metaTime"
        text: meta.timeText
        color: AppTheme.hint
        font.pixelSize: 12
        anchors.verticalCenter: parent.verticalCenter
    }
    Item { width: 6; height: 1 }
    MaterialIcon { name: "source"; size: 16; color: AppTheme.hint; anchors.verticalCenter: parent.verticalCenter }
    Label {
        objectName: "metaSource"
        text: meta.sourceName
        color: AppTheme.hint
        font.pixelSize: 12
        anchors.verticalCenter: parent.verticalCenter
    }
}
