import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// Reports an ad for one of eight reasons, filed as a support ticket about the ad. Closing
// the sheet while a report is in flight drops its outcome.
Drawer {
    id: sheet
    objectName: "adReportBottomSheet"
    PopupName { popup: sheet; text: "گزارش آگهی" }

    property double adId: 0
    property string adTitle
    readonly property alias controller: reportState
    property bool shown: true
    // Set while the sign-in page is on top: the sheet steps aside (it would otherwise cover
    // that page) and its page brings it back, reason still chosen, when it is shown again.
    property bool awaitingSignIn: false

    edge: Qt.BottomEdge
    width: parent ? AppTheme.contentWidth(parent.width) : 360
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(column.implicitHeight + 24, parent ? parent.height * 0.9 : 700)
    modal: true
    // The sheet takes the keyboard: the reasons are one Tab stop, chosen with the arrows and
    // Enter or Space.
    focus: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    background: Rectangle {
        color: "#FFFFFF"
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: "#FFFFFF" }
    }

    onClosed: if (!awaitingSignIn) shown = false

    function resumeAfterSignIn() {
        awaitingSignIn = false
        open()
    }

    AdReportController {
        id: reportState
        onHint: (text) => { if (sheet.shown) SnackBar.show(text, { duration: 4000 }) }
        onReported: (text) => {
            if (!sheet.shown)
                return
            sheet.close()
            SnackBar.show(text, { duration: 4000 })
        }
        onFailed: (message, signIn) => {
            if (!sheet.shown)
                return
            SnackBar.show(message, { duration: 4000 })
            if (signIn) {
                sheet.awaitingSignIn = true
                sheet.close()
                Navigator.pushNamed("/login")
            }
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        Item {
            width: parent.width
            height: 56
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "گزارش آگهی"
                textFormat: Text.PlainText
                color: "#1F1F1F"
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            ToolButton {
                objectName: "adReportBack"
                Accessible.name: "بازگشت"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: DirectionGlyph { direction: "back"; arrow: true; size: 22; color: "#424242" }
                onClicked: sheet.close()
            }
        }
        Rectangle { width: parent.width; height: 1; color: "#EEEEEE" }

        ListView {
            id: reasons
            objectName: "adReportReasons"
            width: parent.width
            height: Math.min(contentHeight, (sheet.parent ? sheet.parent.height * 0.9 : 700) - 56 - 84)
            interactive: contentHeight > height
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            boundsBehavior: Flickable.DragOverBounds
            model: reportState.reasons
            delegate: ItemDelegate {
                id: reasonRow
                objectName: "adReportReason"
                required property string modelData
                width: reasons.width
                height: 48
                onClicked: reportState.selectedReason = modelData
                KeyboardTap {
                    view: reasons
                    radius: 0
                    ringOffset: -2
                    text: reasonRow.modelData
                    readOnOff: true
                    readOn: reportState.selectedReason === reasonRow.modelData
                    onActivated: reportState.selectedReason = reasonRow.modelData
                }
                contentItem: Item {
                    Label {
                        font.weight: Font.Normal
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: reasonRow.modelData
                        textFormat: Text.PlainText
                        color: "#212121"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                    }
                    Rectangle {
                        // The radio at the trailing side.
                        objectName: "adReportRadio"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool checked: reportState.selectedReason === reasonRow.modelData
                        width: 20; height: 20; radius: 10
                        border.width: 2
                        border.color: checked ? "#DC2626" : "#D1D5DB"
                        color: "transparent"
                        Rectangle {
                            anchors.centerIn: parent
                            visible: parent.checked
                            width: 10; height: 10; radius: 5
                            color: "#DC2626"
                        }
                    }
                }
            }
        }

        Item { width: 1; height: 12 }
        Button {
            id: confirmButton
            objectName: "adReportConfirm"
            Accessible.name: "تأیید"
            x: 16
            width: parent.width - 32
            height: 48
            enabled: !reportState.isSubmitting
            Material.background: "#C72727"
            contentItem: Item {
                Label {
                    anchors.centerIn: parent
                    visible: !reportState.isSubmitting
                    text: "تأیید"
                    textFormat: Text.PlainText
                    color: "#FFFFFF"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: reportState.isSubmitting
                    running: visible
                    width: 22; height: 22
                    Material.accent: "#FFFFFF"
                }
            }
            onClicked: reportState.submitReport(sheet.adId, sheet.adTitle)
            FocusRing {
                anchors.fill: confirmButton.background
                controlRadius: 2
                visible: confirmButton.visualFocus
            }
        }
        Item { width: 1; height: 12 }
    }
}
