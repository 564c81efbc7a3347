import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The manage sheet of one of the user's own ads: the heading, the ad's title and four
// action rows (view, edit, delete, upgrade). The tab that opens it carries the actions out;
// the delete row stays disabled while that ad's deletion is on its way.
Drawer {
    id: sheet
    objectName: "manageAdSheet"
    PopupName { popup: sheet; text: "مدیریت آگهی" }

    property var adId: 0
    property string summary
    property bool deleting: false

    signal viewRequested()
    signal editRequested()
    signal deleteRequested()
    signal upgradeRequested()

    // Built for one opening; it goes once closed.
    onClosed: destroy()

    edge: Qt.BottomEdge
    width: parent ? AppTheme.contentWidth(parent.width) : 360
    x: parent ? (parent.width - width) / 2 : 0
    height: Math.min(content.implicitHeight + 36, parent ? parent.height * 0.9 : 800)
    modal: true
    // The sheet takes the keyboard: its actions are one stop, the arrows move between them.
    focus: true
    dragMargin: 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    background: Rectangle {
        color: "#FFFFFF"
        radius: 20
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; color: "#FFFFFF" }
    }

    ColumnLayout {
        id: content
        x: 16
        y: 10
        width: sheet.width - 32
        spacing: 10

        Rectangle {
            objectName: "manageAdSheetHandle"
            Layout.alignment: Qt.AlignHCenter
            width: 44; height: 5; radius: 3
            color: "#D1D5DB"
        }
        Label {
            objectName: "manageAdSheetTitle"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "مدیریت آگهی"
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.bold: true
            color: "#111827"
        }
        Label {
            objectName: "manageAdSheetSummary"
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            text: sheet.summary
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            color: "#4B5563"
        }

        // The actions: one Tab stop, the arrows move between them.
        ListView {
            id: actions
            objectName: "manageAdActions"
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            interactive: false
            keyNavigationEnabled: true
            activeFocusOnTab: true
            spacing: 10
            model: [
                { name: "manageAdView", title: "مشاهده آگهی", subtitle: "نمایش صفحه جزئیات آگهی",
                  fill: "#FFF7ED", tone: "#1F2937", icon: "visibility" },
                { name: "manageAdEdit", title: "ویرایش آگهی", subtitle: "تغییر عنوان، قیمت، تصاویر و توضیحات",
                  fill: "#EFF6FF", tone: "#1D4ED8", icon: "edit" },
                { name: "manageAdDelete", title: "حذف آگهی", subtitle: "حذف آگهی از لیست و نتایج جستجو",
                  fill: "#FFE4E6", tone: "#B42318", icon: "delete" },
                { name: "manageAdUpgrade", title: "ارتقا آگهی", subtitle: "افزایش نمایش و جایگاه بهتر در لیست‌ها",
                  fill: "#ECFDF3", tone: "#067647", icon: "rocket_launch" }
            ]
            delegate: ActionRow {
                required property var modelData
                objectName: modelData.name
                width: actions.width
                view: actions
                title: modelData.title
                subtitle: modelData.subtitle
                fill: modelData.fill
                tone: modelData.tone
                icon: modelData.icon
                enabled: modelData.name !== "manageAdDelete" || !sheet.deleting
                onTapped: {
                    if (modelData.name === "manageAdView")
                        sheet.viewRequested()
                    else if (modelData.name === "manageAdEdit")
                        sheet.editRequested()
                    else if (modelData.name === "manageAdDelete")
                        sheet.deleteRequested()
                    else
                        sheet.upgradeRequested()
                }
            }
        }
        Item { Layout.preferredHeight: 8; Layout.fillWidth: true }
    }

    component ActionRow: Rectangle {
        id: row
        property string title
        property string subtitle
        property color fill
        property color tone
        property string icon
        property Item view: null
        signal tapped()
        implicitHeight: 64
        radius: 14
        color: fill
        opacity: enabled ? 1 : 0.45
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            MaterialIcon { name: row.icon; size: 24; color: row.tone }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                    color: row.tone
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    Layout.fillWidth: true
                    text: row.subtitle
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    color: Qt.rgba(row.tone.r, row.tone.g, row.tone.b, 0.7)
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
            }
            // Right to left, "forward" points to the left.
            DirectionGlyph { size: 22; color: row.tone }
        }
        TapArea {
            objectName: row.objectName + "Tap"
            view: row.view
            radius: row.radius
            text: row.title
            onActivated: row.tapped()
        }
    }
}
