import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation

// Checks the one-time code sent to `mobile`. A new user (2004) goes on to the profile
// completion screen, which replaces this page. A known one (2005) is signed in: when the
// sign-in screen was the first page, the main navigation takes the place of both; when it was
// opened over another page (a screen that needs an account), that page shows again. The
// guest entry shows 30 seconds after opening.
Page {
    id: page
    objectName: "verifyCodeScreen"

    property QtObject authController: AppSession.authController
    property string mobile

    // No sign-in form stays beneath a signed-in user.
    function leaveSignedIn() {
        const signInIndex = page.StackView.index - 1
        if (signInIndex <= 0)
            Navigator.resetTo("MainNavigation", {})
        else
            Navigator.popTo(page.StackView.view.get(signInIndex - 1, StackView.ForceLoad))
    }

    AuthPageFrame {
        anchors.fill: parent

        VerifyCodeContent {
            Layout.fillWidth: true
            authController: page.authController
            mobile: page.mobile
            modal: false
            // Only while shown: replacing during this page's way out would replace the page beneath.
            onNeedsProfile: if (Navigator.isShown(page)) Navigator.replace("ProfileCompletionScreen", { authController: page.authController })
            onSignedIn: if (Navigator.isShown(page)) page.leaveSignedIn()
            onGuestLogin: Navigator.replace("MainNavigation", {})
        }
    }
}
