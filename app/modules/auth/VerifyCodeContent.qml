import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Auth
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// The code check: logo, texts, four one-character boxes, the button, the resend countdown and
// link and, on the screen, the guest entry. The code screen lays the boxes out left to right;
// the modal flow's step (`modal`) follows the page's right-to-left reading direction.
ColumnLayout {
    id: content
    objectName: "verifyCodeContent"

    property QtObject authController
    property string mobile
    property bool modal: false
    readonly property alias controller: codeController

    signal needsProfile()
    signal signedIn()
    signal guestLogin()

    spacing: 12

    function code() {
        const parts = []
        for (let i = 0; i < boxes.count; ++i)
            parts.push(boxes.itemAt(i).text)
        return parts
    }

    VerifyCodeController {
        id: codeController
        authController: content.authController
        mobile: content.mobile
        modal: content.modal
        // A late answer of a page that is going away shows nothing.
        onMessage: text => { if (Navigator.isShown(content)) SnackBar.show(text, { duration: 4000 }) }
        onNeedsProfile: content.needsProfile()
        onSignedIn: content.signedIn()
    }

    Component.onCompleted: codeController.start()
    Component.onDestruction: codeController.stop()

    AuthLogo {}

    Label {
        objectName: "verifyTitle"
        Layout.fillWidth: true
        text: "تایید کد ورود"
        horizontalAlignment: Text.AlignHCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        color: "#0D47A1"
    }

    Label {
        objectName: "verifyIntro"
        Layout.fillWidth: true
        text: "کد ۴ رقمی ارسال‌شده را وارد کن."
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: "#546E7A"
    }

    Row {
        id: boxRow
        objectName: "codeBoxes"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        spacing: 12
        LayoutMirroring.enabled: content.modal
        LayoutMirroring.childrenInherit: true

        Repeater {
            id: boxes
            model: 4
            TextField {
                id: box
                required property int index
                objectName: "codeBox" + index
                Accessible.name: "رقم " + AppText.persianDigits(index + 1) + " از ۴ کد ورود"
                width: 58
                height: 64
                maximumLength: 1
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                inputMethodHints: Qt.ImhDigitsOnly
                font.family: AppTheme.fontFamily
                font.pixelSize: 26
                font.weight: Font.Bold
                topPadding: 0
                bottomPadding: 0
                background: Rectangle {
                    radius: 12
                    color: "#FFFFFF"
                    border.width: box.activeFocus ? 2 : 1
                    border.color: box.activeFocus ? AppTheme.primary : "#B0BEC5"
                }
                // The code is typed first: the first box has the keyboard when the boxes open.
                Component.onCompleted: if (index === 0) forceActiveFocus()
                // Enter checks the code, as the button does.
                onAccepted: if (!codeController.isLoading) codeController.verify(content.code())
                // One character moves on to the next box; an emptied box goes back one.
                onTextChanged: {
                    if (text.length === 1 && index < 3)
                        boxes.itemAt(index + 1).forceActiveFocus()
                    else if (text.length === 0 && index > 0)
                        boxes.itemAt(index - 1).forceActiveFocus()
                }
            }
        }
    }

    GradientButton {
        objectName: "verifyButton"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "تایید و ادامه"
        iconName: "check"
        enabled: !codeController.isLoading
        loading: codeController.isLoading
        onClicked: codeController.verify(content.code())
    }

    // Always in the layout; only its content shows and hides (a toggled layout child
    // is left unplaced by this Qt).
    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: resendCountdownItem.implicitWidth
        implicitHeight: resendCountdownItem.visible ? resendCountdownItem.implicitHeight : 0
        Layout.preferredHeight: resendCountdownItem.visible ? resendCountdownItem.implicitHeight : 0
        Label {
            id: resendCountdownItem
            objectName: "resendCountdown"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !codeController.canResend
            text: "امکان ارسال مجدد کد تا " + codeController.countdownText
            // Read once, not renamed every second: the button that follows says when it can; the
            // time left is its description, read when asked for.
            Accessible.name: "ارسال مجدد کد پس از پایان شمارش معکوس ممکن می‌شود"
            Accessible.description: "زمان باقی‌مانده " + AppText.persianDigits(codeController.countdownText)
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: "#607D8B"
        }
    }

    // Always in the layout; only its content shows and hides (a toggled layout child
    // is left unplaced by this Qt).
    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: resendButtonItem.implicitWidth
        implicitHeight: resendButtonItem.visible ? resendButtonItem.implicitHeight : 0
        Layout.preferredHeight: resendButtonItem.visible ? resendButtonItem.implicitHeight : 0
        Button {
            id: resendButtonItem
            objectName: "resendButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: codeController.canResend
            flat: true
            text: "ارسال مجدد کد"
            font.family: AppTheme.fontFamily
            onClicked: codeController.resend()
        }
    }

    // Always in the layout; only its content shows and hides (a toggled layout child
    // is left unplaced by this Qt).
    Item {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: guestLoginButtonItem.implicitWidth
        implicitHeight: guestLoginButtonItem.visible ? guestLoginButtonItem.implicitHeight : 0
        Layout.preferredHeight: guestLoginButtonItem.visible ? guestLoginButtonItem.implicitHeight : 0
        Button {
            id: guestLoginButtonItem
            objectName: "guestLoginButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !content.modal && codeController.showGuestLogin
            enabled: !codeController.isLoading
            flat: true
            text: "ورود به عنوان مهمان"
            font.family: AppTheme.fontFamily
            onClicked: content.guestLogin()
        }
    }
}
