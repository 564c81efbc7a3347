import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Velmora.Navigation
import Velmora.Theme
import Velmora.Widgets

// A bottom sheet with a list of users (followers or followings), right to left. It keeps
// what it was given: `users` (rows {id, name, handle, avatar}, as FollowsController's
// followers and followings give them) and `isLoading` stay as they were when it opened.
// The refresh button only runs `refreshAction`; the rows show anew the next time a sheet
// opens. A row opens that user's profile page above the sheet: the sheet belongs to the page
// that opened it (`host`), steps aside while another page covers that one and shows again,
// as it was, when the page is back. Like every sheet it holds the keyboard while open (Tab
// stays inside, Escape closes it from anywhere); the people are one stop whose arrows move
// between them.
// Open it with FollowSheets.showFollowUsersListSheet(...); `finished` tells that the user
// closed it.
Popup {
    id: sheet
    objectName: "followUsersListSheet"
    PopupName { popup: sheet; text: sheet.title }

    property string title
    property var users: []
    property bool isLoading: false
    property var refreshAction: null
    // The page the sheet belongs to.
    property Item host: null

    // Share of the available height: opens at 72 %, dragged between 45 % and 92 %; let go
    // below the lowest size and it closes.
    property real fraction: 0.72
    readonly property real minFraction: 0.45
    readonly property real maxFraction: 0.92
    // How far the sheet has risen into place (its opening and closing move it).
    property real rise: 1
    // Closed while another page covers the host, to show again when the host is back.
    property bool parked: false

    // The user closed the sheet (not a step aside while another page covers its page).
    signal finished()

    readonly property real roomHeight: parent ? parent.height : 800
    width: parent ? AppTheme.contentWidth(parent.width) : 360
    height: Math.max(80, roomHeight * fraction)
    x: parent ? (parent.width - width) / 2 : 0
    y: roomHeight - height * rise
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    enter: Transition { NumberAnimation { property: "rise"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "rise"; from: 1; to: 0; duration: 180; easing.type: Easing.InCubic } }
    background: Rectangle {
        objectName: "followUsersSheetPanel"
        radius: 22
        color: "white"
        // The rounded corners only at the top.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 22; color: "white" }
    }

    onClosed: {
        fraction = 0.72
        if (!parked)
            finished()
    }

    // Closes the sheet for good, also while it stands aside.
    function dismiss() {
        if (opened || visible) {
            parked = false
            close()
        } else if (parked) {
            parked = false
            finished()
        }
    }

    function openProfile(userId) {
        Navigator.push("UserProfilePage", { userId: userId })
    }

    // Another page over the host: the sheet steps aside, and comes back with the host.
    Connections {
        target: sheet.host
        function onVisibleChanged() {
            if (!sheet.host.visible && sheet.opened) {
                sheet.parked = true
                sheet.close()
            } else if (sheet.host.visible && sheet.parked) {
                sheet.parked = false
                sheet.open()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The drag handle and the header: dragging them resizes the sheet.
        Item {
            id: grip
            Layout.fillWidth: true
            implicitHeight: 70

            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                property real startFraction: sheet.fraction
                onActiveChanged: {
                    if (active) {
                        startFraction = sheet.fraction
                    } else if (sheet.fraction < sheet.minFraction - 0.05) {
                        sheet.fraction = 0.72
                        sheet.close()
                    } else {
                        sheet.fraction = Math.max(sheet.minFraction, sheet.fraction)
                    }
                }
                onTranslationChanged: {
                    if (active && sheet.roomHeight > 0)
                        sheet.fraction = Math.min(sheet.maxFraction,
                                                  Math.max(0.1, startFraction - translation.y / sheet.roomHeight))
                }
            }

            Rectangle {
                objectName: "followUsersSheetHandle"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 44; height: 5; radius: 3
                color: "#D1D5DB"
            }

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                anchors.bottomMargin: 6
                spacing: 4

                Label {
                    objectName: "followUsersSheetTitle"
                    Layout.fillWidth: true
                    text: sheet.title
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 17
                    font.bold: true
                    color: "#111827"
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                ToolButton {
                    objectName: "followUsersSheetRefresh"
                    Accessible.name: "به‌روزرسانی"
                    contentItem: MaterialIcon { name: "refresh"; size: 24; color: AppTheme.primary }
                    ToolTip.visible: hovered
                    ToolTip.text: "رفرش"
                    onClicked: if (typeof sheet.refreshAction === "function") sheet.refreshAction()
                }
                ToolButton {
                    objectName: "followUsersSheetClose"
                    Accessible.name: "بستن"
                    contentItem: MaterialIcon { name: "close"; size: 24; color: "#374151" }
                    ToolTip.visible: hovered
                    ToolTip.text: "بستن"
                    onClicked: sheet.close()
                }
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#E5E7EB" }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "followUsersSheetProgress"
                anchors.centerIn: parent
                visible: sheet.isLoading
                running: visible
            }
            Label {
                objectName: "followUsersSheetEmpty"
                anchors.centerIn: parent
                visible: !sheet.isLoading && (!sheet.users || sheet.users.length === 0)
                text: "چیزی برای نمایش نیست."
                color: "#6B7280"
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
            }
            ListView {
                id: usersList
                objectName: "followUsersSheetList"
                anchors.fill: parent
                visible: !sheet.isLoading && sheet.users && sheet.users.length > 0
                clip: true
                model: sheet.isLoading ? [] : sheet.users
                boundsBehavior: Flickable.StopAtBounds
                // One stop: the arrows move between the people, Enter opens one.
                activeFocusOnTab: count > 0
                focus: true
                delegate: Item {
                    id: userRow
                    objectName: "followUserRow"
                    required property var modelData
                    width: usersList.width
                    height: 68

                    Rectangle {
                        anchors.fill: parent
                        color: rowTap.pressed || rowTap.keyDown ? "#EEF2F7" : rowTap.containsMouse ? "#F6F8FB" : "transparent"
                    }
                    TapArea {
                        id: rowTap
                        objectName: "followUserRowTap"
                        view: usersList
                        hoverEnabled: true
                        radius: 10
                        ringOffset: -3
                        text: userRow.modelData.name
                        onActivated: sheet.openProfile(userRow.modelData.id)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 44
                            Layout.preferredHeight: 44
                            radius: 22
                            color: "#E3EAF2"
                            MaterialIcon {
                                objectName: "followUserDefaultAvatar"
                                anchors.centerIn: parent
                                visible: userAvatar.status !== Image.Ready
                                name: "person"
                                size: 26
                                color: "#7B8CA3"
                            }
                            Image {
                                id: userAvatar
                                anchors.fill: parent
                                source: userRow.modelData.avatar || ""
                                asynchronous: true
                                fillMode: Image.PreserveAspectCrop
                                sourceSize: Qt.size(88, 88)
                                visible: status === Image.Ready
                                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                                layer.effect: OpacityMask {
                                    maskSource: Rectangle { width: 44; height: 44; radius: 22 }
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "followUserName"
                                Layout.fillWidth: true
                                text: userRow.modelData.name
                                textFormat: Text.PlainText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 15
                                font.bold: true
                                color: "#111827"
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                objectName: "followUserHandle"
                                Layout.fillWidth: true
                                text: userRow.modelData.handle
                                textFormat: Text.PlainText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                color: "#6B7280"
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        DirectionGlyph { size: 22; color: "#9CA3AF" }
                    }
                }
            }
        }
    }
}
