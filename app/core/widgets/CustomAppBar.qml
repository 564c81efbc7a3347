import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// The right-to-left app bar of most pages, 58 high.
//   leading         items at the leading (right) edge. Empty with showBackButton (the
//                   default) gives the back button; set showBackButton: false for nothing.
//   actions         items at the trailing (left) edge, drawn in the foreground colour.
//   backAction      what the back button does (a function); none closes the current page.
//   blurBackground  frosted look over `backdrop` (the content scrolling beneath the bar).
//   backgroundColor the solid background; undefined gives the theme's default.
Item {
    id: bar
    objectName: "customAppBar"

    property string title
    property list<Item> leading
    property bool showBackButton: true
    property list<Item> actions
    property bool centerTitle: false
    property var backAction: null
    property bool blurBackground: false
    property Item backdrop: null
    property var backgroundColor: undefined
    // The top safe inset (none on the desktop).
    property real topInset: 0

    readonly property bool dark: AppTheme.isDark
    readonly property color foreground: dark ? Qt.rgba(1, 1, 1, 0.92) : "#000000"
    readonly property bool usesBackButton: leading.length === 0 && showBackButton
    readonly property int leadingCount: usesBackButton ? 1 : leading.length
    readonly property real leadingWidth: leadingCount <= 1 ? 56 : (leadingCount === 2 ? 88 : 112)
    readonly property color solidColor: backgroundColor !== undefined && backgroundColor !== null
                                        ? backgroundColor : (dark ? "#0E0E0E" : "#F2F3F5")

    signal backClicked()

    implicitWidth: 360
    implicitHeight: 58 + topInset
    clip: true
    Material.foreground: foreground

    function goBack() {
        backClicked()
        if (typeof backAction === "function")
            backAction()
        else
            Navigator.pop()
    }

    Rectangle {
        objectName: "appBarSolidBackground"
        anchors.fill: parent
        visible: !bar.blurBackground
        color: bar.solidColor
    }

    FrostedBackground {
        objectName: "appBarFrostedBackground"
        anchors.fill: parent
        visible: bar.blurBackground
        backdrop: bar.blurBackground ? bar.backdrop : null
        tint: bar.dark ? Qt.rgba(0.055, 0.055, 0.055, 0.72) : Qt.rgba(0.949, 0.953, 0.961, 0.72)
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.topMargin: bar.topInset

        Item {
            id: leadingArea
            objectName: "appBarLeading"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: bar.leadingWidth

            ToolButton {
                objectName: "appBarBackButton"
                Accessible.name: "بازگشت"
                anchors.centerIn: parent
                visible: bar.usesBackButton
                // Right to left, "back" points to the right.
                contentItem: DirectionGlyph {
                    direction: "back"
                    arrow: true
                    size: 24
                    color: bar.foreground
                }
                ToolTip.visible: hovered
                ToolTip.text: "بازگشت"
                onClicked: bar.goBack()
            }

            Row {
                id: leadingRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: !bar.usesBackButton
                children: bar.leading
            }
        }

        Row {
            id: actionsRow
            objectName: "appBarActions"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            children: bar.actions
        }

        Label {
            id: titleLabel
            objectName: "appBarTitle"
            anchors.verticalCenter: parent.verticalCenter
            // Centred on the whole bar, clear of both edges' elements; else after the leading part.
            anchors.horizontalCenter: bar.centerTitle ? parent.horizontalCenter : undefined
            anchors.left: bar.centerTitle ? undefined : leadingArea.right
            anchors.right: bar.centerTitle ? undefined : actionsRow.left
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            width: bar.centerTitle ? Math.max(0, parent.width - 2 * Math.max(bar.leadingWidth, actionsRow.width + 12))
                                   : implicitWidth
            text: bar.title
            textFormat: Text.PlainText
            color: bar.foreground
            font.family: AppTheme.fontFamily
            font.pixelSize: 16
            font.weight: Font.ExtraBold
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: bar.centerTitle ? Text.AlignHCenter : Text.AlignLeft
        }
    }

    // Hairlines across the top and the bottom.
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: bar.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.08)
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: bar.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.08)
    }
}
