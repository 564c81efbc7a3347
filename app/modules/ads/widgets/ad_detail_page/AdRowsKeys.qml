import QtQuick

// The owner's other ads on the detail page from the keyboard, as one Tab stop: the stop at
// the end of their heading leads to the row that had the keyboard last (at first the first),
// the arrows move from row to row in list order (the list scrolls to each), and Tab or
// Shift+Tab leave the rows for the control after or before them. The rows live in the page's
// own list, among rows it hides (the shown ad).
QtObject {
    // The page's list; each row has `shown` and `takeKeyboard(reason)`.
    property ListView view: null
    // The stop that leads to the rows.
    property Item stop: null
    // The row that had the keyboard last.
    property int current: 0

    function focusRow(from, step, reason) {
        for (let i = from; view && i >= 0 && i < view.count; i += step) {
            view.positionViewAtIndex(i, ListView.Contain)
            const row = view.itemAtIndex(i)
            if (row && row.shown) {
                current = i
                row.takeKeyboard(reason)
                return true
            }
        }
        return false
    }

    function enter() {
        if (!focusRow(current, 1, Qt.TabFocusReason) && !focusRow(0, 1, Qt.TabFocusReason))
            leave(false)
    }

    function move(index, step) {
        focusRow(index + step, step, Qt.OtherFocusReason)
    }

    function leave(backwards) {
        const next = stop ? stop.nextItemInFocusChain(!backwards) : null
        if (next)
            next.forceActiveFocus(backwards ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }
}
