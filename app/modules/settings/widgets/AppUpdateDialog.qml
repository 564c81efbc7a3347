import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets
import Velmora.Settings

// The update offer of the settings information, as a modal card: compulsory or optional,
// the offered version and its release notes, a direct download and one chip per store.
//   controller          the SettingsController whose information it shows (not owned, not
//                       listened to: the values are read each time the dialog is built or opened)
//   barrierDismissible  a tap beside the card closes it; never for a compulsory update
// A compulsory offer has no later button and refuses escape and taps beside it.
Popup {
    id: dialog
    objectName: "appUpdateDialog"
    PopupName { popup: dialog; text: dialog.forceUpdate ? "به‌روزرسانی ضروری" : "نسخه جدید رسید!" }

    property SettingsController controller: null
    property bool barrierDismissible: !forceUpdate

    // What was read from the controller when the dialog was last built or opened.
    property bool forceUpdate: false
    property string versionName: ""
    property string releaseNotes: ""
    property bool hasDownload: false
    property string downloadUrl: ""
    property var markets: []

    readonly property color accent: forceUpdate ? "#EF4444" : "#2563EB"

    function readController() {
        if (!controller)
            return
        forceUpdate = controller.isForceUpdate
        versionName = controller.latestVersionName
        releaseNotes = controller.updateReleaseNotes
        hasDownload = controller.hasDirectDownloadUrl
        downloadUrl = controller.hasDirectDownloadUrl ? controller.directDownloadUrl : ""
        markets = controller.marketLinks
    }

    // Opens an update address; what cannot be opened is ignored. The dialog stays open.
    function launch(address) {
        return launcher.launch(address === undefined || address === null ? "" : String(address))
    }

    function marketIcon(key) {
        switch (key) {
        case "play_store": return { name: "android", color: "#3DDC84" }
        case "cafebazaar": return { name: "shopping_bag", color: "#4CAF50" }
        case "myket": return { name: "storefront", color: "#2196F3" }
        default: return { name: "download", color: "#9E9E9E" }
        }
    }

    onControllerChanged: readController()
    onAboutToShow: readController()
    // The first button holds the keyboard, and shows it, from the start.
    onOpened: {
        const first = downloadButton.visible ? downloadButton
                    : (chipRepeater.count > 0 ? chipRepeater.itemAt(0) : laterButton)
        if (first && first.visible)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    Component.onCompleted: readController()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 400)
    modal: true
    focus: true
    dim: true
    padding: 0
    closePolicy: forceUpdate ? Popup.NoAutoClose
                             : (barrierDismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside
                                                   : Popup.CloseOnEscape)
    font.family: AppTheme.fontFamily
    Material.theme: Material.Light

    UpdateLinkLauncher {
        id: launcher
    }

    // It opens on its own when the information arrives, maybe under a finger on its way to
    // the page: no press that began before it, or in its first moments, acts on it.
    DialogPressGuard {
        objectName: "updateDialogPressGuard"
        popup: dialog
    }

    background: Rectangle {
        radius: 20
        color: "#FFFFFF"
    }

    component MarketChip: AbstractButton {
        id: chip
        property string title
        property var marketKey: null
        readonly property var look: dialog.marketIcon(marketKey)

        objectName: "updateMarketChip"
        Accessible.name: chip.title
        implicitHeight: 38
        implicitWidth: chipRow.implicitWidth + 24
        hoverEnabled: true

        background: Rectangle {
            radius: 19
            color: chip.down ? "#EEF2F7" : (chip.hovered ? "#F5F7FA" : "#FFFFFF")
            border.color: "#E2E8F0"
            FocusRing { controlRadius: 19; visible: chip.visualFocus }
        }
        contentItem: Item {
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon {
                    objectName: "updateMarketChipIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.look.name
                    color: chip.look.color
                    size: 20
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: "#1F2937"
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Header band in a pale tint of the accent.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 40
            radius: 20
            // Opaque, so the square corner piece below does not darken where it overlaps.
            color: Qt.tint("#FFFFFF", Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.10))
            // Square lower corners: the band meets the body in a straight line.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }

            ColumnLayout {
                id: header
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 10

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 64
                    implicitHeight: 64
                    radius: 32
                    color: "#FFFFFF"
                    border.color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.25)
                    MaterialIcon {
                        objectName: "updateHeaderIcon"
                        anchors.centerIn: parent
                        name: dialog.forceUpdate ? "remove_moderator" : "rocket_launch"
                        color: dialog.accent
                        size: 34
                    }
                }
                Label {
                    objectName: "updateDialogTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: dialog.forceUpdate ? "به‌روزرسانی ضروری" : "نسخه جدید رسید!"
                    textFormat: Text.PlainText
                    font.pixelSize: 19
                    font.bold: true
                    color: "#111827"
                }
                Rectangle {
                    objectName: "updateVersionBadge"
                    visible: dialog.versionName !== ""
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: badgeText.implicitWidth + 20
                    implicitHeight: badgeText.implicitHeight + 6
                    radius: height / 2
                    color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.15)
                    Label {
                        id: badgeText
                        objectName: "updateVersionBadgeText"
                        anchors.centerIn: parent
                        text: "نسخه " + dialog.versionName
                        // Read in Persian digits: a reader says "1.3.0" in English.
                        Accessible.name: AppText.persianDigits(text)
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.bold: true
                        color: dialog.accent
                    }
                }
            }
        }

        // Release notes: at most 120 high, scrolling, the bar always shown.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: "تغییرات جدید:"
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: "#374151"
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: notesView.height + 20
                radius: 12
                color: "#F8FAFC"
                border.color: "#E5E7EB"

                Flickable {
                    id: notesView
                    objectName: "updateReleaseNotesView"
                    x: 10
                    y: 10
                    width: parent.width - 20
                    height: Math.min(notesText.implicitHeight, 120)
                    contentWidth: width
                    contentHeight: notesText.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        objectName: "updateReleaseNotesScrollBar"
                        policy: ScrollBar.AlwaysOn
                    }
                    Label {
                        id: notesText
                        objectName: "updateReleaseNotes"
                        // Lines start at the right; the scroll bar stands at the end (left).
                        anchors.left: parent.left
                        width: notesView.width - 18
                        text: dialog.releaseNotes
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 13
                        lineHeight: 1.5
                        color: "#4B5563"
                    }
                }
            }
        }

        AbstractButton {
            id: downloadButton
            objectName: "updateDownloadButton"
            Accessible.name: "دانلود و نصب مستقیم"
            visible: dialog.hasDownload
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            implicitHeight: 48
            onClicked: dialog.launch(dialog.downloadUrl)
            background: Rectangle {
                radius: 12
                color: downloadButton.down ? Qt.darker(dialog.accent, 1.15) : dialog.accent
                FocusRing { controlRadius: 12; visible: downloadButton.visualFocus }
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "download"
                        color: "#FFFFFF"
                        size: 22
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "دانلود و نصب مستقیم"
                        textFormat: Text.PlainText
                        font.pixelSize: 15
                        font.bold: true
                        color: "#FFFFFF"
                    }
                }
            }
        }

        RowLayout {
            objectName: "updateMarketDivider"
            visible: dialog.markets.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 18
            spacing: 10
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E5E7EB" }
            Label {
                text: "سایر روش‌های دریافت"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: "#6B7280"
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E5E7EB" }
        }

        Item {
            visible: dialog.markets.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 12
            implicitHeight: chips.implicitHeight

            Flow {
                id: chips
                readonly property real naturalWidth: {
                    let total = 0
                    for (let i = 0; i < chipRepeater.count; ++i) {
                        const item = chipRepeater.itemAt(i)
                        if (item)
                            total += item.implicitWidth + (i > 0 ? spacing : 0)
                    }
                    return total
                }
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, naturalWidth)
                spacing: 8
                Repeater {
                    id: chipRepeater
                    model: dialog.markets
                    MarketChip {
                        required property var modelData
                        title: modelData.title !== undefined && modelData.title !== null
                               ? String(modelData.title) : "مارکت"
                        marketKey: modelData.key !== undefined ? modelData.key : null
                        onClicked: dialog.launch(modelData.url)
                    }
                }
            }
        }

        Button {
            id: laterButton
            objectName: "updateLaterButton"
            visible: !dialog.forceUpdate
            flat: true
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            text: "بعداً یادآوری کن"
            font.pixelSize: 14
            Material.foreground: "#6B7280"
            onClicked: dialog.close()
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: dialog.forceUpdate ? 20 : 8
        }
    }
}
