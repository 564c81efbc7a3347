import QtQuick
import QtQuick.Controls

// Stands for a page whose module has not registered it yet: shows the page's type name.
Page {
    id: page
    objectName: "placeholderPage"
    property string typeName
    title: typeName
    font.family: "IRANSansX"

    Column {
        anchors.centerIn: parent
        spacing: 16
        Label {
            objectName: "placeholderTypeName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.typeName
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Button {
            objectName: "placeholderBack"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.StackView.view !== null && page.StackView.index > 0
            text: "بازگشت"
            onClicked: Navigator.pop()
        }
    }
}
