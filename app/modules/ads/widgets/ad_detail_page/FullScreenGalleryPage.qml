import QtQuick
import QtQuick.Controls
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The ad's pictures full screen on black, each zoomable between 1× and 4×; swiping to the
// next picture is locked while the shown one is zoomed. `images` are the gallery's items in
// display order (their `fullUrl` is the full-size address).
Page {
    id: page
    objectName: "fullScreenGalleryPage"
    title: "تصاویر آگهی"

    property var images: []
    property int initialIndex: 0
    readonly property int count: images ? images.length : 0
    property int index: AdDetailRules.clampIndex(initialIndex, count)
    property bool zoomed: false
    // The flight that brought the picture here and takes it back on close (HeroFlight), or
    // null for a plain page.
    property var hero: null

    background: Rectangle { color: "#000000" }

    function handleZoomChanged(value) {
        zoomed = value
    }

    // Closes the viewer; the shown picture shrinks back into the gallery when the gallery
    // shows it there, the page simply closes otherwise.
    function close() {
        const shown = pager.currentItem
        const item = count > 0 ? images[index] : null
        const from = shown && item ? shown.pictureRect() : null
        if (hero && from && hero.close(item.heroTag, from, shown.shownSource, shown.shownSourceWidth,
                                       function () { Navigator.pop() }))
            return
        Navigator.pop()
    }

    // Escape and the back key close it as its back button does.
    function backKey() {
        close()
    }

    Component.onCompleted: pager.positionViewAtIndex(index, ListView.Beginning)

    header: Rectangle {
        height: 56
        color: "#000000"
        ToolButton {
            id: backButton
            objectName: "fullScreenGalleryBack"
            Accessible.name: "بازگشت"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            contentItem: DirectionGlyph { direction: "back"; arrow: true; size: 24; color: "#FFFFFF" }
            onClicked: page.close()
            // The style's own focus highlight is dark and does not show on the black bar.
            FocusRing {
                anchors.fill: backButton.background
                controlRadius: width / 2
                visible: backButton.visualFocus
            }
        }
        Text {
            objectName: "fullScreenGalleryTitle"
            anchors.left: parent.left
            anchors.leftMargin: 64
            anchors.verticalCenter: parent.verticalCenter
            text: (page.index + 1) + " / " + page.count
            // Shown in Latin digits; read in Persian ones.
            Accessible.role: Accessible.StaticText
            Accessible.name: "تصویر " + AppText.persianDigits(page.index + 1) + " از " + AppText.persianDigits(page.count)
            color: "#FFFFFF"
            font.pixelSize: 14
        }
    }

    ListView {
        id: pager
        objectName: "fullScreenGalleryPager"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        // The view's own (empty) highlight takes a picture's size at once instead of
        // growing at the default pace, which keeps the window drawing while it grows.
        highlightResizeDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        interactive: !page.zoomed
        clip: true
        model: page.images
        currentIndex: page.index
        // One Tab stop: the arrows turn the pictures (not while one is zoomed). The viewer
        // opens with the keyboard here, on the picture shown.
        activeFocusOnTab: count > 0
        focus: true
        onMovementEnded: page.index = currentIndex
        onCurrentIndexChanged: if (activeFocus) page.index = currentIndex
        delegate: ZoomableImagePage {
            required property var modelData
            required property int index
            name: "تصویر " + AppText.persianDigits(index + 1) + " از " + AppText.persianDigits(pager.count)
            width: pager.width
            height: pager.height
            url: modelData.fullUrl
            previewUrl: modelData.url
            heroTag: modelData.heroTag
            view: pager
            onZoomChanged: (value) => page.handleZoomChanged(value)
        }
    }

    Rectangle {
        objectName: "fullScreenGalleryCaption"
        readonly property var current: page.count > 0 ? page.images[page.index] : null
        visible: current !== null && current.title !== null && current.title !== undefined
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 20
        width: Math.min(parent.width - 32, titleText.implicitWidth + 20)
        height: titleText.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.45)
        // A light edge keeps the pill whole on the black around a picture too: without it the
        // pill vanishes there, and a zoomed picture's edge passing under it seems to cut it.
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.35)
        Label {
            font.weight: Font.Normal
            id: titleText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 20)
            text: parent.visible ? parent.current.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#FFFFFF"
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }
}
