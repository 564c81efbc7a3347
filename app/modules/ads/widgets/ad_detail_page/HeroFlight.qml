import QtQuick
import Velmora.Navigation

// The picture that travels between the detail gallery and the full-screen viewer: it grows
// from its place in the square pager into the viewer when the viewer opens, and shrinks back
// into the pager when it closes. It is drawn in the window's top layer while the page stack
// changes beneath it: the viewer is pushed once the black has covered the detail page, and
// popped while the black still covers it, so the stack keeps its own transitions and never
// shows them. Where either end's rectangle is unknown the caller opens or closes plainly.
Item {
    id: flight
    objectName: "heroFlight"

    // The window's content item; the flight draws there, above pages and sheets.
    property Item topLayer: null
    // The rectangle (scene coordinates) of the gallery picture with this hero tag, or null
    // when that picture is not the one shown or not loaded yet.
    property var returnRect: null
    // How long the picture travels.
    property int duration: 300

    // "" (idle), "opening" or "closing".
    property string phase: ""
    readonly property bool flying: phase !== ""
    // The hero tag of the picture in flight ("" when idle); the gallery hides its own copy.
    property string tag: ""
    property url source
    property int sourceWidth: 0
    property var _onCovered: null
    property bool _travelled: false
    property int _travelDuration: duration
    property real _startedAt: 0
    property bool _retargeted: false

    parent: flying ? topLayer : null
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1500000  // over the popups' overlay, under the snack bar layer
    visible: flying

    // Where the viewer shows a picture of this width/height ratio: fitted into the stack's
    // area below the viewer's 56 px bar.
    function viewerPictureRect(aspect) {
        const stack = Navigator.stack
        if (!stack || !(aspect > 0))
            return null
        const area = stack.mapToItem(null, 0, 56, stack.width, Math.max(0, stack.height - 56))
        if (area.width <= 0 || area.height <= 0)
            return null
        let w = area.width
        let h = w / aspect
        if (h > area.height) {
            h = area.height
            w = h * aspect
        }
        return Qt.rect(area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h)
    }

    function _valid(r) {
        return r !== null && r !== undefined && r.width > 0 && r.height > 0
    }

    function _start(newPhase, heroTag, from, pictureSource, pictureWidth, onCovered) {
        phase = newPhase
        tag = heroTag
        source = pictureSource
        sourceWidth = pictureWidth
        _onCovered = onCovered
        _travelled = false
        _retargeted = false
        _startedAt = Date.now()
        _travelDuration = duration
        frame.x = from.x
        frame.y = from.y
        frame.width = from.width
        frame.height = from.height
    }

    // Grows the picture from `from` to `to` (scene rectangles) over a fading-in black, then
    // calls `onCovered` (which pushes the viewer) once the black is opaque. False when no
    // flight can start; the caller then opens plainly.
    function open(heroTag, from, to, pictureSource, pictureWidth, onCovered) {
        if (flying || !topLayer || !_valid(from) || !_valid(to))
            return false
        _start("opening", heroTag, from, pictureSource, pictureWidth, onCovered)
        backdrop.opacity = 0
        moveX.to = to.x; moveY.to = to.y; moveW.to = to.width; moveH.to = to.height
        travel.restart()
        fadeIn.restart()
        return true
    }

    // Covers the viewer with black and its picture at `from`, calls `onCovered` (which pops
    // the viewer) and shrinks the picture into the gallery's picture with the same tag. False
    // when that picture's rectangle is unknown; the caller then closes plainly.
    function close(heroTag, from, pictureSource, pictureWidth, onCovered) {
        if (flying || !topLayer || !_valid(from) || typeof returnRect !== "function")
            return false
        const to = returnRect(heroTag)
        if (!_valid(to))
            return false
        _start("closing", heroTag, from, pictureSource, pictureWidth, onCovered)
        backdrop.opacity = 1
        moveX.to = to.x; moveY.to = to.y; moveW.to = to.width; moveH.to = to.height
        travel.restart()
        _cover()
        _settle()
        return true
    }

    function _cover() {
        const callback = _onCovered
        _onCovered = null
        if (typeof callback === "function")
            callback()
    }

    // Ends the flight once the picture has arrived and the stack stands still; on closing,
    // the black fades only when the detail page is back beneath it.
    function _settle() {
        const busy = Navigator.stack ? Navigator.stack.busy : false
        if (busy || !flying)
            return
        if (phase === "opening") {
            if (!_travelled)
                return
            if (_onCovered !== null) {
                // The picture arrived before the black reported itself opaque (on a slow
                // machine both animations can end in one step): the viewer is pushed now,
                // and the flight ends once the stack stands still again.
                fadeIn.stop()
                backdrop.opacity = 1
                _cover()
                if (Navigator.stack && Navigator.stack.busy)
                    return
            }
            _finish()
            return
        }
        if (!_retargeted) {
            _retargeted = true
            _retarget()
        }
        if (!fadeOut.running && backdrop.opacity > 0) {
            fadeOut.restart()
        } else if (_travelled && !fadeOut.running) {
            _finish()
        }
    }

    // The detail page was measured while covered, when its bar and list may stand elsewhere
    // than at rest; now that it is back in place the picture heads for the real spot in the
    // time that is left.
    function _retarget() {
        const to = typeof returnRect === "function" ? returnRect(tag) : null
        if (!_valid(to))
            return
        if (Math.abs(to.x - moveX.to) < 0.5 && Math.abs(to.y - moveY.to) < 0.5
                && Math.abs(to.width - moveW.to) < 0.5 && Math.abs(to.height - moveH.to) < 0.5)
            return
        _travelled = false
        _travelDuration = Math.max(60, duration - (Date.now() - _startedAt))
        moveX.to = to.x; moveY.to = to.y; moveW.to = to.width; moveH.to = to.height
        travel.restart()
    }

    function _finish() {
        fadeIn.stop()
        travel.stop()
        fadeOut.stop()
        phase = ""
        tag = ""
        _onCovered = null
    }

    Connections {
        target: Navigator.stack
        function onBusyChanged() { flight._settle() }
    }

    Rectangle {
        id: backdrop
        objectName: "heroFlightBackdrop"
        anchors.fill: parent
        color: "#000000"
        opacity: 0
    }

    Item {
        id: frame
        objectName: "heroFlightFrame"
        clip: true
        Image {
            anchors.fill: parent
            source: flight.source
            sourceSize.width: flight.sourceWidth
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
        }
    }

    // Nothing under the flight takes a tap while it runs.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        preventStealing: true
    }

    ParallelAnimation {
        id: travel
        NumberAnimation { id: moveX; target: frame; property: "x"; duration: flight._travelDuration; easing.type: Easing.OutCubic }
        NumberAnimation { id: moveY; target: frame; property: "y"; duration: flight._travelDuration; easing.type: Easing.OutCubic }
        NumberAnimation { id: moveW; target: frame; property: "width"; duration: flight._travelDuration; easing.type: Easing.OutCubic }
        NumberAnimation { id: moveH; target: frame; property: "height"; duration: flight._travelDuration; easing.type: Easing.OutCubic }
        onFinished: {
            flight._travelled = true
            flight._settle()
        }
    }

    // The black is opaque after two thirds of the travel; the viewer is pushed then.
    NumberAnimation {
        id: fadeIn
        target: backdrop
        property: "opacity"
        from: 0
        to: 1
        duration: Math.round(flight.duration * 2 / 3)
        easing.type: Easing.OutCubic
        onFinished: flight._cover()
    }

    NumberAnimation {
        id: fadeOut
        target: backdrop
        property: "opacity"
        to: 0
        duration: Math.round(flight.duration / 2)
        easing.type: Easing.OutCubic
        onFinished: flight._settle()
    }
}
