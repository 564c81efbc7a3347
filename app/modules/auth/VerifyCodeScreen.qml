import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation

// Checks the one-time code sent to `mobile`. A new user (2004) goes on to the profile
// completion screen, which replaces this page. A known one (2005) is signed in: when the
// sign-in screen was the first page, the main navigation takes the place of both; when it was
// opened over another page (a screen that needs an account), that page shows again. The
// guest entry shows 30 seconds after opening: it replaces this page with the main navigation
// when the sign-in screen was the first page, and otherwise shows the page beneath the
// sign-in screen again, as a code check does.
Page {
    id: page
    objectName: "verifyCodeScreen"
    title: "تایید کد ورود"

    property QtObject authController: AppSession.authController
    property string mobile

    // The page the sign-in screen was opened over, or null when it was the first page.
    function pageBeneathSignIn() {
        const signInIndex = page.StackView.index - 1
        return signInIndex > 0 ? page.StackView.view.get(signInIndex - 1, StackView.ForceLoad) : null
    }

    // No sign-in form stays beneath a signed-in user.
    function leaveSignedIn() {
        const beneath = pageBeneathSignIn()
        if (beneath)
            Navigator.popTo(beneath)
        else
            Navigator.resetTo("MainNavigation", {})
    }

    // A guest goes on without a session; the page a sign-in was asked for shows again.
    function enterAsGuest() {
        if (!Navigator.isShown(page))
            return
        const beneath = pageBeneathSignIn()
        if (beneath)
            Navigator.popTo(beneath)
        else
            Navigator.replace("MainNavigation", {})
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
            onGuestLogin: page.enterAsGuest()
        }
    }
}
