import QtQuick
import QtQuick.Controls
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// One ad as a row of a list of ads, right to left: the text column on the reading side and
// the ad's picture beside it. `ad` is the card map of the ads list model (AdListModel::card);
// the row reads nothing else. A tap opens the ad's detail page.
Item {
    id: row
    objectName: "adListItem"

    property var ad: ({})
    // The list the row is one of: the list is one Tab stop and its arrows move between rows.
    property Item view: null
    readonly property int pictureSize: 130
    readonly property int padding: 12
    readonly property int pictureRadius: 12

    implicitHeight: Math.max(pictureSize, column.implicitHeight) + 2 * padding

    function open() {
        if (row.ad && row.ad.id !== undefined)
            Navigator.push("AdDetailPage", { adId: row.ad.id })
    }

    // The bottom sheet with every badge of the ad; it is destroyed once closed.
    function openAllBadgesSheet() {
        if (!row.ad || !row.ad.allBadges || row.ad.allBadges.length === 0)
            return null
        const sheet = badgesSheet.createObject(row.Overlay.overlay, { badges: row.ad.allBadges })
        sheet.closed.connect(function () { sheet.destroy() })
        sheet.open()
        return sheet
    }

    // The row's button, under its content (the badge chip stays its own); its ring runs
    // inside the row's edge, clear of the content.
    TapArea {
        objectName: "adListItemKey"
        view: row.view
        radius: 0
        ringOffset: -2
        // Read as the row shows it: title, price, place and time.
        text: AppText.spoken([row.ad.name, row.ad.isRental === true ? row.ad.depositLine : row.ad.mainPrice,
                              row.ad.isRental === true ? row.ad.rentLine : row.ad.furtherPrices,
                              row.ad.placeText, row.ad.timeText])
        onActivated: row.open()
    }

    // Laid out left to right here; the mirroring puts the text on the right.
    Column {
        id: column
        anchors.left: parent.left
        anchors.right: picture.left
        anchors.top: parent.top
        anchors.leftMargin: row.padding
        anchors.rightMargin: 12
        anchors.topMargin: row.padding
        spacing: 6

        Text {
            objectName: "adTitle"
            width: parent.width
            text: row.ad.name || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            color: "#1F1F1F"
            font.family: "IRANSansX"
            font.weight: Font.Black
            font.pixelSize: 15
        }

        // Price block: a rental shows its deposit and its rent, anything else its prices.
        Column {
            width: parent.width
            spacing: 2
            Text {
                objectName: "adDepositLine"
                visible: row.ad.isRental === true
                width: parent.width
                text: row.ad.depositLine || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: "#2196F3"
                font.family: "IRANSansXNum"
                font.pixelSize: 14
            }
            Text {
                objectName: "adRentLine"
                visible: row.ad.isRental === true
                width: parent.width
                text: row.ad.rentLine || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: "#2E7D32"
                font.family: "IRANSansXNum"
                font.pixelSize: 14
            }
            Text {
                objectName: "adMainPrice"
                visible: row.ad.isRental !== true
                width: parent.width
                text: row.ad.mainPrice || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: AppTheme.primary
                font.family: "IRANSansXNum"
                font.weight: Font.Black
                font.pixelSize: 14
            }
            Text {
                objectName: "adFurtherPrices"
                visible: row.ad.isRental !== true && (row.ad.furtherPrices || "") !== ""
                width: parent.width
                text: row.ad.furtherPrices || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                // The meta rows' grey: one colour less for the row to draw.
                color: "#666666"
                font.family: "IRANSansXNum"
                font.pixelSize: 12
            }
        }

        AdMetaRow {
            objectName: "adShopRow"
            visible: (row.ad.shopName || "") !== ""
            maxWidth: parent.width
            icon: "storefront"
            iconSize: 15
            color: "#D32F2F"
            text: row.ad.shopName || ""
        }

        Flow {
            width: parent.width
            spacing: 10
            visible: (row.ad.timeText || "") !== "" || (row.ad.placeText || "") !== ""
            AdMetaRow {
                objectName: "adTimeRow"
                visible: (row.ad.timeText || "") !== ""
                maxWidth: 130
                icon: "schedule"
                color: "#666666"
                text: row.ad.timeText || ""
            }
            AdMetaRow {
                objectName: "adPlaceRow"
                visible: (row.ad.placeText || "") !== ""
                maxWidth: 190
                icon: "place"
                color: "#666666"
                text: row.ad.placeText || ""
            }
        }
    }

    Item {
        id: picture
        objectName: "adPicture"
        width: row.pictureSize
        height: row.pictureSize
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: row.padding
        anchors.topMargin: row.padding

        // Drawn when even the placeholder picture cannot be.
        Rectangle {
            anchors.fill: parent
            radius: row.pictureRadius
            color: "#EEEEEE"
            visible: placeholder.status !== Image.Ready && !networkPicture.visible
            MaterialIcon { anchors.centerIn: parent; name: "image"; size: 40; color: "#9E9E9E" }
        }
        // Until the ad's own picture has arrived; it covers the whole square once it has.
        // Both pictures come with their corners rounded and cropped to the square, so nothing
        // is drawn over them to round them.
        Image {
            id: placeholder
            visible: !networkPicture.visible
            anchors.fill: parent
            source: Pictures.rounded("qrc:/assets/images/shared/512-ads.webp", row.pictureRadius, row.pictureSize)
            sourceSize: Qt.size(row.pictureSize, row.pictureSize)
            asynchronous: true
        }
        // The ad's own picture covers the placeholder once it has loaded; only http(s)
        // addresses reach it (the model gives "" for any other). Its texture goes with the
        // row (the provider keeps the finished picture for a row made again), so the
        // window's texture atlas has room for the pictures on screen and draws them at once.
        Image {
            id: networkPicture
            objectName: "adNetworkImage"
            anchors.fill: parent
            source: Pictures.rounded(row.ad.imageUrl || "", row.pictureRadius, row.pictureSize)
            sourceSize: Qt.size(row.pictureSize, row.pictureSize)
            asynchronous: true
            cache: false
            visible: status === Image.Ready
        }

        // Badges in the top-left corner, stacked downwards (physical left: not mirrored).
        // Each is one picture of its label on its colour, made once for every row that
        // shows the same badge.
        Column {
            objectName: "adBadges"
            x: 6
            y: 6
            spacing: 4
            Repeater {
                model: row.ad.badges || []
                Image {
                    objectName: "adBadge"
                    required property var modelData
                    readonly property var chip: Pictures.chip({
                        text: modelData.label, family: "IRANSansX", pixelSize: 12, color: modelData.textColor,
                        background: Qt.rgba(modelData.backgroundColor.r, modelData.backgroundColor.g,
                                            modelData.backgroundColor.b, 0.92),
                        radius: 6, paddingX: 6, paddingY: 2, maxWidth: row.pictureSize - 12
                    })
                    width: chip.width
                    height: chip.height
                    sourceSize: Qt.size(width, height)
                    source: chip.source
                    // Read as the text it shows.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.label
                }
            }
            Image {
                objectName: "adMoreBadges"
                readonly property int count: row.ad.extraBadgeCount || 0
                // Left to right, so the sign stays in front of the number.
                readonly property var chip: Pictures.chip({
                    text: "\u200E+" + count, family: "IRANSansXNum", pixelSize: 12, color: "#FFFFFF",
                    background: Qt.rgba(0, 0, 0, 0.55), radius: 6, paddingX: 6, paddingY: 2
                })
                visible: count > 0
                width: chip.width
                height: chip.height
                sourceSize: Qt.size(width, height)
                source: visible ? chip.source : ""
                // Takes the tap, and from the keyboard it is the row's own control after the
                // row: the sheet opens instead of the ad.
                TapArea {
                    objectName: "adMoreBadgesKey"
                    anchors.margins: -4
                    radius: 8
                    ringOffset: 0
                    text: "همه‌ی نشان‌های آگهی"
                    // The count the chip shows.
                    Accessible.description: AppText.persianDigits(parent.count) + " برچسب دیگر"
                    onActivated: row.openAllBadgesSheet()
                }
            }
        }

        // A white push-pin on a dark box, as one picture.
        Image {
            objectName: "adPinnedMark"
            visible: row.ad.isPinned === true
            x: 6
            y: parent.height - height - 6
            width: 26
            height: 26
            sourceSize: Qt.size(width, height)
            source: visible ? Pictures.chip({
                text: MaterialIcons.glyph("push_pin"), family: "Material Icons", pixelSize: 16, color: "#FFFFFF",
                background: Qt.rgba(0, 0, 0, 0.45), radius: 8, width: 26, height: 26
            }).source : ""
        }
    }

    // ---- File-private views --------------------------------------------------------------

    // An icon and one line of text in the same colour, no wider than it needs.
    component AdMetaRow: Row {
        id: meta
        property string icon
        property real iconSize: 14
        property color color: "#666666"
        property string text
        property real maxWidth: 200
        spacing: 4
        // The icon as a picture: drawn with the row's pictures, not as text of a font and
        // colour of its own.
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: meta.iconSize
            height: meta.iconSize
            sourceSize: Qt.size(width, height)
            source: Pictures.chip({
                text: MaterialIcons.glyph(meta.icon), family: "Material Icons", pixelSize: meta.iconSize,
                color: meta.color, width: meta.iconSize, height: meta.iconSize
            }).source
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, meta.maxWidth - meta.iconSize - meta.spacing))
            text: meta.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: meta.color
            font.family: "yekan"
            font.pixelSize: 12
        }
    }

    Component {
        id: badgesSheet
        Drawer {
            id: sheet
            objectName: "adBadgesSheet"
            PopupName { popup: sheet; text: "برچسب‌های آگهی" }
            property var badges: []
            edge: Qt.BottomEdge
            width: parent ? AppTheme.contentWidth(parent.width) : 0
            x: parent ? (parent.width - width) / 2 : 0
            height: Math.min(sheetContent.implicitHeight + 32, parent ? parent.height * 0.8 : 400)
            modal: true
            background: Rectangle { color: "#FFFFFF"; radius: 16 }

            Column {
                id: sheetContent
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40; height: 4; radius: 2
                    color: "#BDBDBD"
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: "برچسب‌های آگهی"
                    font.family: "IRANSansX"
                    font.weight: Font.ExtraBold
                    font.pixelSize: 14
                    color: "#1F1F1F"
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: sheet.badges
                        Rectangle {
                            objectName: "adSheetBadge"
                            required property var modelData
                            width: Math.min(chipText.implicitWidth + 20, sheetContent.width)
                            height: chipText.implicitHeight + 10
                            radius: 8
                            color: modelData.backgroundColor
                            Label {
                                id: chipText
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width - 20)
                                text: modelData.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: modelData.textColor
                                font.family: "IRANSansX"
                                font.pixelSize: 12
                                font.weight: Font.Normal
                            }
                        }
                    }
                }
            }
        }
    }
}
