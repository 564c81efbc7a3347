import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation

// A new user's name, asked once after the code check. Once the service confirms it, the main
// navigation becomes the only page.
Page {
    id: page
    objectName: "profileCompletionScreen"
    title: "تکمیل پروفایل"

    property QtObject authController: AppSession.authController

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
