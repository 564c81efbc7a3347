import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets
import Qt5Compat.GraphicalEffects
import Velmora.Follows

// The profile card of the network page and of another user's profile page, right to left:
// the avatar and beside it the name, the three counts and (showFollowButton) the follow
// button. Actions are functions or null; a null action leaves its count untappable and the
// follow button disabled.
//   fallbackAvatarAsset  an image address among the application's resources ("qrc:/...")
//                        shown when there is no avatar address
Rectangle {
    id: header
    objectName: "socialProfileHeader"

    property string displayName
    property string fallbackAvatarAsset
    property string avatarUrl
    property int followersCount: 0
    property int followingsCount: 0
    property int postsCount: 0
    property var followersAction: null
    property var followingsAction: null
    property var postsAction: null
    property bool showFollowButton: false
    property bool isFollowing: false
    property var followAction: null
    property bool isLoading: false

    readonly property bool followEnabled: !isLoading && typeof followAction === "function"
    readonly property int avatarSize: 72

    implicitWidth: 360
    implicitHeight: Math.max(avatarSize, info.implicitHeight) + 32
    radius: 18
    color: "white"
    border.color: "#E5E7EB"

    function formatCount(n) { return FollowsFormat.formatCount(n) }

    // ---- Avatar: the picture, else the asset, else a person on a blue-grey circle --------
    Item {
        id: avatar
        objectName: "profileAvatar"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: header.avatarSize
        height: header.avatarSize

        readonly property string remote: FollowsFormat.isLoadableImage(header.avatarUrl.trim()) ? header.avatarUrl.trim() : ""
        readonly property string asset: header.fallbackAvatarAsset.trim()

        Rectangle {
            objectName: "profileDefaultAvatar"
            anchors.fill: parent
            radius: width / 2
            color: "#E3EAF2"
            visible: avatarImage.status !== Image.Ready
            MaterialIcon { anchors.centerIn: parent; name: "person"; size: 40; color: "#7B8CA3" }
        }
        Image {
            id: avatarImage
            objectName: "profileAvatarImage"
            anchors.fill: parent
            // A picture that fails to load leaves the default avatar showing.
            source: avatar.remote !== "" ? avatar.remote : avatar.asset
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: header.avatarSize * 2
            sourceSize.height: header.avatarSize * 2
            visible: status === Image.Ready
            // Round under OpenGL; the software renderer shows the square picture.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: header.avatarSize; height: header.avatarSize; radius: header.avatarSize / 2 }
            }
        }
    }

    ColumnLayout {
        id: info
        anchors.left: avatar.right
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            Layout.fillWidth: true
            implicitHeight: 24
            Label {
                objectName: "profileName"
                anchors.fill: parent
                visible: !header.isLoading
                text: header.displayName
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.bold: true
                color: "#111827"
                maximumLineCount: 1
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
            }
            Rectangle {
                objectName: "profileNamePlaceholder"
                visible: header.isLoading
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(parent.width, 140)
                height: 14
                radius: 7
                color: "#E5E7EB"
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 18
            StatItem {
                objectName: "followersStat"
                label: "دنبال‌کنندگان"
                value: header.formatCount(header.followersCount)
                action: header.followersAction
            }
            StatItem {
                objectName: "followingsStat"
                label: "دنبال می‌کنی"
                value: header.formatCount(header.followingsCount)
                action: header.followingsAction
            }
            StatItem {
                objectName: "postsStat"
                label: "آگهی‌ها"
                value: header.formatCount(header.postsCount)
                action: header.postsAction
            }
            Item { Layout.fillWidth: true }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: header.showFollowButton
            Item { Layout.fillWidth: true }
            Button {
                id: followButton
                objectName: "followButton"
                Accessible.name: header.isFollowing ? "دنبال می‌کنی" : "دنبال کردن"
                enabled: header.followEnabled
                Layout.preferredHeight: 40
                leftPadding: 14
                rightPadding: 14
                Material.elevation: 0
                opacity: enabled ? 1 : 0.55
                background: Rectangle {
                    radius: 10
                    color: header.isFollowing ? Qt.rgba(0.129, 0.588, 0.953, 0.12) : AppTheme.primary
                    border.color: header.isFollowing ? Qt.rgba(0.129, 0.588, 0.953, 0.35) : "transparent"
                    FocusRing { controlRadius: 10; visible: followButton.visualFocus }
                }
                contentItem: Row {
                    spacing: 6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: header.isFollowing ? "check" : "person_add"
                        size: 18
                        color: header.isFollowing ? AppTheme.primary : "white"
                    }
                    Label {
                        objectName: "followButtonLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: header.isFollowing ? "دنبال می‌کنی" : "دنبال کردن"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: header.isFollowing ? AppTheme.primary : "white"
                    }
                }
                onClicked: if (header.followEnabled) header.followAction()
            }
        }
    }

    // One count: the value in bold above the grey label; tappable when it has an action.
    component StatItem: Item {
        id: stat
        property string label
        property string value
        property var action: null
        implicitWidth: statColumn.implicitWidth
        implicitHeight: statColumn.implicitHeight
        Column {
            id: statColumn
            spacing: 2
            Label {
                objectName: "statValue"
                text: stat.value
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: "#111827"
            }
            Label {
                text: stat.label
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: "#6B7280"
            }
        }
        // Only a count with an action is a control: no Tab stop that does nothing.
        TapArea {
            objectName: "statTap"
            ringOffset: 4
            visible: typeof stat.action === "function"
            text: AppText.persianDigits(stat.value + " " + stat.label)
            onActivated: stat.action()
        }
    }
}
