import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// One ad of the follows lists as a tappable card, right to left: the picture at the start,
// then the title, the place, the owner (showOwner), the price lines and, for the user's own
// ads (showManage), the status pill and the manage mark. The texts arrive worked out by the
// list model (title fallback, Persian digits, status label and colour).
Rectangle {
    id: card
    objectName: "followsAdCard"

    property var adId: 0
    property string title
    property string place
    property string owner
    property var prices: []
    property string imageUrl
    property string statusLabel
    property string statusColor: "#9E9E9E"
    property string statusIcon: "help_outline"
    property bool showOwner: false
    property bool showManage: false

    // The list the card is a row of: its arrows move from card to card.
    property Item view: null

    signal tapped()

    readonly property int pictureSize: 96
    readonly property int pricesCount: prices ? prices.length : 0

    implicitWidth: 360
    implicitHeight: Math.max(pictureSize, column.implicitHeight) + 24
    radius: 14
    color: "white"
    border.color: "#E5E7EB"

    function tint(hex, alpha) {
        const c = Qt.color(hex)
        return Qt.rgba(c.r, c.g, c.b, alpha)
    }

    TapArea {
        objectName: "followsAdCardTap"
        view: card.view
        radius: card.radius
        ringOffset: -1
        text: AppText.spoken([card.title].concat(card.prices || []).concat([card.place, card.statusLabel]))
        onActivated: card.tapped()
    }

    // The picture, or the storefront placeholder when there is none or it fails.
    Rectangle {
        id: picture
        objectName: "followsAdCardPicture"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        width: card.pictureSize
        height: card.pictureSize
        radius: 10
        clip: true
        color: "#F1F3F6"

        Image {
            id: image
            objectName: "followsAdCardImage"
            anchors.fill: parent
            source: card.imageUrl
            asynchronous: true
            cache: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: card.pictureSize * 2
            sourceSize.height: card.pictureSize * 2
            visible: status === Image.Ready
        }
        MaterialIcon {
            objectName: "followsAdCardPlaceholder"
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            name: "storefront"
            size: 36
            color: "#B0B7C3"
        }
    }

    ColumnLayout {
        id: column
        anchors.left: picture.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 12
        spacing: 8

        Label {
            objectName: "followsAdCardTitle"
            Layout.fillWidth: true
            text: card.title
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
            font.bold: true
            color: "#111827"
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }

        // Place, and the prices when no owner row follows.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Row {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                MaterialIcon { name: "location_on"; size: 16; color: "#9CA3AF" }
                Label {
                    objectName: "followsAdCardPlace"
                    width: Math.max(0, parent.width - 20)
                    text: card.place
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: "#6B7280"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            PriceLines { visible: !card.showOwner }
        }

        RowLayout {
            objectName: "followsAdCardOwnerRow"
            visible: card.showOwner
            Layout.fillWidth: true
            spacing: 6
            Row {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 6
                Rectangle {
                    width: 20; height: 20; radius: 10
                    color: "#B0B7C3"
                    MaterialIcon { anchors.centerIn: parent; name: "person"; size: 14; color: "white" }
                }
                Label {
                    objectName: "followsAdCardOwner"
                    width: Math.max(0, parent.width - 26)
                    text: card.owner
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: "#374151"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            PriceLines {}
        }

        RowLayout {
            objectName: "followsAdCardManageRow"
            visible: card.showManage
            Layout.fillWidth: true
            spacing: 8
            Pill {
                objectName: "followsAdCardStatus"
                label: card.statusLabel
                icon: card.statusIcon
                tone: card.statusColor
            }
            Item { Layout.fillWidth: true }
            Pill {
                objectName: "followsAdCardManage"
                label: "مدیریت"
                icon: "tune"
                tone: AppTheme.primary
            }
        }
    }

    // The price lines, bold green, at the end side, one under the other.
    component PriceLines: Column {
        objectName: "followsAdCardPrices"
        Layout.alignment: Qt.AlignTop
        spacing: 2
        Repeater {
            model: card.prices
            Label {
                required property var modelData
                anchors.right: parent.right
                text: modelData
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: card.pricesCount >= 2 ? 12 : 14
                font.bold: true
                color: "#2E7D32"
                horizontalAlignment: Text.AlignRight
            }
        }
    }

    component Pill: Rectangle {
        id: pill
        property string label
        property string icon
        property color tone: "#9E9E9E"
        implicitWidth: pillRow.implicitWidth + 16
        implicitHeight: 26
        radius: 13
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 4
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: pill.icon; size: 15; color: pill.tone }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.label
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
                color: pill.tone
            }
        }
    }
}
