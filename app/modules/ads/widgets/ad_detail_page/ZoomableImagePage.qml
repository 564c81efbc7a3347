import QtQuick
import QtQuick.Controls
import Velmora.Widgets
import Velmora.Ads

// One full-screen picture: pinch and pan between 1× and 4×, a double tap or the reset
// button back to 1×, the zoom-in button in steps of 0.5 around the visible centre. Panning
// and pinching keep the zoomed picture over the whole screen. Reports each change of
// "zoomed" (scale above 1.01) to its page.
Item {
    id: zoomable
    objectName: "zoomableImagePage"

    property string url
    // The gallery's copy of the picture, already decoded: shown until the full size is in,
    // so a picture that flew in from the gallery does not blink out when it lands.
    property string previewUrl
    property string heroTag
    // The viewer's pager: from the keyboard it is one stop whose arrows turn the pictures.
    property Item view: null
    // What a screen reader calls the picture.
    property string name: "تصویر"
    property bool zoomed: false
    property bool loading: picture.status === Image.Loading
    readonly property real zoomScale: picture.scale
    // What is shown now (the full picture, or its preview while that loads).
    readonly property bool showingPreview: picture.status !== Image.Ready && preview.status === Image.Ready
    readonly property url shownSource: showingPreview ? preview.source : picture.source
    readonly property int shownSourceWidth: showingPreview ? preview.sourceSize.width : 0

    signal zoomChanged(bool value)

    clip: true

    function updateZoomState() {
        const z = picture.scale > 1.01
        if (z !== zoomed) {
            zoomed = z
            zoomChanged(z)
        }
    }

    // The picture as painted in its (unscaled) item: fitted and centred.
    readonly property size paintedSize: Qt.size(picture.paintedWidth, picture.paintedHeight)
    // Where panning may move the picture at its scale.
    readonly property rect panBounds: AdDetailRules.panBounds(Qt.size(width, height), paintedSize, picture.scale)

    function zoomStep() {
        const from = picture.scale
        const to = AdDetailRules.zoomStep(from)
        const offset = AdDetailRules.zoomedOffset(Qt.size(width, height), paintedSize,
                                                  Qt.point(picture.x, picture.y), from, to)
        picture.scale = to
        picture.x = offset.x
        picture.y = offset.y
        updateZoomState()
    }

    // After a pinch: no band beside a picture larger than the screen.
    function keepInside() {
        const offset = AdDetailRules.offsetKeptInside(Qt.size(width, height), paintedSize,
                                                     Qt.point(picture.x, picture.y), picture.scale)
        picture.x = offset.x
        picture.y = offset.y
    }

    function resetZoom() {
        picture.x = 0
        picture.y = 0
        picture.scale = 1.0
        if (zoomed) {
            zoomed = false
            zoomChanged(false)
        }
    }

    // The picture's painted rectangle in scene coordinates, or null while nothing is shown
    // or the picture is zoomed (a zoomed picture leaves the viewer without a flight).
    function pictureRect() {
        if (zoomed)
            return null
        const shown = picture.status === Image.Ready ? picture : showingPreview ? preview : null
        if (!shown || shown.paintedWidth <= 0 || shown.paintedHeight <= 0)
            return null
        return shown.mapToItem(null, (shown.width - shown.paintedWidth) / 2, (shown.height - shown.paintedHeight) / 2,
                               shown.paintedWidth, shown.paintedHeight)
    }

    Image {
        id: picture
        objectName: "zoomableImage"
        x: 0
        y: 0
        width: zoomable.width
        height: zoomable.height
        transformOrigin: Item.TopLeft
        source: zoomable.url
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        onScaleChanged: zoomable.updateZoomState()

        // Inside the picture, so a zoom or pan while the full size loads moves it too.
        Image {
            id: preview
            anchors.fill: parent
            readonly property bool wanted: zoomable.previewUrl !== "" && picture.status === Image.Loading
            visible: wanted
            source: wanted ? zoomable.previewUrl : ""
            sourceSize.width: 1024
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
    }

    PinchHandler {
        target: picture
        minimumScale: 1.0
        maximumScale: 4.0
        minimumRotation: 0
        maximumRotation: 0
        onActiveChanged: {
            if (!active)
                zoomable.keepInside()
            zoomable.updateZoomState()
        }
    }

    DragHandler {
        target: picture
        enabled: zoomable.zoomed
        // The picture's edges never come inside the screen.
        xAxis.minimum: zoomable.panBounds.left
        xAxis.maximum: zoomable.panBounds.right
        yAxis.minimum: zoomable.panBounds.top
        yAxis.maximum: zoomable.panBounds.bottom
    }

    TapHandler {
        onDoubleTapped: zoomable.resetZoom()
    }
    // From the keyboard the picture is the pager's row: Enter or Space does what a double tap
    // does, and Tab goes on to the zoom buttons.
    KeyboardTap {
        view: zoomable.view
        radius: 0
        ringOffset: -3
        text: zoomable.name
        onActivated: zoomable.resetZoom()
    }

    MaterialIcon {
        anchors.centerIn: parent
        visible: picture.status === Image.Error || zoomable.url === ""
        name: "broken_image"
        size: 80
        color: Qt.rgba(1, 1, 1, 0.54)
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: zoomable.loading
        running: visible
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        spacing: 12
        ZoomButton {
            id: resetButton
            objectName: "zoomResetButton"
            icon: "refresh"
            label: "اندازه اصلی"
            enabled: picture.scale > 1.01
            partner: zoomInButton
            onPressed: zoomable.resetZoom()
        }
        ZoomButton {
            id: zoomInButton
            objectName: "zoomInButton"
            icon: "zoom_in"
            label: "بزرگ‌نمایی"
            enabled: picture.scale < 3.99
            partner: resetButton
            onPressed: zoomable.zoomStep()
        }
    }
}
