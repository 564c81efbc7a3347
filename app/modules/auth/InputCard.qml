import QtQuick

// A white card with corners of radius 14 and a faint shadow around one field; grey when the
// field is disabled.
Item {
    id: card
    default property alias content: holder.data
    property bool active: true
    implicitHeight: holder.childrenRect.height + 8
    implicitWidth: 300

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        anchors.bottomMargin: -3
        radius: 15
        color: "#0F000000"
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: card.active ? "#FFFFFF" : "#EEEEEE"
        border.color: "#14000000"
    }
    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 4
        anchors.bottomMargin: 4
    }
}
