import QtQuick
import QtQuick.Controls

// The busy indicator at the end of a list (in its footer, or header): shown while `busy`,
// turning only while it lies within the list's view. Beyond the last rows the list builds it
// ahead of time where nobody sees it; turning there would draw frames for nothing.
BusyIndicator {
    id: spinner

    property Flickable listView: null
    property bool busy: false
    readonly property bool inView: {
        if (!listView || !visible)
            return false
        void listView.contentY, listView.contentX, listView.contentHeight, listView.width, listView.height
        const at = spinner.mapToItem(listView, 0, 0)
        return at.y < listView.height && at.y + spinner.height > 0 && at.x < listView.width && at.x + spinner.width > 0
    }

    visible: busy
    running: busy && inView
}
