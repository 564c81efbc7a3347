import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// Shows a tapped notification (a view map from PushNavigationService): title, body, the
// payload's entries, when and where it came from; reads title and body aloud on opening.
Dialog {
    id: dialog
    objectName: "notificationDialog"
    PopupName { popup: dialog; text: dialog.shownTitle === "Notification" ? "اعلان" : AppText.persianDigits(dialog.shownTitle) }

    property var message: ({})
    // Fixed when the dialog opens.
    property string shownTitle
    property string shownBody
    property bool speaking: false

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 560, 560 + leftPadding + rightPadding)
    height: Math.min(implicitHeight, parent ? parent.height - 64 : implicitHeight)
    font.family: AppTheme.fontFamily

    function speakMessage() {
        const text = (message.speechText || "").trim()
        if (text === "")
            return
        speaking = true
        TtsService.speakFor(dialog, text)
    }

    function stopSpeaking() {
        TtsService.stopFor(dialog)
    }

    function dismiss() {
        stopSpeaking()
        close()
    }

    Component.onCompleted: {
        shownTitle = message.dialogTitle || "Notification"
        shownBody = message.dialogBody || ""
        if (shownTitle !== "" || shownBody !== "")
            speakMessage()
    }
    Component.onDestruction: TtsService.stopFor(null)

    // It opens on its own when a message is handed over: no press that began before it, or
    // in its first moments, acts on it.
    DialogPressGuard {
        objectName: "notificationDialogPressGuard"
        popup: dialog
    }

    Connections {
        target: TtsService
        function onSpeakFinished(requester) {
            if (requester === dialog)
                dialog.speaking = false
        }
        function onStopFinished(requester) {
            if (requester === dialog)
                dialog.speaking = false
        }
    }

    header: Item {
        implicitHeight: titleRow.implicitHeight + 32
        RowLayout {
            id: titleRow
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 12
            anchors.topMargin: 20
            spacing: 8
            MaterialIcon {
                name: "notifications_active"
                size: 24
                color: AppTheme.primary
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                objectName: "notificationTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: dialog.shownTitle
                textFormat: Text.PlainText
                font.pixelSize: 22
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "voiceToggle"
                // The tooltip keeps its English words; a screen reader reads the Persian ones.
                Accessible.name: dialog.speaking ? "توقف خواندن" : "خواندن با صدا"
                readonly property string tip: dialog.speaking ? "Stop voice" : "Play voice"
                contentItem: MaterialIcon {
                    name: dialog.speaking ? "stop_circle" : "volume_up"
                    size: 24
                    color: AppTheme.primary
                }
                ToolTip.visible: hovered
                ToolTip.text: tip
                onClicked: dialog.speaking ? dialog.stopSpeaking() : dialog.speakMessage()
            }
        }
    }

    contentItem: Flickable {
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            Label {
                objectName: "notificationBody"
                Layout.fillWidth: true
                visible: dialog.shownBody !== ""
                text: dialog.shownBody
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 16
            }
            Label {
                objectName: "notificationNoBody"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                visible: dialog.shownBody === ""
                text: "No message body."
                Accessible.name: "این اعلان متنی ندارد."
                font.italic: true
                font.pixelSize: 16
                opacity: 0.7
            }
            Item { Layout.preferredHeight: 16 }
            PayloadSection {
                objectName: "payloadSection"
                Layout.fillWidth: true
                visible: entries.length > 0
                entries: dialog.message.entries || []
            }
            Item { Layout.preferredHeight: 12 }
            MetaRow {
                Layout.fillWidth: true
                timeText: dialog.message.receivedAtText || ""
                sourceName: dialog.message.sourceName || ""
            }
        }
    }

    footer: DialogButtonBox {
        // Tab moves between the buttons and shows where it is; the box's own arrows would
        // move the keyboard without showing it.
        Component.onCompleted: contentItem.keyNavigationEnabled = false
        Button {
            objectName: "dismissButton"
            text: "Dismiss"
            Accessible.name: "رد کردن"
            flat: true
            onClicked: dialog.dismiss()
        }
        Button {
            id: closeButton
            objectName: "closeButton"
            text: "Close"
            Accessible.name: "بستن"
            highlighted: true
            onClicked: dialog.dismiss()
            FocusRing {
                anchors.fill: closeButton.background
                controlRadius: 2
                visible: closeButton.visualFocus
            }
        }
    }
}
