import QtQuick

// The keyboard's focus around a control drawn from plain items: set `visible` to when it
// holds the focus (`visualFocus` for a button, `activeFocus` for a tap target).
Rectangle {
    objectName: "focusRing"
    // The rounding of the control it surrounds (its parent) and how far it stands outside it.
    property real controlRadius: 8
    property real offset: 2

    anchors.fill: parent
    anchors.margins: -offset
    radius: controlRadius + offset
    color: "transparent"
    border.width: 2
    border.color: "#1565C0"
}
