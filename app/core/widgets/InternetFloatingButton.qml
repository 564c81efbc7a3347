import QtQuick
import Velmora.Widgets

// The offline indicator the root view lays over every page, dialog and sheet: a round red
// button at the lower left while no network of any kind is up; a tap says so.
Item {
    id: indicator
    objectName: "internetFloatingButton"

    readonly property bool offline: watcher.offline
    // The watcher's own messenger is the application's; tests may hand it in.
    property alias watcher: watcher

    ConnectivityWatcher {
        id: watcher
    }

    // Online: an empty box of zero size.
    width: offline ? 60 : 0
    height: offline ? 60 : 0
    visible: offline
    x: 20
    y: parent ? parent.height - 180 - height : 0

    Rectangle {
        objectName: "offlineButton"
        anchors.fill: parent
        radius: width / 2
        color: tap.pressed ? "#C62828" : "#E53935"

        MaterialIcon {
            anchors.centerIn: parent
            name: "wifi_off"
            size: 28
            color: "#FFFFFF"
        }

        TapArea {
            id: tap
            objectName: "offlineButtonArea"
            text: "بدون اتصال به اینترنت"
            radius: width / 2
            cursorShape: Qt.ArrowCursor
            // Never behind other messages: it shows at once.
            onActivated: SnackBar.show("No internet connection!",
                                     { duration: 2000, color: "#E53935", icon: "wifi_off", floating: true,
                                       source: "offline", interrupts: true })
        }
    }
}
