import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// One saved ad as a tappable card, right to left: the square picture at the start, then the
// title, the place with the price, and the publication time with the remove button.
Rectangle {
    id: card
    objectName: "savedAdCard"

    property var adId: 0
    property string title
    property string locations
    property string priceText
    property string imageUrl
    property string publishedAtHuman

    // The list the card is a row of: its arrows move from card to card.
    property Item view: null

    signal tapped()
    signal removeRequested()

    readonly property int pictureSize: 92

    implicitWidth: 360
    implicitHeight: pictureSize + 24
    radius: 14
    color: "white"
    border.color: "#E5E7EB"

    TapArea {
        objectName: "savedAdCardTap"
        view: card.view
        radius: card.radius
        ringOffset: -1
        text: AppText.spoken([card.title, card.priceText, card.locations, card.publishedAtHuman])
        onActivated: card.tapped()
    }

    Rectangle {
        id: picture
        objectName: "savedAdCardPicture"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        width: card.pictureSize
        height: card.pictureSize
        radius: 10
        clip: true
        color: "#F1F3F6"

        Image {
            id: image
            anchors.fill: parent
            source: card.imageUrl
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: card.pictureSize * 2
            sourceSize.height: card.pictureSize * 2
            visible: status === Image.Ready
        }
        MaterialIcon {
            objectName: "savedAdCardPlaceholder"
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            // No address, or the picture still loading: a storefront; a picture that failed
            // to load: a broken picture.
            name: image.status === Image.Error ? "image_not_supported" : "storefront"
            size: 34
            color: "#B0B7C3"
        }
    }

    ColumnLayout {
        anchors.left: picture.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 6

        Label {
            objectName: "savedAdCardTitle"
            Layout.fillWidth: true
            Layout.rightMargin: 4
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
        RowLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 4
            spacing: 4
            MaterialIcon { name: "location_on"; size: 16; color: "#9CA3AF" }
            Label {
                objectName: "savedAdCardPlace"
                Layout.fillWidth: true
                text: card.locations
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: "#6B7280"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "savedAdCardPrice"
                Layout.maximumWidth: card.width * 0.45
                text: card.priceText
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
                font.bold: true
                color: "#2E7D32"
                elide: Text.ElideRight
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "savedAdCardPublished"
                Layout.fillWidth: true
                text: card.publishedAtHuman
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: "#9CA3AF"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                objectName: "savedAdCardRemove"
                Accessible.name: "حذف از ذخیره‌ها"
                implicitWidth: 40
                implicitHeight: 36
                contentItem: MaterialIcon { name: "bookmark_remove"; size: 22; color: "#D32F2F" }
                ToolTip.visible: hovered
                ToolTip.text: "حذف از ذخیره‌ها"
                onClicked: card.removeRequested()
            }
        }
    }
}
