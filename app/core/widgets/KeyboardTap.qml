import QtQuick

// Makes the control it fills reachable from the keyboard: Tab stops here, a ring shows while
// it holds the keyboard focus, and Enter, Return or Space activate it as a tap would. Place
// it inside a control drawn from plain items (a rectangle with a mouse area); its place among
// its siblings decides where Tab stops.
Item {
    id: tapKey
    objectName: "keyboardTap"

    property real radius: 8
    // How far the ring stands outside the control.
    property real ringOffset: 2

    signal activated()

    anchors.fill: parent
    // Not while disabled (the control's own state, or set on this item).
    activeFocusOnTab: true

    function press(event) {
        event.accepted = true
        tapKey.activated()
    }

    Keys.onReturnPressed: event => press(event)
    Keys.onEnterPressed: event => press(event)
    Keys.onSpacePressed: event => press(event)

    FocusRing {
        controlRadius: tapKey.radius
        offset: tapKey.ringOffset
        visible: tapKey.activeFocus
    }
}
