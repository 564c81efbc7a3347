import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// Category and age, title, price, place and shop of the ad, as rows with thin dividers.
// The price block's lines come worked out with the ad (`ad.price`).
Column {
    id: card
    objectName: "adDetailHeaderInfoCard"

    property var ad: null
    readonly property bool hasCategoryRow: !!ad && (ad.categoryName !== "" || ad.createdAtHuman !== "")
    // Rows and dividers follow these, not the rows' visibility, which also turns false while
    // a page on top hides the detail page (the list beneath would shift).
    readonly property bool hasTitleRow: !!ad && ad.name !== ""
    readonly property bool hasPlaceRow: !!ad && ad.locationText !== ""
    readonly property bool hasShopRow: !!ad && ad.shopName !== ""

    spacing: 0

    component Divider: Rectangle { width: card.width; height: 1; color: "#EEEEEE" }

    Item {
        visible: card.hasCategoryRow
        width: card.width
        height: card.hasCategoryRow ? 36 : 0
        Label {
            font.weight: Font.Normal
            objectName: "adDetailCategory"
            anchors.left: parent.left
            anchors.right: ageText.left
            anchors.rightMargin: ageText.text !== "" && text !== "" ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: card.ad ? card.ad.categoryName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
            color: "#757575"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
        Label {
            font.weight: Font.Normal
            id: ageText
            objectName: "adDetailAge"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: card.ad ? AdDetailRules.toPersianDigits(card.ad.createdAtHuman) : ""
            textFormat: Text.PlainText
            color: "#9E9E9E"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
    }

    Divider { visible: card.hasCategoryRow && card.hasTitleRow }

    Item {
        id: titleRow
        visible: card.hasTitleRow
        width: card.width
        height: card.hasTitleRow ? titleText.implicitHeight + 16 : 0
        Label {
            id: titleText
            objectName: "adDetailTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            text: card.ad ? card.ad.name : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            color: "#1F1F1F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 19
            font.weight: Font.Bold
        }
    }

    Divider { visible: card.hasCategoryRow || card.hasTitleRow }

    // The price row: always present, its block possibly empty.
    Item {
        width: card.width
        height: Math.max(40, priceBlock.implicitHeight + 16)
        MaterialIcon {
            id: tag
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: "local_offer"
            size: 22
            color: "#2E7D32"
        }
        Column {
            id: priceBlock
            objectName: "adDetailPriceBlock"
            readonly property var price: card.ad ? card.ad.price : null
            anchors.left: tag.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Label {
                objectName: "adDetailPriceMain"
                visible: text !== ""
                width: parent.width
                text: priceBlock.price ? priceBlock.price.mainLine : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: "#2E7D32"
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
            }
            Row {
                visible: priceBlock.price !== null && priceBlock.price.discountChip !== ""
                anchors.left: parent.left
                spacing: 8
                Label {
                    font.weight: Font.Normal
                    objectName: "adDetailPriceStruck"
                    anchors.verticalCenter: parent.verticalCenter
                    text: priceBlock.price ? priceBlock.price.struckReal : ""
                    textFormat: Text.PlainText
                    font.strikeout: true
                    color: "#9E9E9E"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: chip.implicitWidth + 12
                    height: chip.implicitHeight + 4
                    radius: 8
                    color: "#FFEBEE"
                    Label {
                        font.weight: Font.Normal
                        id: chip
                        objectName: "adDetailDiscountChip"
                        anchors.centerIn: parent
                        text: priceBlock.price ? priceBlock.price.discountChip : ""
                        textFormat: Text.PlainText
                        color: "#D32F2F"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
            Label {
                font.weight: Font.Normal
                objectName: "adDetailDepositLine"
                visible: text !== ""
                width: parent.width
                text: priceBlock.price ? priceBlock.price.depositLine : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: "#424242"
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
        }
    }

    Divider { visible: card.hasPlaceRow }

    Item {
        id: placeRow
        visible: card.hasPlaceRow
        width: card.width
        height: card.hasPlaceRow ? Math.max(36, placeText.implicitHeight + 12) : 0
        MaterialIcon {
            id: pin
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: "location_on"
            size: 20
            color: "#757575"
        }
        Label {
            font.weight: Font.Normal
            id: placeText
            objectName: "adDetailPlace"
            anchors.left: pin.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: card.ad ? card.ad.locationText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            color: "#424242"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }

    Divider { visible: card.hasShopRow }

    Item {
        id: shopRow
        visible: card.hasShopRow
        width: card.width
        height: card.hasShopRow ? 36 : 0
        MaterialIcon {
            id: shopIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: "storefront"
            size: 20
            color: "#757575"
        }
        Label {
            font.weight: Font.Normal
            objectName: "adDetailShop"
            anchors.left: shopIcon.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: card.ad ? card.ad.shopName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
            color: "#424242"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
    }
}
