import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme

// Asks before an own ad is deleted. `answered(true)` only for "حذف"; "انصراف" and every
// other way of closing answer false, once.
Dialog {
    id: dialog
    objectName: "deleteAdDialog"

    property string summary
    property bool _answered: false

    signal answered(bool yes)

    function answer(yes) {
        if (_answered)
            return
        _answered = true
        answered(yes)
        close()
    }

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 380)
    title: "حذف آگهی"
    font.family: AppTheme.fontFamily
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    // Built for one question; it goes once closed.
    onClosed: {
        answer(false)
        destroy()
    }

    contentItem: Label {
        objectName: "deleteAdDialogText"
        text: "آیا از حذف این آگهی مطمئن هستید؟\n\n" + dialog.summary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 14
        color: "#374151"
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignLeft
        // Tab moves between the buttons and shows where it is; the box's own arrows would
        // move the keyboard without showing it.
        Component.onCompleted: contentItem.keyNavigationEnabled = false
        Button {
            objectName: "deleteAdCancel"
            flat: true
            text: "انصراف"
            onClicked: dialog.answer(false)
        }
        Button {
            objectName: "deleteAdConfirm"
            flat: true
            text: "حذف"
            Material.foreground: "#B42318"
            onClicked: dialog.answer(true)
        }
    }
}
