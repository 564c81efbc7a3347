import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The ad's pictures at the top of the detail page: a square pager that advances every
// three seconds, the counter, the current picture's title and a strip of thumbnails. A tap
// on a picture asks for the full-screen viewer. `ad.gallery` is already in display order
// (main pictures first) with only http/https addresses.
Item {
    id: gallery
    objectName: "adDetailImageGallery"

    property var ad: null
    property int index: 0
    // The auto-advance period; tests shorten it.
    property int autoAdvanceInterval: 3000
    readonly property var images: ad && ad.gallery ? ad.gallery : []
    readonly property int count: images.length
    // The hero tag of the picture now flying to or from the viewer: its page here stays
    // empty until the flight ends, so the picture is never seen twice.
    property string flyingTag: ""
    // The decoded width of the square pager's pictures; a flight that shows the same picture
    // asks for the same width and so finds it decoded already.
    readonly property int pictureWidth: 1024
    // The pager stands between two pictures: a step of its own, a thumbnail's or a swipe.
    readonly property bool sliding: pager.moving
                                    || (pager.currentItem !== null && Math.abs(pager.currentItem.x - pager.contentX) > 0.5)

    signal openFullScreen(int index)

    // The shown picture with this hero tag, loaded: { source, width, aspect, rect } with the
    // rectangle mapped into `item`'s coordinates; null otherwise (another picture is shown,
    // the pager is moving, the picture is not there yet).
    function heroPicture(tag, item) {
        const page = pager.currentItem
        if (!page || pager.moving || page.heroTag !== tag || !page.picture)
            return null
        const picture = page.picture
        if (picture.status !== Image.Ready || picture.implicitWidth <= 0 || picture.implicitHeight <= 0)
            return null
        return {
            source: picture.source,
            width: gallery.pictureWidth,
            aspect: picture.implicitWidth / picture.implicitHeight,
            rect: page.mapToItem(item || null, 0, 0, page.width, page.height)
        }
    }

    implicitHeight: count === 0 ? 220 : square.height + (count >= 2 ? 82 : 0)

    // A new ad object (after a like or a save) keeps the page and the timer; when the
    // picture shown is no longer there (or one picture or none is left) the first shows.
    onImagesChanged: {
        if (index !== 0 && (images.length <= 1 || index >= images.length)) {
            index = 0
            pager.positionViewAtIndex(0, ListView.Beginning)
        }
    }

    function showPage(i, duration) {
        index = i
        pager.highlightMoveDuration = duration
        pager.currentIndex = i
    }

    function tick() {
        if (!gallery.visible || count <= 1)
            return
        showPage((index + 1) % count, 300)
    }

    Timer {
        id: autoAdvance
        objectName: "adDetailGalleryTimer"
        interval: gallery.autoAdvanceInterval
        repeat: true
        // Only while the gallery is shown: not under another page or on a hidden tab, nor
        // while a picture flies to or from the viewer. It holds still while the keyboard is on
        // its pictures or thumbnails: what the user is on does not slide away.
        running: gallery.count > 1 && gallery.visible && gallery.flyingTag === "" && !pager.activeFocus
                 && !thumbs.activeFocus
        onTriggered: gallery.tick()
    }

    // No pictures: a grey box with a picture icon.
    Rectangle {
        objectName: "adDetailGalleryEmpty"
        visible: gallery.count === 0
        width: parent.width
        height: 220
        color: "#EEEEEE"
        MaterialIcon { anchors.centerIn: parent; name: "image"; size: 64; color: "#9E9E9E" }
    }

    Item {
        id: square
        visible: gallery.count > 0
        width: parent.width
        // Square up to a bound: on a wide window the picture does not fill the screen.
        height: Math.min(width, AppTheme.maxGalleryHeight)

        ListView {
            id: pager
            objectName: "adDetailGalleryPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 300
            // The view's own (empty) highlight takes a picture's size at once instead of
            // growing at the default pace, which keeps the window drawing while it grows.
            highlightResizeDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // Every page stays once built, so a picture is fetched and decoded once while the
            // page lives, not again at every step.
            cacheBuffer: width * Math.max(1, gallery.count - 1)
            model: gallery.images
            // One Tab stop: the arrows turn the pictures, Enter opens the viewer.
            activeFocusOnTab: count > 0
            onCurrentIndexChanged: if (moving || dragging || activeFocus) gallery.index = currentIndex
            onMovementEnded: gallery.index = currentIndex

            delegate: Item {
                id: pageItem
                required property var modelData
                required property int index
                readonly property string heroTag: modelData.heroTag
                property alias picture: picture
                // The picture loads when its page first comes into view, as a page built only
                // then would, and stays loaded.
                property bool reached: false
                readonly property bool inView: Math.abs(x - pager.contentX) < pager.width
                onInViewChanged: if (inView) reached = true
                Component.onCompleted: reached = inView
                width: pager.width
                height: pager.height
                Rectangle { anchors.fill: parent; color: "#EEEEEE" }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: pageItem.reached ? pageItem.modelData.url : ""
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                    sourceSize.width: gallery.pictureWidth
                    opacity: pageItem.heroTag !== "" && pageItem.heroTag === gallery.flyingTag ? 0 : 1
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: picture.status === Image.Error || pageItem.modelData.url === ""
                    name: "broken_image"
                    size: 48
                    color: "#9E9E9E"
                }
                TapArea {
                    view: pager
                    radius: 0
                    ringOffset: -3
                    text: "تصویر " + AppText.persianDigits(pageItem.index + 1) + " از " + AppText.persianDigits(pager.count)
                    onActivated: gallery.openFullScreen(pageItem.index)
                }
            }
        }

        // The counter at the top-left corner, in Latin digits.
        Rectangle {
            objectName: "adDetailGalleryCounter"
            LayoutMirroring.enabled: false
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 12
            width: counterText.implicitWidth + 16
            height: counterText.implicitHeight + 8
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.45)
            Text {
                id: counterText
                objectName: "adDetailGalleryCounterText"
                anchors.centerIn: parent
                text: (gallery.index + 1) + " / " + gallery.count
                // Shown in Latin digits; read in Persian ones.
                Accessible.role: Accessible.StaticText
                Accessible.name: "تصویر " + AppText.persianDigits(gallery.index + 1) + " از " + AppText.persianDigits(gallery.count)
                color: "#FFFFFF"
                font.pixelSize: 13
            }
        }

        // A dark fade along the bottom edge; catches no touches.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 80
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.45) }
            }
        }

        Rectangle {
            readonly property var current: gallery.count > 0 ? gallery.images[Math.min(gallery.index, gallery.count - 1)] : null
            visible: current !== null && current.title !== null && current.title !== undefined
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            width: Math.min(parent.width - 32, titleText.implicitWidth + 20)
            height: titleText.implicitHeight + 8
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.45)
            Label {
                font.weight: Font.Normal
                id: titleText
                objectName: "adDetailGalleryTitle"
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

    ListView {
        id: thumbs
        objectName: "adDetailGalleryThumbs"
        visible: gallery.count >= 2
        anchors.top: square.bottom
        width: parent.width
        height: 82
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        rightMargin: 16
        topMargin: 10
        bottomMargin: 6
        clip: true
        model: gallery.count >= 2 ? gallery.images : []
        activeFocusOnTab: count > 0
        delegate: Item {
            id: thumb
            required property var modelData
            required property int index
            width: 66
            height: 66
            // Until the picture is there, and when it fails.
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "#EEEEEE"
                visible: thumbImage.status !== Image.Ready
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: thumbImage.status === Image.Error || thumb.modelData.url === ""
                    name: "image"
                    size: 24
                    color: "#9E9E9E"
                }
            }
            // The picture comes cropped square with its corners rounded inside the frame's,
            // and the frame is a picture too: the strip is drawn at once, not thumbnail by
            // thumbnail.
            Image {
                id: thumbImage
                anchors.fill: parent
                anchors.margins: 2
                source: Pictures.rounded(thumb.modelData.url, 8, 62)
                sourceSize: Qt.size(62, 62)
                asynchronous: true
            }
            // The picture shown: a blue frame. The keyboard's ring stands apart from it.
            Image {
                readonly property bool current: thumb.index === gallery.index
                anchors.fill: parent
                sourceSize: Qt.size(66, 66)
                source: Pictures.chip({
                    text: "", width: 66, height: 66, radius: 10, borderWidth: current ? 2 : 1,
                    borderColor: current ? "#2196F3" : "#E0E0E0"
                }).source
            }
            TabArea {
                view: thumbs
                radius: 10
                ringOffset: 4
                text: "تصویر " + AppText.persianDigits(thumb.index + 1) + " از " + AppText.persianDigits(gallery.count)
                readOn: thumb.index === gallery.index
                onActivated: gallery.showPage(thumb.index, 280)
            }
        }
    }
}
