import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// One row of the category sheet: back, a category (its icon, its name with the searched part
// marked, its badge, a chevron when it has children) or show-all.
Item {
    id: row
    required property var modelData
    required property int index
    signal tapped(var row)

    objectName: "categoryFlatRow_" + (modelData.kind === "item" ? modelData.id : modelData.kind)
    height: 52

    readonly property var icon: modelData.icon || []
    readonly property string iconFont: icon.length > 0 ? icon[0] : ""
    readonly property string glyphName: icon.length >= 2 ? icon[1] : ""

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.RightToLeft
        spacing: 12

        Item {
            width: 23; height: 23
            anchors.verticalCenter: parent.verticalCenter
            IcongIcon { visible: row.modelData.kind === "item" && row.iconFont === "icong"; name: row.glyphName; size: 23; color: AppTheme.adsAccent }
            IconxIcon { visible: row.modelData.kind === "item" && row.iconFont === "iconix"; name: row.glyphName; size: 23; color: AppTheme.adsAccent }
            DirectionGlyph {
                visible: row.modelData.kind !== "item" || (row.iconFont !== "icong" && row.iconFont !== "iconix")
                direction: "back"
                arrow: true
                otherwise: row.modelData.kind === "back" ? "" : row.modelData.kind === "showAll" ? "list" : "category"
                size: 23
                color: AppTheme.adsAccent
            }
        }

        // The whole name in one text run, so its letters join; the searched part is marked
        // by a selection tint (splitting the name into runs would break the joining).
        TextEdit {
            id: nameText
            objectName: "categoryFlatRowName"
            anchors.verticalCenter: parent.verticalCenter
            readonly property string lead: row.modelData.before || ""
            readonly property string found: row.modelData.kind === "item" ? (row.modelData.match || "") : ""
            text: row.modelData.kind === "back" ? "بازگشت"
                : row.modelData.kind === "showAll" ? row.modelData.name
                : lead + found + (row.modelData.after || "")
            textFormat: TextEdit.PlainText
            readOnly: true
            activeFocusOnPress: false
            selectByMouse: false
            persistentSelection: true
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "#212121"
            selectionColor: "#FFE0B2"
            selectedTextColor: "#000000"
            function markMatch() {
                if (found.length > 0)
                    select(lead.length, lead.length + found.length)
                else
                    deselect()
            }
            // Not on a text change: selecting reports one, which would select again. The
            // later turn is a timer of the row's own, so a row the list drops meanwhile is never
            // touched again.
            onLeadChanged: markLater.restart()
            onFoundChanged: markLater.restart()
            Component.onCompleted: markMatch()
            Timer { id: markLater; interval: 0; onTriggered: nameText.markMatch() }
        }

        Rectangle {
            readonly property var badge: row.modelData.badge || { text: "" }
            visible: row.modelData.kind === "item" && badge.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: 18
            radius: 6
            color: badge.background || "transparent"
            Label {
                id: badgeText
                anchors.centerIn: parent
                text: parent.badge.text
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 10
                font.bold: true
                color: parent.badge.color || "#FFFFFF"
            }
        }
    }

    DirectionGlyph {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: row.modelData.kind === "item" && row.modelData.hasChildren
        size: 20
        color: "#9E9E9E"
    }

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#EEEEEE" }

    // A row of the sheet's list: the list is one Tab stop and its arrows move between rows.
    TapArea {
        view: row.ListView.view
        radius: 0
        ringOffset: -2
        text: nameText.text
        onActivated: row.tapped(row.modelData)
    }
}
