import QtQuick
import QtQuick.Controls
import Velmora.Widgets
import QtQuick.Controls.Material
import Velmora.Theme

// A filter value typed as one line of plain text. Every edit of the user reports the text as
// typed (untrimmed), as both the value and the label its chip shows. Laid out right to left:
// the alignments below say "start", which the mirrored layout puts on the right.
Item {
    id: root
    objectName: "filterTextField"

    property var field
    property string initialValue
    // The caption and hint; the multi-line field reuses this view with its own.
    property string caption: "مقدار"
    property string hint: "یک مقدار وارد کنید"
    property bool multiLine: false
    readonly property Item input: inputLoader.item
    readonly property string text: input ? input.text : ""

    signal changed(string value, string label)
    // Enter in the one-line input: the sheet applies the value.
    signal submitted()

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 8

        Label {
            objectName: "filterTextCaption"
            width: parent.width
            text: root.caption
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            color: "#1F1F1F"
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }

        Loader {
            id: inputLoader
            width: parent.width
            sourceComponent: root.multiLine ? areaComponent : lineComponent
        }
    }

    // The outlined frame of both inputs.
    component Frame: Rectangle {
        property bool focused: false
        radius: 8
        color: "#FFFFFF"
        border.width: focused ? 2 : 1
        border.color: focused ? AppTheme.adsAccent : "#BDC1C6"
    }

    Component {
        id: lineComponent
        TextField {
            objectName: "filterTextInput"
            Accessible.name: root.caption
            Accessible.description: AppText.persianDigits(placeholderText)
            // The toolkit sets the bare placeholder when a reader connects: Persian digits again.
            Accessible.onDescriptionChanged: {
                if (Accessible.description !== AppText.persianDigits(placeholderText))
                    Accessible.description = AppText.persianDigits(placeholderText)
            }
            Material.accent: AppTheme.adsAccent
            text: root.initialValue
            placeholderText: root.hint
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            implicitHeight: 48
            background: Frame { focused: parent.activeFocus }
            onTextEdited: root.changed(text, text)
            onAccepted: root.submitted()
        }
    }

    Component {
        id: areaComponent
        TextArea {
            objectName: "filterTextInput"
            Accessible.name: root.caption
            Accessible.description: AppText.persianDigits(placeholderText)
            // The toolkit sets the bare placeholder when a reader connects: Persian digits again.
            Accessible.onDescriptionChanged: {
                if (Accessible.description !== AppText.persianDigits(placeholderText))
                    Accessible.description = AppText.persianDigits(placeholderText)
            }
            Material.accent: AppTheme.adsAccent
            text: root.initialValue
            placeholderText: root.hint
            horizontalAlignment: TextInput.AlignLeft
            wrapMode: TextEdit.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            // Four lines tall, and growing with longer text.
            implicitHeight: Math.max(contentHeight, 4 * fontMetrics.height) + topPadding + bottomPadding
            background: Frame { focused: parent.activeFocus }
            FontMetrics { id: fontMetrics; font.family: AppTheme.fontFamily; font.pixelSize: 14 }
            // Only the user's edits count; the starting text is no change.
            property bool _started: false
            Component.onCompleted: _started = true
            onTextChanged: if (_started) root.changed(text, text)
        }
    }
}
