import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation

// A new user's name, asked once after the code check. Once the service confirms it, the main
// navigation becomes the only page.
Page {
    id: page
    objectName: "profileCompletionScreen"

    property QtObject authController: AppSession.authController

    // The system's back action returns to the page beneath; the stored session stays.
    Shortcut {
        sequences: [StandardKey.Back, "Esc"]
        enabled: page.StackView.status === StackView.Active
        onActivated: Navigator.pop()
    }

    AuthPageFrame {
        anchors.fill: parent

        ProfileNameContent {
            Layout.fillWidth: true
            authController: page.authController
            modal: false
            onCompleted: if (Navigator.isShown(page)) Navigator.resetTo("MainNavigation", {})
        }
    }
}
