import QtQuick

// A TapArea for the keyboard alone: the same button (Tab stop or list row, ring, Enter and
// Space, its name for assistive technology) over a control that handles the pointer itself,
// a standard ItemDelegate row or a picture with gestures of its own; every pointer event
// passes through it to that control. For any other drawn control use TapArea.
TapArea {
    pointer: false
}
