.pragma library

// Where a step's flickable scrolls so that `item` (its whole height and `margin` around it)
// is in view: the item's top when it is above the view or taller than it, its bottom when it
// is below; where it is when it is in view already.
function contentYShowing(flick, item, margin) {
    const top = item.mapToItem(flick.contentItem, 0, 0).y - margin
    const bottom = top + item.height + 2 * margin
    const highest = Math.max(0, flick.contentHeight - flick.height)
    let wanted = flick.contentY
    if (top < flick.contentY || bottom - top > flick.height)
        wanted = top
    else if (bottom > flick.contentY + flick.height)
        wanted = bottom - flick.height
    return Math.max(0, Math.min(wanted, highest))
}

// The keyboard on the first stop inside `item` (or on `item` itself when it is one), with its
// ring; false when it has none.
function giveKeyboard(item) {
    let stop = item.activeFocusOnTab ? item : item.nextItemInFocusChain(true)
    for (let it = stop; it; it = it.parent) {
        if (it === item) {
            stop.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
    }
    return false
}
