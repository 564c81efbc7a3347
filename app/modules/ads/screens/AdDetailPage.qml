import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// One ad by its id: gallery, header card with price, like/save/share/report, attributes,
// description, the owner's other ads, and the bottom bar with contact, chat and follow.
// The page owns its AdsController (over its own repository) and its chat start; both go
// with the page, so a late answer after it closed changes and shows nothing.
Page {
    id: page
    objectName: "adDetailPage"
    title: "جزئیات آگهی"

    property double adId: 0
    readonly property alias controller: controller
    readonly property alias chatStarter: chatStarter
    readonly property alias actions: actions
    readonly property var ad: controller.selectedAd
    readonly property bool hasAd: ad !== null && ad !== undefined
    // A report sheet that stepped aside for the sign-in page.
    property var reportWaitingForSignIn: null
    // The gallery at the top of the list (built inside the list's header).
    property Item galleryView: null
    readonly property alias heroFlight: heroFlight

    font.family: AppTheme.fontFamily
    // Needed only while the page slides in or out over the page beneath; once it stands in
    // place the stack hides that page and the window beneath has the same colour.
    background: Rectangle {
        color: "#FFFFFF"
        visible: page.StackView.status !== StackView.Active
    }

    AdsController {
        id: controller
        onLikeToggleFailed: (errorText) => page.toast(AdDetailRules.sanitizeException(errorText, "ثبت «پسندیدم» با خطا مواجه شد."))
        onBookmarkToggleFailed: (errorText) => page.toast(AdDetailRules.sanitizeException(errorText, "ذخیره آگهی با خطا مواجه شد."))
    }

    AdDetailActions {
        id: actions
        onMessage: (text) => page.toast(text)
    }

    AdChatStarter {
        id: chatStarter
        // A chat start whose page is going away (or gone) opens and shows nothing.
        onOpenThread: (supportId) => { if (Navigator.isShown(page)) Navigator.push("SupportThreadPage", { supportId: supportId }) }
        onFirstMessageWanted: {
            if (Navigator.isShown(page))
                page.askFirstMessage()
            else
                chatStarter.cancelFirstMessage()
        }
        onFailed: (message, signIn) => {
            page.toast(message)
            if (signIn && Navigator.isShown(page))
                Navigator.pushNamed("/login")
        }
    }

    Component.onCompleted: controller.loadAdDetails(adId)
    Component.onDestruction: {
        if (reportWaitingForSignIn)
            reportWaitingForSignIn.destroy()
    }
    StackView.onActivated: {
        if (reportWaitingForSignIn) {
            const sheet = reportWaitingForSignIn
            reportWaitingForSignIn = null
            sheet.resumeAfterSignIn()
        }
    }

    // ---- Flows -------------------------------------------------------------------------------

    function toast(message) {
        if (Navigator.isShown(page))
            SnackBar.show(message, { duration: 4000 })
    }

    function refresh() {
        controller.loadAdDetails(adId)
    }

    function handleChatTap() {
        if (hasAd)
            chatStarter.start(adId)
    }

    function openOwnerProfile() {
        if (hasAd && ad.owner.id > 0)
            Navigator.push("UserProfilePage", { userId: ad.owner.id })
    }

    function shareAd() {
        if (hasAd)
            actions.share(ad.name, ad.description, ad.webUrl)
    }

    // The first chat message: sent when given, else the chat start ends quietly.
    function askFirstMessage() {
        const sheet = firstMessageComponent.createObject(page.Overlay.overlay)
        sheet.finished.connect(function (text) {
            if (text === undefined || text === null)
                chatStarter.cancelFirstMessage()
            else
                chatStarter.sendFirstMessage(text)
        })
        sheet.closed.connect(function () { sheet.destroy() })
        sheet.open()
        return sheet
    }

    function openReportSheet() {
        if (!hasAd)
            return null
        const sheet = reportComponent.createObject(page.Overlay.overlay, { adId: ad.id, adTitle: ad.name })
        sheet.closed.connect(function () {
            if (sheet.awaitingSignIn)
                page.reportWaitingForSignIn = sheet
            else
                sheet.destroy()
        })
        sheet.open()
        return sheet
    }

    function openContactSheet() {
        if (!hasAd)
            return null
        const sheet = contactComponent.createObject(page.Overlay.overlay, { ad: page.ad })
        sheet.callRequested.connect(function (number) { actions.callNumber(number) })
        sheet.smsRequested.connect(function (number, body) { actions.smsNumber(number, body) })
        sheet.copyRequested.connect(function (number) { actions.copyNumber(number) })
        sheet.closed.connect(function () { sheet.destroy() })
        sheet.open()
        return sheet
    }

    // The viewer grows out of the tapped picture when that picture is shown and loaded, and
    // opens as a plain page otherwise. Returns the viewer when it opened at once, else null
    // (it opens at the end of the flight).
    function openFullScreen(index) {
        if (!hasAd || ad.gallery.length === 0 || heroFlight.flying)
            return null
        const images = ad.gallery
        const start = AdDetailRules.clampIndex(index, images.length)
        const properties = { images: images, initialIndex: start, hero: heroFlight }
        const tag = images[start].heroTag
        const picture = galleryView ? galleryView.heroPicture(tag, null) : null
        if (picture && heroFlight.open(tag, picture.rect, heroFlight.viewerPictureRect(picture.aspect),
                                       picture.source, picture.width,
                                       function () { Navigator.push("FullScreenGalleryPage", properties) }))
            return null
        return Navigator.push("FullScreenGalleryPage", properties)
    }

    // Where the gallery's picture with this tag will stand once this page is back in place
    // (scene coordinates), or null. While the viewer covers the page, the page itself may
    // still be off its place from the stack's transition, so the picture is placed relative
    // to the page and the page at the stack's origin.
    function galleryHeroRect(tag) {
        const stack = Navigator.stack
        const picture = galleryView && stack ? galleryView.heroPicture(tag, page) : null
        if (!picture)
            return null
        const origin = stack.mapToItem(null, 0, 0)
        return Qt.rect(origin.x + picture.rect.x, origin.y + picture.rect.y, picture.rect.width, picture.rect.height)
    }

    HeroFlight {
        id: heroFlight
        topLayer: page.Window.window ? page.Window.window.contentItem : null
        returnRect: (tag) => page.galleryHeroRect(tag)
    }

    // The next page of the owner's ads near the end, once that list was started.
    function checkEndReached() {
        const maxExtent = list.contentHeight - list.height
        const offset = list.contentY - list.originY
        if (controller.userId !== null && controller.userId !== undefined && offset >= maxExtent - 200
                && !controller.isLoading && controller.hasMore)
            controller.loadMore()
    }

    Component { id: firstMessageComponent; FirstMessageSheet {} }
    Component { id: reportComponent; AdReportBottomSheet {} }
    Component { id: contactComponent; ContactSheet {} }

    header: CustomAppBar {
        title: "جزئیات آگهی"
        centerTitle: false
        blurBackground: true
        backdrop: body
    }

    // ---- Body --------------------------------------------------------------------------------

    Item {
        id: body
        objectName: "adDetailBody"
        anchors.fill: parent

        BusyIndicator {
            objectName: "adDetailLoading"
            anchors.centerIn: parent
            visible: controller.isLoadingDetails
            running: visible
        }

        // A failed load says so and offers the retry its message asks for.
        Column {
            objectName: "adDetailErrorView"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: !controller.isLoadingDetails && controller.hasDetailsError
            spacing: 14

            Label {
                color: "#000000"
                font.weight: Font.Normal
                objectName: "adDetailError"
                width: parent.width
                text: "خطا در بارگذاری: " + controller.detailsError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }

            Button {
                id: retryButton
                objectName: "adDetailRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                highlighted: true
                text: "تلاش مجدد"
                font.family: AppTheme.fontFamily
                onClicked: page.refresh()
                FocusRing {
                    anchors.fill: retryButton.background
                    controlRadius: 2
                    visible: retryButton.visualFocus
                }
            }
        }

        Label {
            color: "#000000"
            font.weight: Font.Normal
            objectName: "adDetailNotFound"
            anchors.centerIn: parent
            visible: !controller.isLoadingDetails && !controller.hasDetailsError && !page.hasAd
            text: "آگهی پیدا نشد."
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }

        ListView {
            id: list
            objectName: "adDetailList"
            anchors.fill: parent
            // The list's own state, not its effective visibility: a page pushed on top hides
            // this page, and dropping the rows then would lose the scroll position beneath it.
            readonly property bool showsContent: !controller.isLoadingDetails && !controller.hasDetailsError && page.hasAd
            visible: showsContent
            clip: true
            // Scrolls (and pulls to refresh) even when the content is short.
            boundsBehavior: Flickable.DragOverBounds
            flickableDirection: Flickable.VerticalFlick
            // The owner's other ads are one Tab stop, after the ad's own controls: the arrows
            // move between them, over the shown ad's own row, which is hidden. No current row
            // until the keyboard comes (it starts at the first row in view).
            activeFocusOnTab: count > 0 && controller.otherAdsCount(page.adId) > 0
            keyNavigationEnabled: true
            currentIndex: -1
            property int lastIndex: -1
            onCurrentIndexChanged: {
                if (currentItem && !currentItem.shown) {
                    const past = currentIndex + (currentIndex > lastIndex ? 1 : -1)
                    currentIndex = past >= 0 && past < count ? past : lastIndex
                    return
                }
                lastIndex = currentIndex
            }
            cacheBuffer: 800
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            model: showsContent ? controller.ads : null

            readonly property real pullDistance: Math.max(0, originY - contentY)
            onDragEnded: if (pullDistance > 70) page.refresh()
            onContentYChanged: {
                page.checkEndReached()
                atTop = contentY - originY <= 1
            }
            // The ad above the owner's other ads can grow after the rows were laid out (a
            // picture, a section laid out late): the list then keeps the rows where they were
            // and the ad's top slides out of view. A list shown from its top stays at its top.
            property bool atTop: true
            onOriginYChanged: if (atTop && !moving) contentY = originY

            header: Column {
                width: list.width
                spacing: 0

                AdDetailImageGallery {
                    id: galleryItem
                    objectName: "adDetailGallery"
                    width: parent.width
                    ad: page.ad
                    flyingTag: heroFlight.tag
                    onOpenFullScreen: (index) => page.openFullScreen(index)
                    Component.onCompleted: page.galleryView = galleryItem
                }
                Item { width: 1; height: 12 }
                AdDetailHeaderInfoCard {
                    x: 16
                    width: parent.width - 32
                    ad: page.ad
                }
                Item { width: 1; height: 10 }
                AdDetailActionIcons {
                    x: 16
                    width: parent.width - 32
                    ad: page.ad
                    isLikeBusy: controller.isTogglingLike
                    isBookmarkBusy: controller.isTogglingBookmark
                    onLike: controller.toggleLikeOnSelectedAd()
                    onBookmark: controller.toggleBookmarkOnSelectedAd()
                    onShare: page.shareAd()
                    onReport: page.openReportSheet()
                }
                AdDetailAttributesSection {
                    width: parent.width
                    ad: page.ad
                    onOpenUrl: (text) => actions.openAttributeLink(text)
                }
                AdDetailDescriptionSection {
                    width: parent.width
                    ad: page.ad
                }
                AdDetailUserAdsList {
                    width: parent.width
                    shown: controller.count >= 0 && (controller.otherAdsCount(page.adId) > 0 || controller.isLoading)
                }
            }

            // The owner's other ads; the shown ad itself is left out.
            delegate: Column {
                id: row
                required property var ad
                required property var adId
                required property int index
                readonly property bool shown: adId !== page.adId
                width: list.width
                height: shown ? implicitHeight : 0
                visible: shown
                AdListItem {
                    width: row.width
                    ad: row.ad
                    view: list
                }
                Rectangle { width: row.width; height: 1; color: "#F1F1F4" }
            }

            footer: Column {
                width: list.width
                Item {
                    objectName: "adDetailUserAdsMore"
                    width: parent.width
                    // Sized by its own condition, not by visibility, which a page on top clears.
                    readonly property bool shown: controller.hasMore && controller.count >= 0
                                                  && (controller.otherAdsCount(page.adId) > 0 || controller.isLoading)
                                                  && controller.userId !== null && controller.userId !== undefined
                    visible: shown
                    height: shown ? 24 + moreSpinner.height + 24 : 0
                    // Turns only while the next page loads, and only where it is seen.
                    ListBusyIndicator {
                        id: moreSpinner
                        anchors.centerIn: parent
                        width: 32; height: 32
                        listView: list
                        busy: controller.isLoading
                    }
                }
                // Room to scroll the last content above the bottom bar.
                Item { width: 1; height: 80 }
            }
        }

        // The pull-to-refresh indicator over the top of the content.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.min(list.pullDistance, 90) - 44
            z: 3
            width: 40; height: 40; radius: 20
            color: "white"
            visible: list.visible && list.pullDistance > 4
            border.color: Qt.rgba(0, 0, 0, 0.08)
            BusyIndicator { anchors.centerIn: parent; width: 30; height: 30; running: parent.visible }
        }

        AdDetailBottomBar {
            id: bottomBar
            objectName: "adDetailBottomBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            z: 5
            ad: page.ad
            backdrop: list
            // The gallery's steps change nothing beneath the bar while the gallery lies clear
            // of it: the bar's blur is not drawn again for them.
            blurFrozen: page.galleryView !== null && page.galleryView.sliding && galleryClearOfBar
            readonly property bool galleryClearOfBar: {
                void list.contentY, list.originY, list.height, bottomBar.y
                if (!page.galleryView)
                    return true
                void page.galleryView.height
                const top = page.galleryView.mapToItem(body, 0, 0).y
                return top + page.galleryView.height <= bottomBar.y || top >= bottomBar.y + bottomBar.height
            }
            chatEnabled: page.hasAd
            chatBusy: chatStarter.isChatBusy
            followEnabled: page.hasAd
            onCall: page.openContactSheet()
            onChat: page.handleChatTap()
            onFollow: page.openOwnerProfile()
        }
    }
}
