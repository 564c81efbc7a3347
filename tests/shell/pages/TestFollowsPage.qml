import QtQuick
import QtQuick.Controls

// Stands for the network page: keeps the tab it was opened on.
Page {
    objectName: "testFollowsPage"
    property int initialTab: -1
    Label { anchors.centerIn: parent; text: "شبکه" }
}
