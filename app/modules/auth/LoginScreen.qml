import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation

// The page of the route "/login": the number form with the guest entry. A sent code opens the
// code screen on top; the guest entry replaces this page with the main navigation.
Page {
    id: page
    objectName: "loginScreen"

    property QtObject authController: AppSession.authController

    // Opened over another page (a screen that needs an account), Escape and the system's back
    // action return to it through the navigator's own back key; as the first page there is
    // nothing beneath to go back to.

    AuthPageFrame {
        anchors.fill: parent

        AuthForm {
            Layout.fillWidth: true
            authController: page.authController
            showGuestLogin: true
            onCodeSent: mobile => {
                if (Navigator.isShown(page))
                    Navigator.push("VerifyCodeScreen", { authController: page.authController, mobile: mobile })
            }
            onGuestLogin: Navigator.replace("MainNavigation", {})
        }
    }
}
