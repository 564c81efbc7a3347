import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// The owner's contact: avatar, shop, the ad's title, safety tips and, with a number, call,
// SMS (with a ready greeting) and copy. The page carries the actions out.
Drawer {
    id: sheet
    objectName: "contactSheet"
    PopupName { popup: sheet; text: "تماس با آگهی‌دهنده" }

    property var ad: null
    readonly property string number: ad ? ad.owner.mobile : ""

    signal callRequested(string number)
    signal smsRequested(string number, string body)
    signal copyRequested(string number)

    edge: Qt.BottomEdge
    // The sheet takes the keyboard while it is shown: Tab walks its buttons, Enter presses one.
    focus: true
    width: parent ? AppTheme.contentWidth(parent.width) : 360
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(content.implicitHeight + 32, parent ? parent.height : 800)
    modal: true
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    background: Rectangle {
        color: "#FFFFFF"
        radius: 18
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 18; color: "#FFFFFF" }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: 16
            y: 8
            width: sheet.width - 32
            spacing: 12

            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 40; height: 4; radius: 2; color: "#DDDDDD" }
            Item {
                width: parent.width
                height: 36
                ToolButton {
                    objectName: "contactSheetClose"
                    Accessible.name: "بستن"
                    anchors.right: parent.right
                    contentItem: MaterialIcon { name: "close"; size: 22; color: "#424242" }
                    onClicked: sheet.close()
                }
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 92; height: 92; radius: 46
                color: "#EEEEEE"
                clip: true
                Image {
                    id: avatar
                    anchors.fill: parent
                    source: sheet.ad ? sheet.ad.owner.avatar : ""
                    visible: source.toString() !== "" && status === Image.Ready
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                MaterialIcon { anchors.centerIn: parent; visible: !avatar.visible; name: "person"; size: 48; color: "#9E9E9E" }
            }
            Row {
                visible: !!sheet.ad && sheet.ad.shopName.trim() !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                MaterialIcon { name: "storefront"; size: 18; color: "#757575" }
                Label {
                    font.weight: Font.Normal
                    width: Math.min(implicitWidth, content.width - 30)
                    text: sheet.ad ? sheet.ad.shopName : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: "#616161"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
            }
            Label {
                width: parent.width
                text: sheet.ad ? sheet.ad.name : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: "#1F1F1F"
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Rectangle {
                width: parent.width
                height: tips.implicitHeight + 24
                radius: 12
                color: "#F5F5F5"
                Column {
                    id: tips
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 6
                    Row {
                        width: parent.width
                        spacing: 6
                        MaterialIcon { name: "warning_amber"; size: 20; color: "#F57C00" }
                        Label {
                            text: "نکات امنیتی قبل از تماس"
                            textFormat: Text.PlainText
                            color: "#1F1F1F"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                    }
                    Label {
                        font.weight: Font.Normal
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: "• معامله را حضوری و در مکان عمومی انجام دهید.\n• قبل از بررسی کالا وجهی واریز نکنید.\n• اگر شرایط یا قیمت مشکوک بود، تماس را قطع کنید.\n• اطلاعات بانکی و شخصی را در اختیار کسی نگذارید."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.4
                        color: "#424242"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
            }
            Button {
                id: callButton
                objectName: "contactSheetCall"
                Accessible.name: "تماس با " + (sheet.ad ? sheet.ad.owner.mobileDisplay : "")
                visible: sheet.number !== ""
                width: parent.width
                height: 52
                Material.background: "#1976D2"
                FocusRing {
                    anchors.fill: callButton.background
                    controlRadius: 2
                    visible: callButton.visualFocus
                }
                contentItem: Row {
                    LayoutMirroring.enabled: false
                    spacing: 10
                    anchors.centerIn: parent
                    MaterialIcon { name: "phone"; size: 22; color: "#FFFFFF"; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.ad ? sheet.ad.owner.mobileDisplay : ""
                        textFormat: Text.PlainText
                        color: "#FFFFFF"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 20
                        font.letterSpacing: 1.5
                        font.weight: Font.Bold
                    }
                }
                onClicked: sheet.callRequested(sheet.number)
            }
            Row {
                visible: sheet.number !== ""
                width: parent.width
                spacing: 10
                Button {
                    id: smsButton
                    objectName: "contactSheetSms"
                    width: (parent.width - 10) / 2
                    flat: true
                    text: "ارسال پیامک"
                    font.family: AppTheme.fontFamily
                    contentItem: IconLabel { icon: "sms"; label: parent.text }
                    background: Rectangle {
                        radius: 10; border.color: "#BDBDBD"; color: "transparent"
                        FocusRing { controlRadius: 10; visible: smsButton.visualFocus }
                    }
                    onClicked: sheet.smsRequested(sheet.number, AdDetailRules.smsGreeting(sheet.ad ? sheet.ad.name : ""))
                }
                Button {
                    id: copyButton
                    objectName: "contactSheetCopy"
                    width: (parent.width - 10) / 2
                    flat: true
                    text: "کپی شماره"
                    font.family: AppTheme.fontFamily
                    contentItem: IconLabel { icon: "content_copy"; label: parent.text }
                    background: Rectangle {
                        radius: 10; border.color: "#BDBDBD"; color: "transparent"
                        FocusRing { controlRadius: 10; visible: copyButton.visualFocus }
                    }
                    onClicked: sheet.copyRequested(sheet.number)
                }
            }
        }
    }

    component IconLabel: Item {
        property string icon
        property string label
        implicitHeight: 36
        Row {
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: parent.parent.icon; size: 18; color: "#424242" }
            Label {
                font.weight: Font.Normal
                anchors.verticalCenter: parent.verticalCenter
                text: parent.parent.label
                textFormat: Text.PlainText
                color: "#424242"
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
