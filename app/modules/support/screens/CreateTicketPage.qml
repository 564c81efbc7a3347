import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Support

// The new-ticket form: title, message, the rules that tell tickets from chats, and send.
// A ticket once opened replaces this page with its conversation.
Page {
    id: page
    objectName: "createTicketPage"
    title: "تیکت جدید"

    readonly property alias controller: controller
    // The controller's text for a blank title: shown under the title field until one is typed.
    readonly property string emptyTitleError: "عنوان نمی‌تواند خالی باشد."
    readonly property bool titleErrorShown: controller.error === emptyTitleError && titleField.text.trim() === ""

    font.family: AppTheme.fontFamily
    background: Rectangle { color: "#F6F7F9" }

    CreateTicketController {
        id: controller
        // A ticket that arrives while the page is going away opens nothing: replacing then
        // would replace the page beneath.
        onTicketCreated: supportId => {
            if (Navigator.isShown(page))
                Navigator.replace("SupportThreadPage", { supportId: supportId })
        }
    }

    function submit() {
        controller.createTicket(messageField.text, titleField.text)
    }

    header: CustomAppBar {
        objectName: "createTicketAppBar"
        title: "تیکت جدید"
        centerTitle: false
        blurBackground: true
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: card.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: card
            x: 16
            y: 16
            width: scroller.width - 32
            height: form.implicitHeight + 32
            radius: 18
            color: "transparent"
            border.color: Qt.rgba(0, 0, 0, 0.06)
            clip: true

            FrostedBackground {
                anchors.fill: parent
                tint: Qt.rgba(1, 1, 1, 0.85)
            }

            ColumnLayout {
                id: form
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 10

                Label { text: "عنوان"; font.pixelSize: 13; font.bold: true; color: "#374151" }
                TextField {
                    id: titleField
                    objectName: "ticketTitleField"
                    Accessible.name: "عنوان"
                    // The title is typed first: the field has the keyboard when the page opens.
                    Component.onCompleted: forceActiveFocus()
                    Layout.fillWidth: true
                    font.pixelSize: 14
                    horizontalAlignment: TextInput.AlignLeft
                    selectByMouse: true
                }
                // The empty-title error stands under its field, and goes once a title is typed.
                Label {
                    objectName: "ticketTitleError"
                    Layout.fillWidth: true
                    visible: page.titleErrorShown
                    text: controller.error
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    color: "#D32F2F"
                    font.pixelSize: 12
                    font.bold: true
                }

                Label { Layout.topMargin: 6; text: "متن پیام"; font.pixelSize: 13; font.bold: true; color: "#374151" }
                ScrollView {
                    Layout.fillWidth: true
                    readonly property real lineHeight: metrics.height
                    Layout.preferredHeight: Math.min(Math.max(messageField.implicitHeight, lineHeight * 4 + 24),
                                                     lineHeight * 8 + 24)
                    FontMetrics { id: metrics; font: messageField.font }
                    TextArea {
                        id: messageField
                        objectName: "ticketMessageField"
                        Accessible.name: "متن پیام"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.pixelSize: 14
                        horizontalAlignment: TextEdit.AlignLeft
                        selectByMouse: true
                        leftPadding: 12
                        rightPadding: 12
                        background: Rectangle {
                            radius: 8
                            color: "white"
                            border.color: messageField.activeFocus ? AppTheme.primary : Qt.rgba(0, 0, 0, 0.2)
                            border.width: messageField.activeFocus ? 2 : 1
                        }
                    }
                }

                // What tickets are for, and what chats are for.
                Rectangle {
                    objectName: "ticketRules"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: rules.implicitHeight + 24
                    radius: 12
                    color: "#F8FAFC"
                    border.color: Qt.rgba(0, 0, 0, 0.06)
                    ColumnLayout {
                        id: rules
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Label { text: "قبل از ارسال"; font.pixelSize: 14; font.bold: true; color: "#111827" }
                        RuleItem {
                            icon: "support_agent"
                            text: "تیکت برای ارتباط با پشتیبانی سایت و پیگیری مشکلات فنی، مالی یا گزارش تخلف است."
                        }
                        RuleItem {
                            icon: "chat_bubble_outline"
                            text: "چت برای گفت‌وگوی مستقیم بین خریدار و آگهی‌دهنده است، نه پشتیبانی سایت."
                        }
                        RuleItem {
                            icon: "info_outline"
                            text: "برای پاسخ سریع‌تر، پیام خود را واضح و خلاصه بنویسید."
                        }
                    }
                }

                Label {
                    objectName: "ticketError"
                    Layout.fillWidth: true
                    visible: controller.error !== "" && controller.error !== page.emptyTitleError
                    text: controller.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    color: "#D32F2F"
                    font.pixelSize: 13
                    font.bold: true
                }

                Button {
                    id: sendButton
                    objectName: "ticketSendButton"
                    Accessible.name: "ارسال"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.preferredHeight: 52
                    enabled: !controller.isSubmitting
                    highlighted: true
                    Material.accent: AppTheme.primary
                    FocusRing {
                        anchors.fill: sendButton.background
                        controlRadius: 2
                        visible: sendButton.visualFocus
                    }
                    contentItem: Item {
                        Label {
                            anchors.centerIn: parent
                            visible: !controller.isSubmitting
                            text: "ارسال"
                            color: "white"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.bold: true
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: controller.isSubmitting
                            running: visible
                            width: 28
                            height: 28
                            Material.accent: "white"
                        }
                    }
                    onClicked: page.submit()
                }
            }
        }
    }

    component RuleItem: RowLayout {
        id: rule
        property string icon
        property string text
        Layout.fillWidth: true
        spacing: 8
        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: rule.icon
            size: 18
            color: AppTheme.primary
        }
        Label {
            Layout.fillWidth: true
            text: rule.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 13
            color: "#4B5563"
            lineHeight: 1.2
        }
    }
}
