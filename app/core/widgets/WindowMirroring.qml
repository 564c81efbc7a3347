import QtQuick
import QtQuick.Window

// Right to left, the one rule every view of the application follows.
//
// 1. Mirroring is switched on once, for the whole window, by this item: the window's content
//    item mirrors, so the root view and every popup, drawer and dialog inherit it (popups live
//    in the window's overlay, outside the root view's tree, and would otherwise be laid out
//    left to right). No other view sets LayoutMirroring.enabled to true.
// 2. Views are written as for a left-to-right language and mirroring turns them around:
//    "left" is the start of a line (drawn at the right), "right" its end. anchors.left,
//    Qt.AlignLeft, a Row's first child and a Layout's first cell are the start. Never write
//    anchors.right or AlignRight to mean the start (mirroring flips it back to the left) and
//    never place a start-aligned item at a fixed x (mirroring does not move a fixed x).
// 3. A text or text input wider than what it shows (filling a row, wrapping, eliding) says
//    horizontalAlignment: Text.AlignLeft (TextInput.AlignLeft, TextEdit.AlignLeft): mirrored,
//    it starts at the right whatever its first letter is. Left implicit, an alignment follows
//    the text's first letter, so a handle or a number would start at the left.
// 4. Inside Persian text, a run of the other direction (a handle, a telephone number, an
//    address) is wrapped in direction isolates (AppText.ltr) so its characters keep their order.
// 5. A field laid out left to right on purpose (the mobile number, the code boxes) turns
//    mirroring off for itself only: LayoutMirroring.enabled: false with childrenInherit.
// 6. Arrows and chevrons are drawn only by DirectionGlyph: "forward" (go deeper, a crumb
//    divider) points to the end of the line (left), "back" to its start (right).
Item {
    id: mirroring
    objectName: "windowMirroring"
    width: 0
    height: 0

    // True once the window's content item mirrors.
    readonly property bool applied: target !== null && target.LayoutMirroring.enabled
    readonly property Item target: Window.contentItem

    function apply() {
        if (!target)
            return
        target.LayoutMirroring.enabled = true
        target.LayoutMirroring.childrenInherit = true
    }

    onTargetChanged: apply()
    Component.onCompleted: apply()
}
