import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The sign-in look: a vertical gradient from light blue to white behind everything, the
// content centred, scrollable and at most 400 wide.
Item {
    id: frame
    default property alias content: column.data
    property alias flickable: flick

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#E3F2FD" }
            GradientStop { position: 1.0; color: "#FFFFFF" }
        }
    }

    Flickable {
        id: flick
        objectName: "authScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(400, flick.width - 48)
            x: (flick.width - width) / 2
            y: Math.max(24, (flick.height - implicitHeight) / 2)
            spacing: 12
        }
    }
}
