import QtQuick

// The mouse area of a control drawn from plain items, holding the control's KeyboardTap: a
// click and Enter, Return or Space alike emit `activated`, Tab stops on the control and a
// ring shows while it has the keyboard. Rows of a list or grid name it as their `view`.
MouseArea {
    id: area

    property alias radius: key.radius
    property alias ringOffset: key.ringOffset
    property alias view: key.view
    // False keeps the control out of the Tab order (the screen moves the keyboard to it).
    property alias tabStop: key.activeFocusOnTab
    readonly property alias keyDown: key.down
    readonly property alias keyboardTap: key

    signal activated()

    anchors.fill: parent
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    onClicked: area.activated()

    KeyboardTap {
        id: key
        onActivated: area.activated()
    }
}
