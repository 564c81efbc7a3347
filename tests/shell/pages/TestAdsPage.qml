import QtQuick
import QtQuick.Controls

// Stands for the ads list: a long list whose scroll position the tests follow.
Page {
    objectName: "testAdsPage"
    property alias list: list
    ListView {
        id: list
        objectName: "testAdsList"
        anchors.fill: parent
        model: 200
        delegate: ItemDelegate {
            width: ListView.view.width
            height: 72
            text: "آگهی شماره " + (index + 1)
        }
    }
}
