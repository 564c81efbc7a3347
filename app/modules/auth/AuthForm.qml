import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Auth
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// The mobile number form: the sign-in screen's content and the modal flow's first step
// (there without the guest entry).
ColumnLayout {
    id: form
    objectName: "authForm"

    property QtObject authController
    property bool showGuestLogin: true
    readonly property alias controller: formController

    signal codeSent(string mobile)
    signal guestLogin()

    spacing: 12

    AuthFormController {
        id: formController
        authController: form.authController
        onCodeSent: mobile => form.codeSent(mobile)
        // A late answer of a page that is going away shows nothing.
        onMessage: text => { if (Navigator.isShown(form)) SnackBar.show(text, { duration: 4000 }) }
        onIsLoadingChanged: if (isLoading) mobileField.focus = false
    }

    // The number is typed first: the field has the keyboard when the form opens.
    Component.onCompleted: mobileField.forceActiveFocus()

    AuthLogo {}

    Label {
        objectName: "authTitle"
        Layout.fillWidth: true
        text: "ورود به ولمورا"
        horizontalAlignment: Text.AlignHCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        color: "#0D47A1"
    }

    Label {
        objectName: "authIntro"
        Layout.fillWidth: true
        text: "شماره موبایلات رو وارد کن تا برات کد بفرستیم."
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: "#546E7A"
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "شماره موبایل"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: mobileField.activeFocus ? AppTheme.primary : "#607D8B"
    }

    // The number always runs left to right: flag and "+98 " first, then the ten digits.
    Item {
        objectName: "mobileNumberRow"
        Layout.fillWidth: true
        implicitHeight: 52
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "#FFFFFF"
            border.width: mobileField.activeFocus ? 2 : 1
            border.color: formController.errorText !== "" ? "#D32F2F"
                          : (mobileField.activeFocus ? AppTheme.primary : "#B0BEC5")
        }

        Row {
            id: prefix
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                text: "🇮🇷"
                font.pixelSize: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                font.weight: Font.Normal
                objectName: "mobilePrefix"
                text: "+98 "
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                color: "#37474F"
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        TextField {
            id: mobileField
            objectName: "mobileField"
            Accessible.name: "شماره موبایل"
            Accessible.description: AppText.persianDigits(placeholderText)
            // The toolkit sets the bare placeholder as the description when a reader connects:
            // the example is put back in Persian digits (a reader says "9" in English).
            Accessible.onDescriptionChanged: {
                if (Accessible.description !== AppText.persianDigits(placeholderText))
                    Accessible.description = AppText.persianDigits(placeholderText)
            }
            anchors.left: prefix.right
            anchors.leftMargin: 4
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            background: null
            placeholderText: "9121234567"
            horizontalAlignment: TextInput.AlignLeft
            inputMethodHints: Qt.ImhDialableCharactersOnly | Qt.ImhNoPredictiveText
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.letterSpacing: 1
            EnterKey.type: Qt.EnterKeyDone
            // Every edit goes through the form's rules; a refused edit puts the kept text back.
            onTextChanged: {
                if (text === formController.mobile)
                    return
                const kept = formController.applyEdit(text)
                if (text !== kept)
                    text = kept
            }
            onAccepted: formController.submit()
        }

        ToolButton {
            id: clearButton
            objectName: "mobileClearButton"
            Accessible.name: "پاک کردن"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: mobileField.text !== ""
            enabled: !formController.isLoading
            contentItem: MaterialIcon { name: "clear"; size: 20; color: "#78909C" }
            ToolTip.visible: hovered
            ToolTip.text: "پاک کردن"
            // The button goes with the text: the keyboard goes back to the field.
            onClicked: {
                formController.clearMobile()
                mobileField.text = ""
                mobileField.forceActiveFocus()
            }
        }
    }

    // Always in the layout; only its content shows and hides (a toggled layout child
    // is left unplaced by this Qt).
    Item {
        Layout.fillWidth: true
        implicitWidth: mobileErrorItem.implicitWidth
        // A refusal is announced as it shows.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: formController.errorText
        implicitHeight: mobileErrorItem.visible ? mobileErrorItem.implicitHeight : 0
        Layout.preferredHeight: mobileErrorItem.visible ? mobileErrorItem.implicitHeight : 0
        Label {
            id: mobileErrorItem
            objectName: "mobileError"
            width: parent.width
            visible: text !== ""
            text: formController.errorText
            color: "#D32F2F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    GradientButton {
        objectName: "sendCodeButton"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "دریافت کد ورود"
        iconName: "forward"
        enabled: !formController.isLoading && formController.isMobileValid
        loading: formController.isLoading
        onClicked: formController.submit()
    }

    Button {
        objectName: "guestLoginButton"
        Layout.alignment: Qt.AlignHCenter
        visible: form.showGuestLogin
        enabled: !formController.isLoading
        flat: true
        text: "ورود به عنوان مهمان"
        font.family: AppTheme.fontFamily
        onClicked: form.guestLogin()
    }
}
