import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Theme
import Velmora.Widgets

// The search dialog of the ads page: a frosted card, right to left, with the text input and
// three buttons. It answers once, through `finished(result)`: the text to search for with
// surrounding white space removed ("" clears the search), or undefined when it was dismissed
// ("بی‌خیال", the barrier, Escape). The page makes one per opening and drops it after.
Popup {
    id: dialog
    objectName: "adsSearchDialog"
    PopupName { popup: dialog; text: "جستجو در آگهی‌ها" }

    property string initialQuery
    property alias text: input.text
    readonly property string trimmedText: input.text.trim()

    signal finished(var result)

    property bool _answered: false
    property var _result: undefined

    // Closes with `result`; the first answer counts.
    function answer(result) {
        if (_answered)
            return
        _answered = true
        _result = result
        close()
    }
    function dismiss() { answer(undefined) }
    function submit() { answer(input.text.trim()) }
    function removeSearch() {
        input.text = ""
        answer("")
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 360, 440)
    modal: true
    dim: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Component.onCompleted: input.text = initialQuery
    onOpened: input.forceActiveFocus()
    onClosed: finished(_answered ? _result : undefined)

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    background: Rectangle {
        radius: 22
        color: Qt.rgba(0.973, 0.976, 0.984, 0.94)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.7)
        // A soft lower edge lifts the card off the dimmed page.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -4
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.10)
        }
    }

    contentItem: ColumnLayout {
        spacing: 16

        Label {
            objectName: "adsSearchDialogTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: "جستجو در آگهی‌ها"
            color: "#1A1C1E"
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.bold: true
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            radius: 14
            color: "#FFFFFF"
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? AppTheme.primary : Qt.rgba(0, 0, 0, 0.14)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 12
                spacing: 4

                // At the start, only while there is something to clear.
                ToolButton {
                    objectName: "adsSearchClearInput"
                    Accessible.name: "پاک کردن"
                    visible: dialog.trimmedText !== ""
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    padding: 0
                    contentItem: MaterialIcon { name: "close"; size: 20; color: "#5F6368" }
                    ToolTip.visible: hovered
                    ToolTip.text: "پاک کردن"
                    onClicked: {
                        input.text = ""
                        input.forceActiveFocus()
                    }
                }
                TextField {
                    id: input
                    objectName: "adsSearchField"
                    Accessible.name: "جستجو در آگهی‌ها"
                    Accessible.description: AppText.persianDigits(placeholderText)
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    placeholderText: "مثلاً: گوشی، آپارتمان، دوچرخه..."
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    horizontalAlignment: TextInput.AlignLeft
                    selectByMouse: true
                    background: null
                    topPadding: 0
                    bottomPadding: 0
                    leftPadding: 4
                    rightPadding: 4
                    verticalAlignment: TextInput.AlignVCenter
                    EnterKey.type: Qt.EnterKeySearch
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onAccepted: dialog.submit()
                }
                MaterialIcon {
                    objectName: "adsSearchFieldIcon"
                    name: "search"
                    size: 22
                    color: dialog.trimmedText !== "" ? AppTheme.primary : "#9AA0A6"
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            NeutralGlassButton {
                objectName: "adsSearchCancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "بی‌خیال"
                onTapped: dialog.dismiss()
            }
            NeutralGlassButton {
                objectName: "adsSearchRemove"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "حذف جستجو"
                onTapped: dialog.removeSearch()
            }
            PrimaryGlassButton {
                objectName: "adsSearchSubmit"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "جستجو"
                accent: AppTheme.primary
                onTapped: dialog.submit()
            }
        }
    }

    // ---- File-private views --------------------------------------------------------------

    component BaseGlassButton: Rectangle {
        id: button
        property string label
        property color fill
        property color edge
        property color textColor
        signal tapped()
        implicitHeight: 46
        radius: 14
        color: area.pressed ? Qt.darker(fill, 1.08) : fill
        border.width: 1
        border.color: edge
        Label {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 12)
            elide: Text.ElideRight
            text: button.label
            color: button.textColor
            font.family: "IRANSansX"
            font.pixelSize: 14
            font.bold: true
        }
        TapArea {
            id: area
            radius: button.radius
            text: button.label
            onActivated: button.tapped()
        }
    }

    component NeutralGlassButton: BaseGlassButton {
        fill: Qt.rgba(1, 1, 1, 0.85)
        edge: Qt.rgba(0, 0, 0, 0.10)
        textColor: "#1A1C1E"
    }

    component PrimaryGlassButton: BaseGlassButton {
        property color accent: "#2196F3"
        fill: Qt.rgba(accent.r, accent.g, accent.b, 0.14)
        edge: Qt.rgba(accent.r, accent.g, accent.b, 0.45)
        textColor: accent
    }
}
