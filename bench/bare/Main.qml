import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The yardstick: a plain Qt Quick Material window that shows what the application shows at
// the measured moments, built the plain way: a first screen with the same art and texts as
// the application's first screen, the same ads rows paged from the same service, and an ad
// page whose gallery of the same pictures advances every 3 s. Nothing else: no shell, no
// tabs, no category grid, no filters, no frosted bars.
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
    // The application's first picture of its first screen (a file address).
    property string introImage: ""
    property int nextPage: 1
    property bool loading: false
    property bool hasMore: true

    function get(path, done) {
        const request = new XMLHttpRequest()
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            done(request.status === 200 ? JSON.parse(request.responseText) : null)
        }
        request.open("GET", apiBase + path)
        request.setRequestHeader("Accept", "application/json")
        request.send()
    }

    function loadMore() {
        if (loading || !hasMore)
            return
        loading = true
        get("frontend/ads/index?page=" + nextPage + "&per_page=15&location_id=1&api_token=", function (answer) {
            root.loading = false
            if (!answer)
                return
            const items = answer.data || []
            for (let i = 0; i < items.length; ++i) {
                const ad = items[i]
                ads.append({
                    adId: ad.id,
                    title: ad.name || "",
                    price: (ad.price && ad.price.length > 0) ? ad.price[0] : "",
                    picture: ad.imageUrl || "",
                    shop: ad.shop_name || "",
                    time: ad.published_at_human || "",
                    place: ad.locations || "",
                    // The first two badges and the count of the others, as the rows show them.
                    badges: (ad.badges || []).slice(0, 2).map(b => ({
                        label: b.label || "",
                        back: b.background_color || "#000000",
                        fore: b.text_color || "#FFFFFF"
                    })),
                    moreBadges: Math.max(0, (ad.badges || []).length - 2),
                    pinned: ad.is_pinned === 1 || ad.is_pinned === true
                })
            }
            const paging = answer.pagination || {}
            const current = paging.current_page || root.nextPage
            root.hasMore = current < (paging.last_page || current)
            root.nextPage = current + 1
        })
    }

    // The benchmark's steps.
    function showList() {
        if (stack.depth === 1) {
            stack.replace(null, listPage, {}, StackView.Immediate)
            loadMore()
        }
    }
    function openAd(adId) {
        stack.push(adPage, { adId: adId }, StackView.Immediate)
    }
    function closeAd() {
        if (stack.depth > 1)
            stack.pop(StackView.Immediate)
    }

    ListModel { id: ads }

    Rectangle { anchors.fill: parent; color: "#FFFFFF" }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: introPage
    }

    // ---- The first screen: the same art and texts -------------------------------------------

    Component {
        id: introPage
        Item {
            Image {
                objectName: "introImage"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24
                width: 340
                height: parent.height * 4 / 7 - 8
                source: root.introImage
                sourceSize.width: 340
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Column {
                y: parent.height * 4 / 7 + 32
                x: 28
                width: parent.width - 56
                spacing: 12
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "ولمورا چیه؟"
                    font.family: "Noto Sans Arabic UI"
                    font.pixelSize: 22
                    font.bold: true
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "یه اپلیکیشن پیشرفته و هوشمند با کاربری ساده و آسان برای دیدن و ثبت آگهی. از خرید و فروش گرفته تا خدمات و هرچی که تو شهر می‌چرخه."
                    font.family: "Noto Sans Arabic UI"
                    font.pixelSize: 15
                    lineHeight: 1.8
                    color: "#475569"
                }
            }
            Button {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 48
                width: parent.width - 48
                text: "ورود به ولمورا"
                font.family: "Noto Sans Arabic UI"
                highlighted: true
                onClicked: root.showList()
            }
        }
    }

    // ---- The ads list -----------------------------------------------------------------------

    Component {
        id: listPage
        ListView {
            id: list
            objectName: "adsList"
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
                objectName: "adListItem"
                required property int adId
                required property string title
                required property string price
                required property string picture
                required property string shop
                required property string time
                required property string place
                required property var badges
                required property int moreBadges
                required property bool pinned
                width: ListView.view.width
                height: 130 + 24 + 1

                function open() { root.openAd(adId) }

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
                    // The same badges on the picture: a chip of the badge's colours each, and
                    // the count of the others.
                    Column {
                        x: 6
                        y: 6
                        spacing: 4
                        Repeater {
                            model: row.badges
                            Rectangle {
                                required property string label
                                required property string back
                                required property string fore
                                width: badgeLabel.implicitWidth + 12
                                height: badgeLabel.implicitHeight + 4
                                radius: 6
                                color: back
                                Text {
                                    id: badgeLabel
                                    anchors.centerIn: parent
                                    text: parent.label
                                    color: parent.fore
                                    font.family: "Noto Sans Arabic UI"
                                    font.pixelSize: 12
                                }
                            }
                        }
                        Rectangle {
                            visible: row.moreBadges > 0
                            width: moreLabel.implicitWidth + 12
                            height: moreLabel.implicitHeight + 4
                            radius: 6
                            color: "#8C000000"
                            Text {
                                id: moreLabel
                                anchors.centerIn: parent
                                text: "\u200E+" + row.moreBadges
                                color: "#FFFFFF"
                                font.family: "Noto Sans Arabic UI"
                                font.pixelSize: 12
                            }
                        }
                    }
                    Rectangle {
                        visible: row.pinned
                        x: 6
                        y: parent.height - height - 6
                        width: 26
                        height: 26
                        radius: 8
                        color: "#73000000"
                        Text {
                            anchors.centerIn: parent
                            text: "\uf10d"
                            font.family: "Material Icons"
                            font.pixelSize: 16
                            color: "#FFFFFF"
                        }
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#F1F1F4" }
            }

            footer: Item {
                width: ListView.view.width
                height: root.hasMore ? 80 : 0
                BusyIndicator { anchors.centerIn: parent; visible: root.loading; running: visible }
            }
        }
    }

    // ---- An ad page: the gallery of its pictures and its texts ------------------------------

    Component {
        id: adPage
        Item {
            id: adView
            property int adId: 0
            property var pictures: []
            property string title: ""
            property string description: ""
            property int index: 0
            Component.onCompleted: root.get("frontend/ads/show/" + adId + "?api_token=", function (answer) {
                const ad = answer && answer.data ? answer.data : {}
                adView.title = ad.name || ""
                adView.description = ad.description || ""
                adView.pictures = (ad.gallery || []).map(item => item.url)
            })

            Rectangle {
                id: bar
                width: parent.width
                height: 58
                color: "#F2F3F5"
                z: 1
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 56
                    text: "جزئیات آگهی"
                    font.family: "Noto Sans Arabic UI"
                    font.pixelSize: 16
                    font.bold: true
                }
            }

            Flickable {
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentHeight: content.height
                clip: true
                Column {
                    id: content
                    width: parent.width
                    spacing: 12
                    ListView {
                        id: pager
                        objectName: "adGalleryPager"
                        width: parent.width
                        height: Math.min(width, 480)
                        orientation: ListView.Horizontal
                        snapMode: ListView.SnapOneItem
                        highlightRangeMode: ListView.StrictlyEnforceRange
                        highlightMoveDuration: 300
                        highlightResizeDuration: 0
                        clip: true
                        // Every page kept: no picture is loaded twice.
                        cacheBuffer: width * Math.max(1, adView.pictures.length)
                        model: adView.pictures
                        currentIndex: adView.index
                        delegate: Image {
                            required property string modelData
                            width: pager.width
                            height: pager.height
                            source: modelData
                            sourceSize.width: 1024
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Label {
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.margins: 12
                            text: (adView.index + 1) + " / " + adView.pictures.length
                            color: "#FFFFFF"
                            background: Rectangle { color: "#73000000"; radius: 10 }
                            padding: 4
                        }
                    }
                    ListView {
                        width: parent.width
                        height: 66
                        orientation: ListView.Horizontal
                        spacing: 8
                        leftMargin: 16
                        model: adView.pictures
                        delegate: Rectangle {
                            required property string modelData
                            required property int index
                            width: 66
                            height: 66
                            radius: 10
                            color: "#EEEEEE"
                            border.width: index === adView.index ? 2 : 1
                            border.color: index === adView.index ? "#2196F3" : "#E0E0E0"
                            Image {
                                anchors.fill: parent
                                anchors.margins: 2
                                source: parent.modelData
                                sourceSize.width: 160
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                        }
                    }
                    Label {
                        x: 16
                        width: parent.width - 32
                        wrapMode: Text.Wrap
                        text: adView.title
                        font.family: "Noto Sans Arabic UI"
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Label {
                        x: 16
                        width: parent.width - 32
                        wrapMode: Text.Wrap
                        text: adView.description
                        font.family: "Noto Sans Arabic UI"
                        font.pixelSize: 14
                    }
                }
            }

            Timer {
                interval: 3000
                repeat: true
                running: adView.pictures.length > 1
                onTriggered: adView.index = (adView.index + 1) % adView.pictures.length
            }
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
