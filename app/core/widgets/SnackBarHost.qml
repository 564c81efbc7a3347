import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// Shows one snack bar at a time at the bottom of the window, right to left. Each message gets
// its whole time on screen: one that comes while another shows waits its turn, in order.
// Only what still matters waits: a message replaces the waiting one of its own source (the
// `source` option; without one, a waiting message of the same text), at most `maxPending`
// wait (the oldest goes first), and hide() ends the one on screen together with every waiting
// one. A message with `interrupts` (the offline notice) never waits: it shows at once, and
// the one it displaced waits at the front to have its whole time afterwards.
// Placed once by the root view, above every page and popup.
Item {
    id: host
    objectName: "snackBarHost"
    anchors.fill: parent

    property string text
    property color barColor: "#323232"
    property string iconName
    property bool floating: true
    readonly property bool showing: bar.visible
    // The messages waiting for the one on screen to end: { text, options }.
    property var pending: []
    readonly property int maxPending: 3
    // What is on screen: { text, options }, or null.
    property var current: null

    function sourceOf(message, options) {
        return options && options.source !== undefined ? String(options.source) : "text:" + message
    }

    function show(message, options) {
        options = options || {}
        const entry = { text: message, options: options }
        if (bar.visible && options.interrupts !== true) {
            const source = sourceOf(message, options)
            const others = pending.filter(e => sourceOf(e.text, e.options) !== source)
            pending = others.concat([entry]).slice(-maxPending)
            return
        }
        if (bar.visible && current && sourceOf(current.text, current.options) !== sourceOf(message, options)) {
            // Displaced, not dropped: it comes back first, for its whole time.
            const displaced = current
            pending = [displaced].concat(pending.filter(e => sourceOf(e.text, e.options)
                                                       !== sourceOf(displaced.text, displaced.options)))
                                 .slice(0, maxPending)
        }
        display(entry)
    }

    function display(entry) {
        const options = entry.options
        current = entry
        text = entry.text
        barColor = options.color !== undefined ? options.color : "#323232"
        iconName = options.icon !== undefined ? options.icon : ""
        floating = options.floating !== undefined ? options.floating : true
        hideTimer.interval = options.duration !== undefined ? options.duration : 4000
        bar.visible = true
        hideTimer.restart()
    }

    // Ends the message on screen and drops every waiting one.
    function hide() {
        pending = []
        finishCurrent()
    }

    // The message on screen has had its time: the next waiting one follows.
    function finishCurrent() {
        hideTimer.stop()
        bar.visible = false
        current = null
        if (pending.length > 0) {
            const next = pending[0]
            pending = pending.slice(1)
            display(next)
        }
    }

    Component.onCompleted: SnackBar.host = host
    Component.onDestruction: if (SnackBar.host === host) SnackBar.host = null

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: host.finishCurrent()
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: false
        // A message that comes by itself: a screen reader announces it as it shows.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: AppText.persianDigits(host.text)
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: host.floating ? 16 : 0
        width: host.floating ? Math.min(parent.width - 32, 560) : parent.width
        height: Math.max(48, row.implicitHeight + 24)
        radius: host.floating ? 8 : 0
        color: host.barColor

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            MaterialIcon {
                visible: host.iconName !== ""
                name: host.iconName
                size: 22
                color: "#FFFFFF"
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "snackBarText"
                width: row.width - (host.iconName !== "" ? 34 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: host.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // A service's text may be any length: the bar stays a bar.
                maximumLineCount: 4
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: "#FFFFFF"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
