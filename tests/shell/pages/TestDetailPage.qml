import QtQuick
import QtQuick.Controls

// Stands for a page opened with arguments.
Page {
    objectName: "testDetailPage"
    property int adId: 0
    property string note
    Label { anchors.centerIn: parent; text: "آگهی " + adId }
}
