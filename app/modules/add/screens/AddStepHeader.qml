import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Add

// The wizard's three steps side by side; only the current one is marked (earlier steps look
// like later ones).
Item {
    id: header
    objectName: "addStepHeader"

    property int currentStep: 0
    readonly property var steps: AddWizardRules.stepHeaderItems()

    implicitHeight: 64

    Rectangle {
        anchors.fill: parent
        color: AppTheme.isDark ? "#111827" : "#FFFFFF"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.isDark ? "#374151" : "#E5E7EB"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        Repeater {
            model: header.steps
            delegate: StepItem {
                required property var modelData
                required property int index
                objectName: "stepItem" + index
                data_: modelData
                isActive: index === header.currentStep
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
            }
        }
    }

    component StepItem: Item {
        id: item
        property var data_: ({})
        property bool isActive: false
        readonly property color tint: isActive ? AppTheme.primary
                                               : (AppTheme.isDark ? "#9CA3AF" : "#9E9E9E")

        Row {
            anchors.centerIn: parent
            spacing: 8

            Rectangle {
                objectName: "stepNumberCircle"
                width: 28
                height: 28
                radius: 14
                anchors.verticalCenter: parent.verticalCenter
                color: item.isActive ? AppTheme.primary : "transparent"
                border.width: item.isActive ? 0 : 1.5
                border.color: item.tint
                Label {
                    anchors.centerIn: parent
                    // The step's title says its number in words ("مرحله ۱"): a screen reader
                    // skips the drawn digit.
                    Accessible.ignored: true
                    text: String(item.data_.number)
                    textFormat: Text.PlainText
                    color: item.isActive ? "#FFFFFF" : item.tint
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                Label {
                    objectName: "stepTitle"
                    text: item.data_.title
                    textFormat: Text.PlainText
                    color: item.tint
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.bold: item.isActive
                }
                Label {
                    font.weight: Font.Normal
                    objectName: "stepSubtitle"
                    text: item.data_.subtitle
                    textFormat: Text.PlainText
                    color: item.isActive ? (AppTheme.isDark ? "#FFFFFF" : "#212121") : item.tint
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
    }
}
