import QtQuick
import Velmora.Widgets

// A round dark button of the full-screen viewer; drawn faint and inert when not enabled.
Rectangle {
    id: button
    property string icon
    // What it does, for assistive technology.
    property string label
    // The button that takes the keyboard when a press of this one leaves it disabled (the
    // other zoom button, at a limit of the zoom).
    property Item partner: null
    signal pressed()

    width: 40
    height: 40
    radius: 20
    color: Qt.rgba(0, 0, 0, 0.45)
    opacity: enabled ? 1.0 : 0.35

    function holdsKeyboard() {
        for (let item = Window.activeFocusItem; item; item = item.parent) {
            if (item === button)
                return true
        }
        return false
    }

    // The keyboard on this button's stop, with its ring.
    function takeKeyboard() {
        const stop = button.nextItemInFocusChain(true)
        for (let item = stop; item; item = item.parent) {
            if (item === button) {
                stop.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    MaterialIcon { anchors.centerIn: parent; name: button.icon; size: 20; color: "#FFFFFF" }
    TapArea {
        radius: button.radius
        cursorShape: Qt.ArrowCursor
        text: button.label
        onActivated: {
            const keyboard = button.holdsKeyboard()
            button.pressed()
            if (keyboard && !button.enabled && button.partner && button.partner.enabled)
                button.partner.takeKeyboard()
        }
    }
}
