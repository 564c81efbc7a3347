import QtQuick
import QtQuick.Controls

// The one way to make a control drawn from plain items (a rectangle, an icon, a picture) into
// a button: put a TapArea inside it, which it fills. A TapArea is the toolkit's own button
// (AbstractButton) with nothing drawn of its own, so the control gets the standard button's
// semantics whole: a click, a tap and Space (Enter too, WindowKeys) emit `activated`; the
// key presses it while held and acts when let go, once however long it is held; `pressed`
// and `down`; a ring while the keyboard is on it (`visualFocus`: it came there by the
// keyboard, never by a click); and a name for assistive technology. Give it `text`: the
// words the control shows, or for a control that only shows an icon the Persian words for
// what it does ("بستن"); a screen reader reads that name.
// - Its place among its siblings decides where Tab stops; `tabStop: false` keeps it out of
//   the Tab order (the screen moves the keyboard to it).
// - Lists and grids take the keyboard one way: the ListView or GridView is one Tab stop
//   (activeFocusOnTab), its arrow keys move between the rows, and each row's TapArea names
//   that view as its `view`; the row of the current item then holds the keyboard while the
//   view has it, and Tab goes on to the row's own controls, then past the view (WindowKeys).
// - A standard control (a Button, an ItemDelegate) needs none of this. KeyboardTap is this
//   same button for the keyboard alone, for a control whose pointer input is its own (a list
//   row that is an ItemDelegate, a picture with its own gestures).
AbstractButton {
    id: control
    objectName: "keyboardTap"

    // The rounding of the control, for its ring, and how far the ring stands outside it.
    property real radius: 8
    property real ringOffset: 2
    // The list or grid this control is a row of; null for a control on its own.
    property Item view: null
    // False keeps the control out of the Tab order.
    property bool tabStop: true
    // Held down by a key, a finger or the mouse.
    readonly property bool keyDown: down
    // False leaves every pointer event to what lies under it (the control handles its own).
    property bool pointer: true
    property alias cursorShape: hover.cursorShape

    signal activated()

    anchors.fill: parent
    padding: 0
    background: null
    contentItem: null
    hoverEnabled: false
    // Tab, never a click: a click on a drawn control leaves the keyboard where it was (in a
    // search field whose clear mark it is, say).
    focusPolicy: tabStop && view === null ? Qt.TabFocus : Qt.NoFocus
    containmentMask: pointer ? null : nowhere
    // A control that is on or off (a toggle, a choice) says so on the bus: set `readOnOff` and
    // bind `readOn`. (The toolkit puts a button's own state back on the bus when a reader
    // connects: this one is restored. Its role stays a button's whatever Accessible.role says:
    // this toolkit reads an AbstractButton as a button, or a check box when checkable, and as
    // nothing else. A tab or a segment is a TabArea, read as a page tab.)
    property bool readOnOff: false
    property bool readOn: false
    function readAloud() {
        Accessible.checkable = readOnOff
        Accessible.checked = readOnOff && readOn
    }
    onReadOnOffChanged: readAloud()
    onReadOnChanged: readAloud()
    Accessible.onCheckableChanged: if (Accessible.checkable !== readOnOff) readAloud()
    Accessible.onCheckedChanged: if (Accessible.checked !== (readOnOff && readOn)) readAloud()
    Component.onCompleted: if (readOnOff) readAloud()
    // An on-or-off control is a check box on the bus: the bridge of this toolkit carries no
    // "checkable" for a button, so an off toggle would be read as a plain button. Its `checked`
    // follows `readOn` alone: the toolkit's own flip on a press is undone at once, and the press
    // goes to `activated`, as for every TapArea, whose handler changes what `readOn` reads.
    checkable: readOnOff
    checked: readOnOff && readOn
    onToggled: checked = Qt.binding(() => readOnOff && readOn)
    Accessible.onToggleAction: if (enabled && visible) clicked()
    Accessible.role: Accessible.Button
    Accessible.name: AppText.persianDigits(text)
    // A screen reader's press (the bus's Press action) clicks it once, as a tap does; the
    // shared answer for the toolkit's buttons is left out here (see `answersTheBus`).
    readonly property bool answersTheBus: true
    Accessible.onPressAction: if (enabled && visible) clicked()
    onClicked: activated()

    Item {
        id: nowhere
        visible: false
    }
    // The hand over the control: an area that only names a cursor. It takes no button and no
    // hover, so it adds nothing to the events the window delivers (a list moving under a still
    // pointer walks no handler of its rows).
    MouseArea {
        id: hover
        anchors.fill: parent
        enabled: control.pointer
        visible: control.pointer
        acceptedButtons: Qt.NoButton
        hoverEnabled: false
        cursorShape: Qt.PointingHandCursor
    }
    FocusRing {
        controlRadius: control.radius
        offset: control.ringOffset
        visible: control.visualFocus
    }
}
