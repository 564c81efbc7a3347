import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Auth
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// A new user's first and last name: the profile completion screen's content and the modal
// flow's name step (`modal`: informal texts and the button "ثبت و ادامه").
ColumnLayout {
    id: content
    objectName: "profileNameContent"

    property QtObject authController
    property bool modal: false
    readonly property alias controller: profileController

    signal completed()

    spacing: 12

    function submit() {
        profileController.submit(firstNameField.text, lastNameField.text)
    }

    ProfileFormController {
        id: profileController
        authController: content.authController
        modal: content.modal
        // A late answer of a page that is going away shows nothing.
        onMessage: text => { if (Navigator.isShown(content)) SnackBar.show(text, { duration: 4000 }) }
        onCompleted: content.completed()
        onIsSubmittingChanged: if (isSubmitting) { firstNameField.focus = false; lastNameField.focus = false }
    }

    AuthLogo {}

    Label {
        objectName: "profileTitle"
        Layout.fillWidth: true
        text: "تکمیل پروفایل"
        horizontalAlignment: Text.AlignHCenter
        font.family: AppTheme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        color: "#0D47A1"
    }

    Label {
        objectName: "profileIntro"
        Layout.fillWidth: true
        text: "برای ادامه استفاده از ولمورا، اسم و فامیلات رو کامل کن."
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        color: "#546E7A"
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "نام"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: firstNameField.activeFocus ? AppTheme.primary : "#607D8B"
    }
    TextField {
        id: firstNameField
        objectName: "firstNameField"
        Accessible.name: "نام"
        Layout.fillWidth: true
        placeholderText: "نام"
        horizontalAlignment: TextInput.AlignLeft
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        EnterKey.type: Qt.EnterKeyNext
        onAccepted: lastNameField.forceActiveFocus()
        // The first name is typed first: the field has the keyboard when the form opens.
        Component.onCompleted: forceActiveFocus()
    }
    // Always in the layout; only its content shows and hides (a toggled layout child
    // is left unplaced by this Qt).
    Item {
        Layout.fillWidth: true
        implicitWidth: firstNameErrorItem.implicitWidth
        // A refusal is announced as it shows.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: profileController.firstNameError
        implicitHeight: firstNameErrorItem.visible ? firstNameErrorItem.implicitHeight : 0
        Layout.preferredHeight: firstNameErrorItem.visible ? firstNameErrorItem.implicitHeight : 0
        Label {
            id: firstNameErrorItem
            objectName: "firstNameError"
            width: parent.width
            visible: text !== ""
            text: profileController.firstNameError
            color: "#D32F2F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: "نام خانوادگی"
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: lastNameField.activeFocus ? AppTheme.primary : "#607D8B"
    }
    TextField {
        id: lastNameField
        objectName: "lastNameField"
        Accessible.name: "نام خانوادگی"
        Layout.fillWidth: true
        placeholderText: "نام خانوادگی"
        horizontalAlignment: TextInput.AlignLeft
        font.family: AppTheme.fontFamily
        font.pixelSize: 15
        EnterKey.type: Qt.EnterKeyDone
        onAccepted: content.submit()
    }
    // Always in the layout; only its content shows and hides (a toggled layout child
    // is left unplaced by this Qt).
    Item {
        Layout.fillWidth: true
        implicitWidth: lastNameErrorItem.implicitWidth
        // A refusal is announced as it shows.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: profileController.lastNameError
        implicitHeight: lastNameErrorItem.visible ? lastNameErrorItem.implicitHeight : 0
        Layout.preferredHeight: lastNameErrorItem.visible ? lastNameErrorItem.implicitHeight : 0
        Label {
            id: lastNameErrorItem
            objectName: "lastNameError"
            width: parent.width
            visible: text !== ""
            text: profileController.lastNameError
            color: "#D32F2F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    GradientButton {
        objectName: "profileSubmitButton"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: content.modal ? "ثبت و ادامه" : "ثبت و ورود به ولمورا"
        iconName: "person_add"
        enabled: !profileController.isSubmitting
        loading: profileController.isSubmitting
        onClicked: content.submit()
    }
}
