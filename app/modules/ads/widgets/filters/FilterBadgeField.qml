import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Theme
import Velmora.Widgets
import Velmora.Ads

// A filter whose value is one or several badges, shown as chips in each badge's own colours
// and flowing from the start (the right). Without options it is a captioned text input.
Item {
    id: root
    objectName: "filterBadgeField"

    property var field
    property string initialValue
    signal changed(string value, string label)

    readonly property alias fieldState: badgeState

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    FilterOptionsFieldState {
        id: badgeState
        badge: true
        onReported: (value, label) => root.changed(value, label)
    }

    Component.onCompleted: badgeState.start(root.field, root.initialValue)

    Column {
        id: column
        width: parent.width
        spacing: badgeState.hasOptions ? 10 : 8

        Label {
            objectName: "filterBadgeCaption"
            width: parent.width
            text: !badgeState.hasOptions ? "برچسب"
                : badgeState.single ? "انتخاب یک برچسب" : "انتخاب برچسب‌ها"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "#1F1F1F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }

        TextField {
            id: plainInput
            objectName: "filterBadgeText"
            Accessible.name: "برچسب"
            Accessible.description: AppText.persianDigits(placeholderText)
            visible: !badgeState.hasOptions
            width: parent.width
            Material.accent: AppTheme.adsAccent
            text: root.initialValue
            placeholderText: "مقدار را وارد کنید"
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            implicitHeight: 48
            background: Rectangle {
                radius: 4
                color: "#FFFFFF"
                border.width: plainInput.activeFocus ? 2 : 1
                border.color: plainInput.activeFocus ? AppTheme.adsAccent : "#BDBDBD"
            }
            onTextEdited: badgeState.editText(text)
        }

        Flow {
            id: chips
            visible: badgeState.hasOptions
            width: parent.width
            spacing: 8

            Repeater {
                model: badgeState.rows
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool selected: badgeState.currentValue,
                                                     badgeState.isSelected(modelData.key)
                    objectName: "filterBadgeChip_" + modelData.key
                    width: Math.min(chipText.implicitWidth + 28, chips.width)
                    height: 36
                    radius: 8
                    color: selected ? modelData.background : "#F5F5F5"
                    border.width: 1
                    border.color: selected ? modelData.background : "#E0E0E0"

                    Label {
                        id: chipText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, chips.width - 28)
                        text: chip.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: chip.selected ? chip.modelData.foreground : "#212121"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        font.weight: chip.selected ? Font.Bold : Font.Normal
                    }

                    TapArea {
                        radius: chip.radius
                        text: chip.modelData.name
                        readOnOff: true
                        readOn: chip.selected
                        onActivated: badgeState.tapOption(chip.modelData.key)
                    }
                }
            }
        }
    }
}
