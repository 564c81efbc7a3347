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

    AuthPageFrame {
        anchors.fill: parent

        AuthForm {
            Layout.fillWidth: true
            authController: page.authController
            showGuestLogin: true
            onCodeSent: mobile => Navigator.push("VerifyCodeScreen",
                                                 { authController: page.authController, mobile: mobile })
            onGuestLogin: Navigator.replace("MainNavigation", {})
        }
    }
}
