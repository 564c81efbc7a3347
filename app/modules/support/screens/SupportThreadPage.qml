import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Support

// One conversation: its header card, the messages (kept scrolled to the newest) and the
// composer. Loads after its first frame, then asks for new messages every 6 seconds while
// shown. Every way back closes it with the result true, so the list behind it reloads.
Page {
    id: page
    objectName: "supportThreadPage"
    title: controller.title

    // The conversation's id (SupportModel.id).
    property double supportId: 0
    // Poll period in ms; tests shorten it.
    property int pollInterval: 6000
    readonly property alias controller: controller
    property int lastCount: 0
    property bool closing: false

    font.family: AppTheme.fontFamily
    focus: true

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#F3F4F6" }
            GradientStop { position: 1.0; color: "#E5E7EB" }
        }
    }

    SupportThreadController {
        id: controller
        supportId: page.supportId
        pollInterval: page.pollInterval
        // Not the page in front (an ad opened from here, or this page leaving): no polling.
        pollPaused: page.StackView.view !== null && page.StackView.status !== StackView.Active
        onSendFailed: text => inputBar.restore(text)
    }

    // Still shown, and not closing by its own back action.
    function isShown() {
        return !closing && Navigator.isShown(page)
    }

    function close() {
        closing = true
        controller.dispose()
        Navigator.pop(true)
    }

    function openAdFromSupport() {
        if (controller.isAboutAd)
            Navigator.push("AdDetailPage", { adId: controller.adId })
    }

    function scrollToBottom(animated) {
        if (!isShown() || messageList.count === 0 || messageList.height <= 0)
            return
        const target = Math.max(messageList.originY,
                                messageList.originY + messageList.contentHeight - messageList.height)
        if (animated) {
            scrollAnimation.stop()
            scrollAnimation.to = target
            scrollAnimation.start()
        } else {
            messageList.positionViewAtEnd()
        }
    }

    // Follows the number of messages: a longer list scrolls to the newest smoothly, a
    // shorter one jumps there.
    function messagesCountChanged() {
        const count = messageList.count
        if (count === lastCount)
            return
        const grew = count > lastCount
        lastCount = count
        Qt.callLater(function () {
            if (page.isShown() && page.lastCount > 0)
                page.scrollToBottom(grew)
        })
    }

    // Escape and the back key (the navigator asks the page in front).
    function backKey() {
        close()
    }

    Timer {
        // Load once the first frame is out.
        interval: 0
        running: true
        onTriggered: if (page.isShown()) controller.load()
    }

    Component.onDestruction: {
        closing = true
        controller.dispose()
    }

    header: CustomAppBar {
        objectName: "supportThreadAppBar"
        title: controller.title
        centerTitle: false
        blurBackground: true
        backAction: function () { page.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            objectName: "supportThreadError"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: controller.error !== ""
            text: controller.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: "#D32F2F"
            font.pixelSize: 13
        }

        SupportThreadHeader {
            Layout.fillWidth: true
            shown: controller.headerVisible
            isTicket: controller.isTicket
            title: controller.headerTitle
            adName: controller.headerAdName
            message: controller.headerMessage
            canOpenAd: controller.isAboutAd
            onOpenAd: page.openAdFromSupport()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: messageList
                objectName: "supportMessageList"
                anchors.fill: parent
                clip: true
                topMargin: 8
                bottomMargin: 8
                model: controller.messages
                delegate: ChatBubble { width: messageList.width }
                onCountChanged: page.messagesCountChanged()
                ScrollBar.vertical: ScrollBar {}

                NumberAnimation {
                    id: scrollAnimation
                    target: messageList
                    property: "contentY"
                    duration: 220
                    easing.type: Easing.OutCubic
                }
            }

            BusyIndicator {
                objectName: "supportThreadProgress"
                anchors.centerIn: parent
                visible: controller.isLoading && messageList.count === 0
                running: visible
            }
        }

        ChatInputBar {
            id: inputBar
            Layout.fillWidth: true
            sending: controller.isSending
            onSend: text => {
                controller.sendMessage(text)
                Qt.callLater(function () { page.scrollToBottom(true) })
            }
        }
    }
}
