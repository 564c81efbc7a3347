import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// The root view: the light theme, right-to-left Persian layout, the one route stack starting
// at the initial route, and over everything (pages, dialogs, sheets) the offline indicator
// and the snack bar.
Item {
    id: root
    objectName: "appRoot"

    // Set by start-up; always "/".
    property string initialRoute: AppSession.initialRoute
    readonly property string applicationTitle: "velmora.ir"

    Material.theme: AppTheme.isDark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: AppTheme.background

    // Right to left for the whole window, popups included: the one rule is written there.
    WindowMirroring {}
    // The keyboard for the whole window, popups included: Enter presses the focused button,
    // Tab leaves a multi-line field, the control the keyboard moves to is scrolled into view,
    // and where the keyboard goes as pages and sheets open and close.
    WindowKeys { stack: stack }

    // The window's own colour is the backdrop: grey beside the pages of a wide window, the
    // page colour otherwise. Cleared with every frame anyway, it costs no fill of its own.
    property color backdropColor: root.width > AppTheme.maxContentWidth ? "#ECEFF1" : AppTheme.background
    Behavior on backdropColor { ColorAnimation { duration: AppTheme.changeDuration } }
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "color"
        value: root.backdropColor
    }

    // Pages keep a readable width on a wide window, centred; sheets bound themselves the same way.
    StackView {
        id: stack
        objectName: "rootStack"
        width: AppTheme.contentWidth(parent.width)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        clip: width < parent.width
        // Only where the window's colour differs from it (beside the pages of a wide window):
        // elsewhere it would fill the window a second time with the same colour.
        background: Rectangle {
            color: AppTheme.background
            visible: stack.width < root.width || !Qt.colorEqual(color, root.backdropColor)
        }
        Component.onCompleted: {
            Navigator.stack = stack
            Navigator.resetToNamed(root.initialRoute)
        }
    }

    // What the session holder tells wherever the user is: the service ended the session, the
    // keyring stopped answering.
    Connections {
        target: AppSession.authController
        function onNotice(text) { SnackBar.show(text, { duration: 6000 }) }
    }

    // Above every page and popup: beside the window's overlay (where popups live), stacked
    // over it, so it is drawn on top and still takes taps while a modal dialog is open. The
    // root is built before the view puts it in its window, so it moves there once there is one.
    Item {
        id: overlayLayer
        objectName: "rootOverlayLayer"
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 2000000

        InternetFloatingButton {}
        SnackBarHost {}
    }
}
