import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// One like as a tappable card, right to left: the liked ad's picture, title, place and price,
// and the user who liked it. A tap opens the like's actions sheet.
Rectangle {
    id: card
    objectName: "likeListCard"

    // The row of the likes model as a map (see LikedAdListModel roles).
    property var like: ({})

    readonly property int pictureSize: 88
    // The list the card is a row of: its arrows move from card to card.
    property Item view: null

    implicitWidth: 360
    implicitHeight: pictureSize + 24
    radius: 14
    color: "white"
    border.color: "#E5E7EB"

    // Shows the actions sheet for `like` above every page; answers it. Its pages open on the
    // root navigator once the sheet has closed.
    function openBottomSheet(like) {
        const sheet = sheetComponent.createObject(card.Overlay.overlay, { like: like })
        const adId = Number(like.adId)
        const likerId = Number(like.likerId || 0)
        sheet.adRequested.connect(function () {
            sheet.close()
            Navigator.push("AdDetailPage", { adId: adId })
        })
        sheet.likerRequested.connect(function () {
            if (likerId <= 0)
                return
            sheet.close()
            Navigator.push("UserProfilePage", { userId: likerId })
        })
        sheet.open()
        return sheet
    }

    Component {
        id: sheetComponent
        LikeActionsSheet {}
    }

    TapArea {
        objectName: "likeListCardTap"
        view: card.view
        radius: card.radius
        ringOffset: -1
        text: AppText.spoken([card.like.title, card.like.priceText, card.like.locations])
        onActivated: card.openBottomSheet(card.like)
    }

    Rectangle {
        id: picture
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
            source: card.like.imageUrl || ""
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: card.pictureSize * 2
            sourceSize.height: card.pictureSize * 2
            visible: status === Image.Ready
        }
        MaterialIcon {
            objectName: "likeListCardPlaceholder"
            anchors.centerIn: parent
            visible: image.status !== Image.Ready
            // No address, or the picture still loading: a storefront; a picture that failed
            // to load: a broken picture.
            name: image.status === Image.Error ? "broken_image" : "storefront"
            size: 32
            color: "#B0B7C3"
        }
    }

    ColumnLayout {
        anchors.left: picture.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 6

        Label {
            objectName: "likeListCardTitle"
            Layout.fillWidth: true
            text: card.like.title || ""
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
            spacing: 4
            MaterialIcon { name: "location_on"; size: 16; color: "#9CA3AF" }
            Label {
                Layout.fillWidth: true
                text: card.like.locations || ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: "#6B7280"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "likeListCardPrice"
                Layout.maximumWidth: card.width * 0.45
                text: card.like.priceText || ""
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
            MaterialIcon { name: "person"; size: 15; color: "#9CA3AF" }
            Label {
                text: "لایک شده توسط: "
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: "#9CA3AF"
            }
            Label {
                objectName: "likeListCardLiker"
                Layout.fillWidth: true
                text: card.like.likerName || ""
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                font.bold: true
                color: "#374151"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
