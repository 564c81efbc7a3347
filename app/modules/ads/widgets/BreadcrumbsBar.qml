import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets

// The category path strip over the ads list: home and back buttons, then the crumbs of the
// level shown, from the top level down. It keeps no state of its own and follows the page's
// controller; while a crumb navigation runs it takes no touches and shows a thin progress line.
Item {
    id: bar
    objectName: "breadcrumbsBar"
    // Laid out right to left by hand, whatever mirroring the host uses.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    required property var controller
    readonly property var trail: controller ? controller.breadcrumbs : []
    // Replaced only when the trail's content changes, so chips are not rebuilt under a finger.
    property var crumbs: []
    property string _trailKey: ""
    onTrailChanged: {
        const list = []
        for (let i = 0; i < trail.length; ++i)
            list.push({ id: trail[i].id, name: trail[i].name })
        const key = JSON.stringify(list)
        if (key !== _trailKey) {
            _trailKey = key
            crumbs = list
        }
    }
    Component.onCompleted: trailChanged()
    readonly property bool navigating: controller ? controller.isNavigating : false
    readonly property bool hasTrail: crumbs.length > 1

    implicitHeight: hasTrail ? 48 + progressBox.height : 0
    visible: hasTrail

    Rectangle {
        id: strip
        objectName: "breadcrumbsStrip"
        width: parent.width
        height: 48
        color: "#FFFFFF"
        enabled: !bar.navigating

        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#F1F1F4" }

        Row {
            id: fixedActions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            BreadcrumbsBarActionButton {
                objectName: "breadcrumbsHome"
                icon: "home"
                label: "همه دسته‌ها"
                onTapped: bar.controller.goToRoot()
            }
            BreadcrumbsBarActionButton {
                objectName: "breadcrumbsBack"
                icon: "back"
                label: "بازگشت"
                onTapped: bar.controller.goBack()
            }
            Item {
                width: 1.2 + 8
                height: 24
                Rectangle { anchors.centerIn: parent; width: 1.2; height: 24; color: "#E6E8EB" }
            }
        }

        Flickable {
            id: crumbsRow
            objectName: "breadcrumbsRow"
            anchors.right: fixedActions.left
            anchors.left: parent.left
            anchors.leftMargin: 8
            height: parent.height
            clip: true
            contentWidth: Math.max(width, crumbsLine.width + 12)
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.OvershootBounds
            // Right to left: the first crumb stands at the right edge.
            contentX: Math.max(0, contentWidth - width)

            Row {
                id: crumbsLine
                x: crumbsRow.contentWidth - width - 4  // 4 px before the first crumb, 8 after the last
                height: crumbsRow.height
                layoutDirection: Qt.RightToLeft
                Repeater {
                    model: bar.crumbs
                    Row {
                        id: crumbCell
                        required property var modelData
                        required property int index
                        readonly property bool isLast: index === bar.crumbs.length - 1
                        height: crumbsLine.height
                        layoutDirection: Qt.RightToLeft
                        BreadcrumbsBarChip {
                            objectName: "breadcrumbChip" + crumbCell.index
                            anchors.verticalCenter: parent.verticalCenter
                            label: crumbCell.modelData.name
                            isLast: crumbCell.isLast
                            enabled: !bar.navigating && !crumbCell.isLast
                            onTapped: bar.controller.goToBreadcrumb(crumbCell.modelData.id)
                        }
                        BreadcrumbsBarDivider {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !crumbCell.isLast
                        }
                    }
                }
            }
        }
    }

    // The progress line of a running navigation, under the strip.
    Item {
        id: progressBox
        objectName: "breadcrumbsProgress"
        anchors.top: strip.bottom
        width: parent.width
        height: bar.navigating ? 2 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 200 } }
        ProgressBar {
            anchors.fill: parent
            indeterminate: true
            visible: parent.height > 0
            Material.accent: AppTheme.primary
        }
    }
}
