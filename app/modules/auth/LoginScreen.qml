import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Widgets

// The page of the route "/login": the number form with the guest entry. A sent code opens the
// code screen on top. The guest entry replaces this page with the main navigation when it is
// the first page; opened over another page, it returns to that page, whose main navigation
// stays the only one.
Page {
    id: page
    objectName: "loginScreen"
    title: "ورود به ولمورا"

    property QtObject authController: AppSession.authController

    function enterAsGuest() {
        if (!Navigator.isShown(page))
            return
        if (page.StackView.index > 0)
            Navigator.popTo(page.StackView.view.get(page.StackView.index - 1, StackView.ForceLoad))
        else
            Navigator.replace("MainNavigation", {})
    }

    // The keyring handed over the stored session late (its unlock prompt answered after the
    // start had gone on): signed in, this page has nothing left to ask and goes as the guest
    // entry does.
    Connections {
        target: page.authController
        function onStoredSessionArrived() { page.enterAsGuest() }
    }

    // Opened over another page (a screen that needs an account), Escape and the system's back
    // action return to it through the navigator's own back key, and so does the back control
    // every pushed page has; as the first page there is nothing beneath to go back to.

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
            onGuestLogin: page.enterAsGuest()
        }
    }

    // Where an app bar's back button stands: the leading top corner.
    ToolButton {
        objectName: "loginBackButton"
        Accessible.name: "بازگشت"
        visible: page.StackView.view !== null && page.StackView.index > 0
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.topMargin: 8
        contentItem: DirectionGlyph {
            direction: "back"
            arrow: true
            size: 24
            color: "#000000"
        }
        ToolTip.visible: hovered
        ToolTip.text: "بازگشت"
        onClicked: Navigator.pop()
    }
}
