import QtQuick
import QtQuick.Controls

// Opened for a route name that the route table does not hold.
Page {
    objectName: "notFoundPage"
    Label {
        objectName: "notFoundText"
        anchors.centerIn: parent
        text: "Page not found"
    }
}
