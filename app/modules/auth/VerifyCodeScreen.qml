import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation

// Checks the one-time code sent to `mobile`. A new user (2004) goes on to the profile
// completion screen, a known one (2005) to the main navigation; either replaces this page and
// leaves the sign-in screen beneath. The guest entry shows 30 seconds after opening.
Page {
    id: page
    objectName: "verifyCodeScreen"

    property QtObject authController: AppSession.authController
    property string mobile

    AuthPageFrame {
        anchors.fill: parent

        VerifyCodeContent {
            Layout.fillWidth: true
            authController: page.authController
            mobile: page.mobile
            modal: false
            // Only while shown: replacing during this page's way out would replace the page beneath.
            onNeedsProfile: if (Navigator.isShown(page)) Navigator.replace("ProfileCompletionScreen", { authController: page.authController })
            onSignedIn: if (Navigator.isShown(page)) Navigator.replace("MainNavigation", {})
            onGuestLogin: Navigator.replace("MainNavigation", {})
        }
    }
}
