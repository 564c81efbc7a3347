import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Settings
import Velmora.Onboarding

// The introduction shown at every start (route "/"): five pages with their art, the pager's
// controls, the entry button and the version line. "رد کردن", "شروع" and the entry button
// end it: the flag is stored and the screen is replaced by "/main" or "/login". After the
// first frame it checks once for an update and offers it in the update dialog.
Page {
    id: screen
    objectName: "onBoardingScreen"
    title: "آشنایی با ولمورا"

    readonly property alias controller: intro
    readonly property alias pageIndex: pager.currentIndex
    readonly property int pageCount: intro.pages.length
    readonly property bool onLastPage: pager.currentIndex === pageCount - 1
    readonly property int imageWidth: intro.imageWidthFor(width, height)
    readonly property alias updateDialog: updateDialog
    readonly property bool sliding: slide.running
    // The user has paged at least once; until then the pager settles on its first page in
    // place instead of gliding there while the screen first appears.
    property bool userPaged: false
    // The pages past the next one are built a moment after the first one shows its picture:
    // the first screen then appears without waiting for them, and they are ready long before
    // a swipe or a tap brings one in (a page brought in earlier is built as it comes into view).
    property bool neighboursWanted: false
    Timer {
        id: neighboursLater
        interval: 250
        onTriggered: screen.neighboursWanted = true
    }

    font.family: AppTheme.fontFamily
    padding: 0

    OnBoardingController {
        id: intro
        authController: AppSession.authController
        onIntroFinished: route => Navigator.replaceNamed(route)
        onUpdateOffered: forced => {
            updateDialog.barrierDismissible = !forced
            updateDialog.open()
        }
    }

    // Each build of the content schedules the check after the frame; only the first counts.
    function scheduleUpdateCheck() {
        Qt.callLater(intro.initDataAndCheckUpdate)
    }
    Component.onCompleted: {
        scheduleUpdateCheck()
        // The arrow keys turn the pages: the screen takes the keyboard when it opens.
        forceActiveFocus()
    }
    onWidthChanged: scheduleUpdateCheck()
    onHeightChanged: scheduleUpdateCheck()
    Component.onDestruction: intro.dispose()

    function placeFirstPage() {
        if (userPaged)
            return
        pager.currentIndex = 0
        pager.positionViewAtIndex(0, ListView.Beginning)
    }

    // Moves to the next page with a 350 ms ease-out-cubic slide.
    function nextPage() {
        slideTo(shownPage() + 1)
    }

    function previousPage() {
        slideTo(shownPage() - 1)
    }

    // The page in view, or the one a running slide ends on.
    function shownPage() {
        return slide.running ? slide.toIndex : pager.currentIndex
    }

    function slideTo(index) {
        userPaged = true
        // A key pressed again during a slide: that slide ends at once and the next one starts.
        if (slide.running) {
            slide.stop()
            pager.contentX = slide.to
            pager.currentIndex = slide.toIndex
        }
        if (index < 0 || index > pageCount - 1 || index === pager.currentIndex)
            return
        const from = pager.contentX
        pager.positionViewAtIndex(index, ListView.Beginning)
        const to = pager.contentX
        pager.contentX = from
        slide.from = from
        slide.to = to
        slide.toIndex = index
        slide.start()
    }

    // The pages read right to left: Left turns to the next one, Right back to the one before.
    Keys.onLeftPressed: event => { event.accepted = true; nextPage() }
    Keys.onRightPressed: event => { event.accepted = true; previousPage() }

    background: Rectangle {
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#D6E8FF" }
            GradientStop { position: 0.5; color: "#EEF5FF" }
            GradientStop { position: 1.0; color: "#FFFFFF" }
        }
    }

    NumberAnimation {
        id: slide
        // The page the slide ends on. While it runs the view does not choose its current page
        // from the position (right to left it would count one page ahead and move on to it).
        property int toIndex: 0
        onFinished: pager.currentIndex = toIndex
        target: pager
        property: "contentX"
        duration: 350
        easing.type: Easing.OutCubic
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        anchors.bottomMargin: 20
        spacing: 0

        ListView {
            id: pager
            objectName: "introPager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: slide.running ? ListView.NoHighlightRange : ListView.StrictlyEnforceRange
            preferredHighlightBegin: 0
            preferredHighlightEnd: width
            highlightMoveDuration: screen.userPaged ? 350 : 0
            // The view's own (empty) highlight takes each page's size at once: growing it
            // at the default pace keeps the window drawing for a second after it opens.
            highlightResizeDuration: 0
            onMovementStarted: screen.userPaged = true
            // Until the user pages, each new layout of the pages (a new size, the pages laid
            // out right to left once the window's mirroring reaches them) puts the first page
            // in place at once.
            onWidthChanged: if (!screen.userPaged) Qt.callLater(screen.placeFirstPage)
            onOriginXChanged: if (!screen.userPaged) Qt.callLater(screen.placeFirstPage)
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            cacheBuffer: screen.neighboursWanted ? width * 2 : 0
            // The pages are built once the layout has given the pager the screen's width:
            // right to left every new width builds every page anew, and the widths the
            // layout passes through first would build (and load the art of) all five pages
            // twice before the first one shows.
            readonly property bool laidOut: width > 0 && Math.abs(width - screen.availableWidth) < 1
            property bool pagesWanted: false
            onLaidOutChanged: if (laidOut) pagesWanted = true
            Component.onCompleted: if (laidOut) pagesWanted = true
            model: pagesWanted ? intro.pages : 0

            delegate: Item {
                id: introPage
                required property var modelData
                required property int index
                objectName: "introPage" + index
                width: pager.width
                height: pager.height

                // Image part 4 shares of the height, text part 3.
                Item {
                    id: imagePart
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: parent.height * 4 / 7

                    Image {
                        objectName: "introImage"
                        anchors.centerIn: parent
                        width: screen.imageWidth
                        height: parent.height - 8
                        source: introPage.modelData.image
                        // Decoded at the size it is shown, in device pixels.
                        sourceSize.width: screen.imageWidth * Screen.devicePixelRatio
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        smooth: true
                        onStatusChanged: if (status !== Image.Loading && !screen.neighboursWanted) neighboursLater.start()
                    }
                }

                ColumnLayout {
                    anchors.top: imagePart.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 28
                    anchors.rightMargin: 28
                    anchors.topMargin: 8
                    spacing: 12

                    Label {
                        objectName: "introTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: introPage.modelData.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 22
                        font.bold: true
                        color: "#0F172A"
                    }
                    Label {
                        objectName: "introBody"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: introPage.modelData.body
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: AppTheme.fontFamily
                        // 15.5 logical pixels: pixel sizes are whole numbers, point sizes are not.
                        font.pointSize: 15.5 * 72 / (Screen.logicalPixelDensity * 25.4)
                        lineHeight: 1.8
                        color: "#475569"
                    }
                }
            }
        }

        // The pager's controls: skip at the start side, dots in the middle, next or start at
        // the end side.
        Item {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            implicitHeight: 48

            Button {
                id: skipButton
                objectName: "skipButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                visible: !screen.onLastPage
                flat: true
                text: "رد کردن"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                Material.foreground: "#64748B"
                onClicked: intro.onIntroEnd()
            }

            Row {
                objectName: "pageDots"
                anchors.centerIn: parent
                Repeater {
                    model: screen.pageCount
                    Item {
                        required property int index
                        readonly property bool current: index === pager.currentIndex
                        objectName: "pageDot" + index
                        width: dot.width + 8
                        height: 8
                        Rectangle {
                            id: dot
                            anchors.centerIn: parent
                            width: parent.current ? 18 : 8
                            height: 8
                            radius: 4
                            color: parent.current ? "#2563EB" : "#BFD3F2"
                            // Grows as the user pages; the first page's dot is the current
                            // one from the start, not grown into it as the screen appears.
                            Behavior on width {
                                enabled: screen.userPaged
                                NumberAnimation { duration: 200 }
                            }
                        }
                    }
                }
            }

            RoundButton {
                id: nextButton
                objectName: "nextButton"
                // Its ring: the style's own focus highlight hardly shows on a round button.
                FocusRing { anchors.fill: parent.background; controlRadius: width / 2; visible: parent.visualFocus }
                Accessible.name: "بعدی"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !screen.onLastPage
                flat: true
                onClicked: screen.nextPage()
                contentItem: DirectionGlyph {
                    // The next page lies ahead, along the reading direction.
                    arrow: true
                    size: 24
                    color: "#2563EB"
                }
            }

            Button {
                id: startButton
                objectName: "startButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: screen.onLastPage
                flat: true
                text: "شروع"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
                Material.foreground: "#2563EB"
                onClicked: intro.onIntroEnd()
            }
        }

        AbstractButton {
            id: enterButton
            objectName: "enterButton"
            Accessible.name: "ورود به ولمورا"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 12
            implicitHeight: 52
            onClicked: intro.onIntroEnd()
            background: Rectangle {
                radius: 14
                opacity: enterButton.down ? 0.85 : 1.0
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#1D4ED8" }
                    GradientStop { position: 1.0; color: "#3B82F6" }
                }
                FocusRing { controlRadius: 14; visible: enterButton.visualFocus }
            }
            contentItem: Label {
                text: "ورود به ولمورا"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: "#FFFFFF"
            }
        }

        Label {
            objectName: "versionText"
            Layout.fillWidth: true
            Layout.topMargin: 14
            horizontalAlignment: Text.AlignHCenter
            text: intro.versionText
            // Read in Persian digits: a reader says "1.0.0" in English.
            Accessible.name: AppText.persianDigits(text)
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 10
            color: "#9CA3AF"
        }
    }

    AppUpdateDialog {
        id: updateDialog
        objectName: "onBoardingUpdateDialog"
        controller: intro.settingsController
        // Put away, it hands the keyboard back: the arrows turn the pages again.
        onClosed: screen.forceActiveFocus()
    }
}
