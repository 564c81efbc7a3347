import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// The modal sign-in flow behind AuthGuard: number, code and (for a new user) name steps in one
// full-screen page, which closes with true once signed in and with false on every other way
// out (the cross, the system's back action), also after a new user's code was accepted.
Page {
    id: page
    objectName: "authFlowPage"
    title: ["ورود به ولمورا", "تایید کد ورود", "تکمیل پروفایل"][step]

    // The action that needs an account, shown above the number form.
    property string reason
    property QtObject authController: AppSession.authController

    // 0: login, 1: verify, 2: completeProfile.
    property int step: 0
    property string mobile
    property bool isFinished: false
    readonly property var stepNames: ["login", "verify", "completeProfile"]
    readonly property string stepName: stepNames[step]

    function goToVerify(value) {
        mobile = value
        step = 1
    }
    function goToLogin() { step = 0 }
    function goToProfile() { step = 2 }
    // Each closes this page only while it is shown: an answer that lands while the page is
    // already going away must not close the page beneath.
    function finishSuccess() {
        if (isFinished || !Navigator.isShown(page))
            return
        isFinished = true
        Navigator.pop(true)
    }
    function cancel() {
        if (!isFinished && Navigator.isShown(page))
            Navigator.pop(false)
    }
    // The system's back action: before success the flow closes itself with false.
    function onWillPop() {
        if (isFinished)
            return true
        if (Navigator.isShown(page))
            Navigator.pop(false)
        return false
    }

    // The keyring handed over the stored session late while the number form is shown: the
    // action that needed an account can go on.
    Connections {
        target: page.authController
        function onStoredSessionArrived() {
            if (page.step === 0)
                page.finishSuccess()
        }
    }

    // Escape and the back key (the navigator asks the page in front).
    function backKey() {
        onWillPop()
    }

    AuthPageFrame {
        anchors.fill: parent

        Loader {
            id: stepLoader
            objectName: "authFlowStep"
            Layout.fillWidth: true
            sourceComponent: page.step === 0 ? loginStep : (page.step === 1 ? verifyStep : profileStep)
        }
    }

    component CloseButton: ToolButton {
        objectName: "flowCloseButton"
        Accessible.name: "بستن"
        contentItem: MaterialIcon { name: "close"; size: 24; color: "#37474F" }
        ToolTip.visible: hovered
        ToolTip.text: "بستن"
        onClicked: page.cancel()
    }

    Component {
        id: loginStep
        ColumnLayout {
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                CloseButton {}
                Item { Layout.fillWidth: true }
            }
            Rectangle {
                objectName: "flowReasonBox"
                Layout.fillWidth: true
                visible: page.reason.trim() !== ""
                implicitHeight: reasonText.implicitHeight + 24
                radius: 12
                color: "#E8F1FB"
                border.color: "#BBDEFB"
                Label {
                    id: reasonText
                    objectName: "flowReasonText"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: page.reason
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: "#0D47A1"
                }
            }
            AuthForm {
                Layout.fillWidth: true
                authController: page.authController
                showGuestLogin: false
                onCodeSent: mobile => page.goToVerify(mobile)
            }
        }
    }

    Component {
        id: verifyStep
        ColumnLayout {
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "flowBackButton"
                    Accessible.name: "بازگشت"
                    // Right to left, "back" points to the right.
                    contentItem: DirectionGlyph { direction: "back"; arrow: true; size: 24; color: "#37474F" }
                    ToolTip.visible: hovered
                    ToolTip.text: "بازگشت"
                    onClicked: page.goToLogin()
                }
                Item { Layout.fillWidth: true }
                CloseButton {}
            }
            VerifyCodeContent {
                Layout.fillWidth: true
                authController: page.authController
                mobile: page.mobile
                modal: true
                onNeedsProfile: page.goToProfile()
                onSignedIn: page.finishSuccess()
            }
        }
    }

    Component {
        id: profileStep
        ColumnLayout {
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                CloseButton {}
                Item { Layout.fillWidth: true }
            }
            ProfileNameContent {
                Layout.fillWidth: true
                authController: page.authController
                modal: true
                onCompleted: page.finishSuccess()
            }
        }
    }
}
