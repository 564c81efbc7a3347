import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The options of one picture: its caption and whether it is the ad's primary picture.
// Closing without "ذخیره" changes nothing; "ذخیره" emits `saved` and closes.
Drawer {
    id: sheet
    objectName: "imageOptionsSheet"
    PopupName { popup: sheet; text: "تنظیمات تصویر" }
    edge: Qt.BottomEdge
    modal: true
    dim: true
    // The sheet opens with the keyboard in the caption.
    focus: true
    onOpened: titleField.forceActiveFocus()
    width: parent ? AppTheme.contentWidth(parent.width) : 400
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(content.implicitHeight + 48, parent ? parent.height * 0.9 : 600)

    property url imageUrl
    property string initialTitle
    property bool initialPrimary: false
    // A picture whose upload failed has no file on the service to be the primary one.
    property bool canBePrimary: true

    signal saved(string title, bool isPrimary)

    function save() {
        sheet.saved(titleField.text, primaryBox.checked === true)
        sheet.close()
    }

    background: Rectangle {
        color: "#FFFFFF"
        radius: 16
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: parent.color
        }
    }

    contentItem: Item {

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 40; height: 4; radius: 2
                color: "#D0D0D0"
            }
            Label {
                Layout.fillWidth: true
                text: "تنظیمات تصویر"
                horizontalAlignment: Text.AlignLeft
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 140
                radius: 10
                color: "#EEEEEE"
                clip: true
                Image {
                    objectName: "optionsImage"
                    anchors.fill: parent
                    source: sheet.imageUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.height: 280
                }
            }
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: -8
                text: "توضیح / عنوان تصویر"
                horizontalAlignment: Text.AlignLeft
                color: "#616161"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
            TextField {
                id: titleField
                objectName: "titleField"
                Accessible.name: "توضیح / عنوان تصویر"
                Layout.fillWidth: true
                text: sheet.initialTitle
                placeholderText: "توضیح / عنوان تصویر"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: TextInput.AlignLeft  // mirrored: the start of a right-to-left line
            }
            CheckBox {
                id: primaryBox
                objectName: "primaryCheckBox"
                Layout.fillWidth: true
                checked: sheet.initialPrimary && sheet.canBePrimary
                enabled: sheet.canBePrimary
                text: "انتخاب به عنوان تصویر اصلی آگهی"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Button {
                id: saveButton
                objectName: "saveButton"
                Layout.fillWidth: true
                highlighted: true
                Material.background: AppTheme.adsAccent
                text: "ذخیره"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                onClicked: sheet.save()
                FocusRing {
                    anchors.fill: saveButton.background
                    controlRadius: 2
                    visible: saveButton.visualFocus
                }
            }
        }
    }
}
