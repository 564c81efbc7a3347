import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Auth
import Velmora.Theme
import Velmora.Widgets
import Qt5Compat.GraphicalEffects

// The profile editor: names, the user name with its availability check and public address,
// and the avatar. Closes with true after a confirmed save, false on "انصراف", and without a
// result by its back arrow or the system's back action.
Page {
    id: page
    objectName: "editProfileScreen"
    title: "ویرایش حساب کاربری"

    property QtObject authController: AppSession.authController
    readonly property alias controller: editor

    background: Rectangle { color: "#F5F6F8" }

    EditProfileController {
        id: editor
        authController: page.authController
        // A save that ends while the page is going away shows nothing and closes nothing
        // (popping then would close the page beneath).
        onMessage: text => { if (Navigator.isShown(page)) SnackBar.show(text, { duration: 4000 }) }
        onSaved: if (Navigator.isShown(page)) Navigator.pop(true)
        onIsSubmittingChanged: if (isSubmitting) page.forceActiveFocus()
    }


    Flickable {
        id: flick
        objectName: "editProfileScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + appBar.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: appBar.height + 20
            width: flick.width - 32
            spacing: 12

            // Always in the layout; only its content shows and hides (a toggled layout child
            // is left unplaced by this Qt).
            Item {
                Layout.fillWidth: true
                implicitWidth: editDisplayNameItem.implicitWidth
                implicitHeight: editDisplayNameItem.visible ? editDisplayNameItem.implicitHeight : 0
                Layout.preferredHeight: editDisplayNameItem.visible ? editDisplayNameItem.implicitHeight : 0
                Label {
                    id: editDisplayNameItem
                    objectName: "editDisplayName"
                    width: parent.width
                    visible: editor.displayName !== ""
                    text: editor.displayName
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
            }

            // Always in the layout; only its content shows and hides (a toggled layout child
            // is left unplaced by this Qt).
            Item {
                Layout.fillWidth: true
                implicitWidth: editMobileRowItem.implicitWidth
                implicitHeight: editMobileRowItem.visible ? editMobileRowItem.implicitHeight : 0
                Layout.preferredHeight: editMobileRowItem.visible ? editMobileRowItem.implicitHeight : 0
                Row {
                    id: editMobileRowItem
                    objectName: "editMobileRow"
                    width: parent.width
                    visible: editor.displayMobile !== ""
                    spacing: 4
                    Label {
                        text: "شماره تلفن: "
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: "#546E7A"
                    }
                    Label {
                        objectName: "editMobile"
                        text: editor.displayMobile
                        textFormat: Text.PlainText
                        // The number reads left to right even inside a right-to-left line.
                        LayoutMirroring.enabled: false
                        horizontalAlignment: Text.AlignLeft
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        color: "#37474F"
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                text: "برای ویرایش اطلاعات، فیلدهای زیر را تغییر دهید."
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: "#78909C"
            }

            // The avatar: the picked file, else the user's picture, else a camera icon.
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                implicitWidth: 100
                implicitHeight: 100

                Rectangle {
                    id: avatarCircle
                    anchors.fill: parent
                    radius: 50
                    color: "#E0E0E0"
                    clip: true
                }
                Image {
                    id: avatarImage
                    objectName: "avatarImage"
                    anchors.fill: parent
                    source: editor.avatarSource
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize: Qt.size(200, 200)
                    visible: status === Image.Ready
                    // Round under OpenGL; the software renderer shows the square picture.
                    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: OpacityMask {
                        maskSource: Rectangle { width: 100; height: 100; radius: 50 }
                    }
                }
                MaterialIcon {
                    objectName: "avatarCameraIcon"
                    anchors.centerIn: parent
                    visible: editor.avatarSource.toString() === "" || avatarImage.status !== Image.Ready
                    name: "photo_camera"
                    size: 40
                    color: "#FFFFFF"
                }
                TapArea {
                    objectName: "avatarArea"
                    radius: width / 2
                    text: "انتخاب عکس پروفایل"
                    onActivated: editor.pickImage()
                }
            }
            Button {
                objectName: "avatarEditLink"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "ویرایش"
                font.family: AppTheme.fontFamily
                onClicked: editor.pickImage()
            }

            Label {
                text: "نام"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: "#607D8B"
            }
            InputCard {
                Layout.fillWidth: true
                TextField {
                    id: firstNameField
                    objectName: "editFirstNameField"
                    Accessible.name: "نام"
                    width: parent.width
                    text: editor.firstName
                    placeholderText: "نام"
                    background: null
                    horizontalAlignment: TextInput.AlignLeft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    EnterKey.type: Qt.EnterKeyNext
                    onTextChanged: editor.firstName = text
                    onAccepted: lastNameField.forceActiveFocus()
                }
            }
            // Always in the layout; only its content shows and hides (a toggled layout child
            // is left unplaced by this Qt).
            Item {
                Layout.fillWidth: true
                implicitWidth: editFirstNameErrorItem.implicitWidth
                implicitHeight: editFirstNameErrorItem.visible ? editFirstNameErrorItem.implicitHeight : 0
                Layout.preferredHeight: editFirstNameErrorItem.visible ? editFirstNameErrorItem.implicitHeight : 0
                Label {
                    id: editFirstNameErrorItem
                    objectName: "editFirstNameError"
                    width: parent.width
                    visible: text !== ""
                    text: editor.firstNameError
                    color: "#D32F2F"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }

            Label {
                text: "نام خانوادگی"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: "#607D8B"
            }
            InputCard {
                Layout.fillWidth: true
                TextField {
                    id: lastNameField
                    objectName: "editLastNameField"
                    Accessible.name: "نام خانوادگی"
                    width: parent.width
                    text: editor.lastName
                    placeholderText: "نام خانوادگی"
                    background: null
                    horizontalAlignment: TextInput.AlignLeft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    EnterKey.type: Qt.EnterKeyNext
                    onTextChanged: editor.lastName = text
                    onAccepted: usernameField.forceActiveFocus()
                }
            }
            // Always in the layout; only its content shows and hides (a toggled layout child
            // is left unplaced by this Qt).
            Item {
                Layout.fillWidth: true
                implicitWidth: editLastNameErrorItem.implicitWidth
                implicitHeight: editLastNameErrorItem.visible ? editLastNameErrorItem.implicitHeight : 0
                Layout.preferredHeight: editLastNameErrorItem.visible ? editLastNameErrorItem.implicitHeight : 0
                Label {
                    id: editLastNameErrorItem
                    objectName: "editLastNameError"
                    width: parent.width
                    visible: text !== ""
                    text: editor.lastNameError
                    color: "#D32F2F"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitHeight: 1
                color: "#DDE1E6"
            }

            Label {
                Layout.fillWidth: true
                text: "این آدرس همیشگی شماست. تمام آگهی‌های شما در این صفحه قرار می‌گیرد و می‌توانید آن را با دیگران به اشتراک بگذارید."
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                color: "#546E7A"
            }

            // The public address, left to right, with a copy button at its end.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 48
                radius: 12
                color: "#E3F2FD"
                border.color: "#BBDEFB"
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true

                Label {
                    objectName: "publicAddress"
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.right: copyButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: editor.publicAddress
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: 13
                    color: "#0D47A1"
                }
                ToolButton {
                    id: copyButton
                    objectName: "copyLinkButton"
                    Accessible.name: "کپی پیوند"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: MaterialIcon { name: "content_copy"; size: 20; color: "#1565C0" }
                    onClicked: editor.copyLinkToClipboard()
                }
            }

            InputCard {
                Layout.fillWidth: true
                active: editor.canChangeUsername
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Row {
                    width: parent.width
                    spacing: 6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "alternate_email"
                        size: 20
                        color: "#78909C"
                    }
                    TextField {
                        id: usernameField
                        objectName: "usernameField"
                        Accessible.name: "نام کاربری"
                        Accessible.description: "نام کاربری لاتین، بدون فاصله"
                        width: parent.width - 26
                        enabled: editor.canChangeUsername
                        text: editor.username
                        placeholderText: "Username"
                        background: null
                        horizontalAlignment: TextInput.AlignLeft
                        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhLatinOnly
                        font.pixelSize: 15
                        EnterKey.type: Qt.EnterKeyDone
                        onTextChanged: editor.username = text
                        onAccepted: editor.submit()
                    }
                }
            }

            // Always in the layout; only its content shows and hides (a toggled layout child
            // is left unplaced by this Qt).
            Item {
                Layout.fillWidth: true
                implicitWidth: usernameStatusItem.implicitWidth
                implicitHeight: usernameStatusItem.visible ? usernameStatusItem.implicitHeight : 0
                Layout.preferredHeight: usernameStatusItem.visible ? usernameStatusItem.implicitHeight : 0
                Row {
                    id: usernameStatusItem
                    objectName: "usernameStatus"
                    width: parent.width
                    visible: editor.usernameMessage !== "" && editor.canChangeUsername
                    spacing: 6
                    BusyIndicator {
                        width: 18
                        height: 18
                        visible: editor.isCheckingUsername
                        running: visible
                    }
                    MaterialIcon {
                        visible: !editor.isCheckingUsername
                        name: editor.isUsernameAvailable ? "check_circle" : "error"
                        size: 18
                        color: editor.isUsernameAvailable ? "#2E7D32" : "#D32F2F"
                    }
                    Label {
                        objectName: "usernameMessage"
                        width: parent.width - 24
                        text: editor.usernameMessage
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: editor.isUsernameAvailable ? "#2E7D32" : "#D32F2F"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }

            // Always in the layout; only its content shows and hides (a toggled layout child
            // is left unplaced by this Qt).
            Item {
                Layout.fillWidth: true
                implicitWidth: cooldownNoticeItem.implicitWidth
                implicitHeight: cooldownNoticeItem.visible ? cooldownNoticeItem.implicitHeight : 0
                Layout.preferredHeight: cooldownNoticeItem.visible ? cooldownNoticeItem.implicitHeight : 0
                Label {
                    id: cooldownNoticeItem
                    objectName: "cooldownNotice"
                    width: parent.width
                    visible: !editor.canChangeUsername
                    text: editor.cooldownNotice
                    wrapMode: Text.Wrap
                    color: "#EF6C00"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                spacing: 16
                Button {
                    objectName: "cancelButton"
                    Layout.preferredWidth: (page.width - 48) / 2
                    Layout.preferredHeight: 48
                    text: "انصراف"
                    font.family: AppTheme.fontFamily
                    Material.background: "#E0E0E0"
                    Material.foreground: "#37474F"
                    Material.elevation: 0
                    onClicked: Navigator.pop(false)
                }
                Button {
                    id: saveButton
                    objectName: "saveButton"
                    Layout.preferredWidth: (page.width - 48) / 2
                    Layout.preferredHeight: 48
                    text: editor.isSubmitting ? "" : "ذخیره تغییرات"
                    enabled: editor.canSave
                    font.family: AppTheme.fontFamily
                    Material.background: "#1E88E5"
                    Material.foreground: "#FFFFFF"
                    Material.elevation: 0
                    onClicked: editor.submit()
                    FocusRing {
                        anchors.fill: saveButton.background
                        controlRadius: 2
                        visible: saveButton.visualFocus
                    }
                    BusyIndicator {
                        objectName: "saveProgress"
                        anchors.centerIn: parent
                        width: 26
                        height: 26
                        visible: editor.isSubmitting
                        running: visible
                        Material.accent: "#FFFFFF"
                    }
                }
            }
        }
    }

    CustomAppBar {
        id: appBar
        width: parent.width
        title: "ویرایش حساب کاربری"
        centerTitle: true
        blurBackground: true
        backdrop: flick
    }
}
