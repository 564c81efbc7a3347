import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The yardstick: a plain Qt Quick Material window that pages through the same ads list as
// the application and draws the same rows (picture, title, price, shop, time and place),
// with nothing else: no shell, no tabs, no category grid, no filters.
Item {
    id: root
    width: 480
    height: 860
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Light
    Material.primary: "#2196F3"
    Material.accent: "#2196F3"

    property string apiBase: ""
    property int nextPage: 1
    property bool loading: false
    property bool hasMore: true

    function loadMore() {
        if (loading || !hasMore)
            return
        loading = true
        const request = new XMLHttpRequest()
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            root.loading = false
            if (request.status !== 200)
                return
            const answer = JSON.parse(request.responseText)
            const items = answer.data || []
            for (let i = 0; i < items.length; ++i) {
                const ad = items[i]
                ads.append({
                    title: ad.name || "",
                    price: (ad.price && ad.price.length > 0) ? ad.price[0] : "",
                    picture: ad.imageUrl || "",
                    shop: ad.shop_name || "",
                    time: ad.published_at_human || "",
                    place: ad.locations || ""
                })
            }
            const paging = answer.pagination || {}
            const current = paging.current_page || root.nextPage
            root.hasMore = current < (paging.last_page || current)
            root.nextPage = current + 1
        }
        request.open("GET", apiBase + "frontend/ads/index?page=" + nextPage
                     + "&per_page=15&location_id=1&api_token=")
        request.setRequestHeader("Accept", "application/json")
        request.send()
    }

    Component.onCompleted: loadMore()

    ListModel { id: ads }

    Rectangle { anchors.fill: parent; color: "#FFFFFF" }

    ListView {
        id: list
        objectName: "adsList"
        anchors.fill: parent
        clip: true
        model: ads
        reuseItems: true
        cacheBuffer: 800
        ScrollBar.vertical: ScrollBar {}
        property real lastY: 0
        onContentYChanged: {
            const towardsEnd = contentY > lastY
            lastY = contentY
            if (towardsEnd && contentY - originY >= contentHeight - height - 200)
                root.loadMore()
        }

        delegate: Item {
            id: row
            required property string title
            required property string price
            required property string picture
            required property string shop
            required property string time
            required property string place
            width: list.width
            height: 130 + 24 + 1

            Column {
                anchors.left: parent.left
                anchors.right: pictureBox.left
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 6
                Text {
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: "#1F1F1F"
                    font.family: "Noto Sans Arabic UI"
                    font.weight: Font.Black
                    font.pixelSize: 15
                }
                Text {
                    width: parent.width
                    text: row.price
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#2196F3"
                    font.family: "Noto Sans Arabic UI"
                    font.weight: Font.Black
                    font.pixelSize: 14
                }
                MetaLine { visible: row.shop !== ""; glyph: "\uea12"; tint: "#D32F2F"; label: row.shop }
                Flow {
                    width: parent.width
                    spacing: 10
                    MetaLine { glyph: "\ue8b5"; label: row.time }
                    MetaLine { glyph: "\ue55f"; label: row.place }
                }
            }

            Item {
                id: pictureBox
                width: 130
                height: 130
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                Rectangle { anchors.fill: parent; color: "#EEEEEE"; radius: 12 }
                Image {
                    anchors.fill: parent
                    source: row.picture
                    sourceSize: Qt.size(260, 260)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#F1F1F4" }
        }

        footer: Item {
            width: list.width
            height: root.hasMore ? 80 : 0
            BusyIndicator { anchors.centerIn: parent; visible: root.loading; running: visible }
        }
    }

    component MetaLine: Row {
        property string glyph
        property string label
        property color tint: "#666666"
        spacing: 4
        Text {
            text: parent.glyph
            font.family: "Material Icons"
            font.pixelSize: 14
            color: parent.tint
        }
        Text {
            text: parent.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: parent.tint
            font.family: "Noto Sans Arabic UI"
            font.pixelSize: 12
        }
    }
}
