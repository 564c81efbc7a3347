import QtQuick

// The one way a control drawn from plain items (a rectangle with a mouse area or a tap
// handler) becomes a keyboard control. Place it inside the control, which it fills (its place
// among its siblings decides where Tab stops), or use TapArea, a mouse area that holds one.
// - Tab and Shift+Tab stop here, and a ring shows while it holds the keyboard focus.
// - Enter, Return or Space press it as Space presses a standard button: the control is
//   `down` while the key is held and `activated` when the key is let go; moving the focus
//   away first cancels the press, and a key pressed elsewhere and let go here does nothing.
// - A row of a list or grid names that ListView or GridView as its `view`: the row is then
//   not a Tab stop of its own. The view is one stop (it sets activeFocusOnTab), its arrow keys
//   move between the rows, and the current row holds the focus while the view has it; Tab
//   goes on to the row's own controls, then leaves the view (WindowKeys).
Item {
    id: tapKey
    objectName: "keyboardTap"

    property real radius: 8
    // How far the ring stands outside the control.
    property real ringOffset: 2
    // The list or grid this control is a row of; null for a control on its own.
    property Item view: null
    // Between the press of Enter, Return or Space and its release.
    readonly property bool down: pressedKey !== 0
    property int pressedKey: 0

    signal activated()

    anchors.fill: parent
    // Not while disabled (the control's own state, or set on this item).
    activeFocusOnTab: view === null

    // The row of the view's current item, while the view holds the keyboard, takes it.
    readonly property bool current: view !== null && view.currentItem !== null && holds(view.currentItem)
    readonly property bool listFocus: current && view.activeFocus
    onListFocusChanged: if (listFocus && !activeFocus) forceActiveFocus(Qt.OtherFocusReason)

    function holds(item) {
        for (let p = tapKey.parent; p; p = p.parent) {
            if (p === item)
                return true
        }
        return false
    }

    function pressKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Space
    }

    Keys.onPressed: event => {
        if (!pressKey(event.key))
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            tapKey.pressedKey = event.key
    }
    Keys.onReleased: event => {
        if (!pressKey(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat || event.key !== tapKey.pressedKey)
            return
        tapKey.pressedKey = 0
        tapKey.activated()
    }
    onActiveFocusChanged: if (!activeFocus) pressedKey = 0
    onEnabledChanged: pressedKey = 0

    FocusRing {
        controlRadius: tapKey.radius
        offset: tapKey.ringOffset
        visible: tapKey.activeFocus
    }
}
