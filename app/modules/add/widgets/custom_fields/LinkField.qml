import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Add
import Velmora.Widgets

// One web address; every change is reported as typed. Only the required check is made:
// the address is not opened here.
ColumnLayout {
    id: root
    objectName: "linkField"

    property string title
    property var footnote
    property bool required: false
    property string value

    signal valueReported(string text)

    property string errorText: ""
    readonly property string footnoteText: (footnote === undefined || footnote === null) ? "" : String(footnote).trim()

    spacing: 2

    function validate() {
        errorText = AddFieldRules.linkError(required, input.text)
        return errorText === ""
    }

    Component.onCompleted: input.text = value

    Label {
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: "#424242"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
    }
    TextField {
        id: input
        objectName: "linkEntry"
        Accessible.name: root.title
        Accessible.description: "نشانی وب، مثلاً example.com"
        Layout.fillWidth: true
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhUrlCharactersOnly
        placeholderText: "https://example.com/your-page"
        selectByMouse: true
        rightPadding: linkIcon.width + 14
        // The message stays while the user types: the next step's check renews it.
        onTextEdited: root.valueReported(text)
        MaterialIcon {
            id: linkIcon
            name: "link"
            size: 20
            anchors.right: parent.right
            LayoutMirroring.enabled: false
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            color: "#757575"
        }
    }
    Label {
        objectName: "linkError"
        visible: root.errorText !== ""
        text: root.errorText
        color: "#D32F2F"
        font.pixelSize: 12
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
    }
    Label {
        visible: root.footnoteText !== ""
        text: root.footnoteText
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: "#757575"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }
}
