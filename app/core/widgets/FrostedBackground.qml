import QtQuick
import Qt5Compat.GraphicalEffects

// A frosted surface: a translucent tint over a blur of what lies behind it (`backdrop`, the
// item drawn beneath this one). The blur needs a hardware scene graph; under the software
// one, or without a backdrop, the tint alone is drawn. App bars, sheets and dialogs share it.
Item {
    id: frosted
    property Item backdrop: null
    property color tint: Qt.rgba(0.949, 0.953, 0.961, 0.72)
    // The blur's standard deviation in pixels.
    property real sigma: 28
    // While true the blur keeps showing what it last took from the backdrop: for changes of
    // the backdrop that happen away from this surface (the owner knows which), so the blur is
    // not drawn again for nothing. Once false again it takes the backdrop afresh.
    property bool frozen: false
    // The opaque colour beneath the surface, when the owner knows it (nothing else lies
    // there): without a blur the tint is then drawn already mixed with it, as one opaque fill
    // instead of a blended one. Transparent when unknown.
    property color beneath: "transparent"
    // The stretch of the backdrop beneath this surface, in the backdrop's coordinates.
    readonly property rect backdropArea: {
        // Re-read whenever the surface or what lies behind it moves or resizes.
        void frosted.x, frosted.y, frosted.width, frosted.height
        void (frosted.backdrop ? frosted.backdrop.width + frosted.backdrop.height : 0)
        return frosted.backdropRect()
    }
    // Some of the backdrop lies beneath: a surface beside its backdrop (a page's header above
    // the page's body) has nothing to blur, and its blur would only be drawn transparent.
    readonly property bool overBackdrop: backdrop !== null && backdropArea.width > 0 && backdropArea.height > 0
                                         && backdropArea.x < backdrop.width && backdropArea.y < backdrop.height
                                         && backdropArea.x + backdropArea.width > 0
                                         && backdropArea.y + backdropArea.height > 0
    readonly property bool blurring: overBackdrop && GraphicsInfo.api !== GraphicsInfo.Software
                                     && GraphicsInfo.api !== GraphicsInfo.Unknown

    clip: true

    function backdropRect() {
        if (!backdrop)
            return Qt.rect(0, 0, 0, 0)
        const origin = frosted.mapToItem(backdrop, 0, 0)
        return Qt.rect(origin.x, origin.y, frosted.width, frosted.height)
    }

    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        visible: false
        live: !frosted.frozen
        recursive: false
        sourceItem: frosted.blurring ? frosted.backdrop : null
        sourceRect: frosted.backdropArea
    }
    onFrozenChanged: if (!frozen) behind.scheduleUpdate()

    FastBlur {
        anchors.fill: parent
        visible: frosted.blurring
        source: behind
        radius: Math.min(64, frosted.sigma * 2)
        transparentBorder: false
    }

    Rectangle {
        objectName: "frostedTint"
        anchors.fill: parent
        color: !frosted.blurring && frosted.beneath.a === 1 ? Qt.tint(frosted.beneath, frosted.tint) : frosted.tint
    }
}
