import QtQuick
import Velmora.Theme

// Like, save, share and report in a light grey rounded box. Like and save show the
// service's answer held in the ad and ignore taps while their toggle runs.
Rectangle {
    id: icons
    objectName: "adDetailActionIcons"

    property var ad: null
    property bool isLikeBusy: false
    property bool isBookmarkBusy: false

    signal like()
    signal bookmark()
    signal share()
    signal report()

    height: 72
    radius: 12
    color: "#F5F5F5"

    Row {
        anchors.fill: parent
        ActionIcon {
            objectName: "adDetailLike"
            width: parent.width / 4
            height: parent.height
            icon: active ? "favorite" : "favorite_border"
            label: "پسندیدم"
            toggle: true
            active: !!icons.ad && icons.ad.viewerState.liked
            busy: icons.isLikeBusy
            activeColor: "#D32F2F"
            tappable: !!icons.ad
            onTapped: icons.like()
        }
        ActionIcon {
            objectName: "adDetailBookmark"
            width: parent.width / 4
            height: parent.height
            icon: active ? "bookmark" : "bookmark_border"
            label: "ذخیره"
            toggle: true
            active: !!icons.ad && icons.ad.viewerState.bookmarked
            busy: icons.isBookmarkBusy
            activeColor: "#FF8F00"
            tappable: !!icons.ad
            onTapped: icons.bookmark()
        }
        ActionIcon {
            objectName: "adDetailShare"
            width: parent.width / 4
            height: parent.height
            icon: "share"
            label: "اشتراک"
            onTapped: icons.share()
        }
        ActionIcon {
            objectName: "adDetailReport"
            width: parent.width / 4
            height: parent.height
            icon: "warning_amber"
            label: "گزارش"
            onTapped: icons.report()
        }
    }
}
