import QtQuick
import QtQuick.Controls

// TapArea for a tab: one of a row of choices of which one is shown (a tab of the tab bar, a
// segment, a picture's thumbnail). The same button from the keyboard and the pointer (Tab or
// its list's arrows, Enter and Space, the ring, `activated`), read on the accessibility bus as
// a page tab, selected while `readOn` (the shown one). It is the toolkit's TabButton with
// nothing drawn of its own: this toolkit reads a TapArea (an AbstractButton) as a button
// whatever role it is given, and a TabButton as a page tab.
TabButton {
    id: control
    objectName: "keyboardTap"

    property real radius: 8
    property real ringOffset: 2
    // The list or grid this tab is a row of; null for a tab on its own.
    property Item view: null
    property bool tabStop: true
    readonly property bool keyDown: down
    // Whether this tab is the shown one.
    property bool readOn: false

    signal activated()

    anchors.fill: parent
    padding: 0
    background: null
    contentItem: null
    hoverEnabled: false
    // Its state is `readOn`: a click does not check it by itself.
    checkable: false
    focusPolicy: tabStop && view === null ? Qt.TabFocus : Qt.NoFocus
    // The selected one says so on the bus (put back when a reader connects: the toolkit
    // restores a button's own state then).
    function readAloud() {
        Accessible.checkable = true
        Accessible.checked = readOn
        Accessible.selectable = true
        Accessible.selected = readOn
    }
    onReadOnChanged: readAloud()
    Accessible.onCheckableChanged: if (!Accessible.checkable) readAloud()
    Accessible.onCheckedChanged: if (Accessible.checked !== readOn) readAloud()
    Accessible.onSelectedChanged: if (Accessible.selected !== readOn) readAloud()
    Component.onCompleted: readAloud()
    Accessible.name: AppText.persianDigits(text)
    onClicked: activated()

    MouseArea {
        anchors.fill: parent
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
