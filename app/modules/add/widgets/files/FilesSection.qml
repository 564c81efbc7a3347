import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Add
import Velmora.Theme
import Velmora.Widgets

// The block "تصاویر آگهی" of the wizard's first step: the ad's pictures in a grid of three
// per row, added from the picture library or the camera and uploaded at once. The rules
// (limit, primary picture, captions, upload bookkeeping, what is reported) live in
// FilesSectionState; this view lays them out and opens the sheets.
Rectangle {
    id: section
    objectName: "filesSection"

    property int maxFiles: 10
    property var initialFiles: []
    property var initialPrimaryId
    // The section's own state, with its own repository and picker.
    readonly property FilesSectionState sectionState: filesState

    // Every successful upload and every saved caption or primary choice: the uploaded
    // pictures (id, source, is_primary, title[, url]) and the primary one's id or undefined.
    signal changed(var files, var primaryId)
    // The pictures still being prepared or uploaded, and the failed ones by name: whenever
    // either changes (a submission waits for the first and names the second).
    signal progressChanged(int busy, var failedNames)

    // A reset of the wizard: the grid empties and uploads still running are forgotten.
    function clear() {
        filesState.clear()
    }
    // Empties the grid and reads the starting pictures again.
    function restart() {
        filesState.clear()
        filesState.start(section.initialFiles, section.initialPrimaryId)
    }

    function showError(text) {
        SnackBar.show(text, { duration: 4000 })
    }

    function showSourceSheet() {
        if (filesState.isFull)
            return null
        sourceSheet.open()
        return sourceSheet
    }

    function openItemOptions(row) {
        const options = filesState.optionsFor(row)
        if (options.title === undefined)
            return null  // uploading (or gone): the tap does nothing
        const sheet = optionsComponent.createObject(section.Window.window ? section.Window.window.contentItem : section, {
            row: row,
            imageUrl: options.imageUrl,
            initialTitle: options.title,
            initialPrimary: options.isPrimary,
            canBePrimary: options.canBePrimary
        })
        sheet.open()
        return sheet
    }

    implicitHeight: column.implicitHeight + 32
    radius: 14
    color: "#FFFFFF"
    border.color: "#E0E0E0"
    border.width: 1


    FilesSectionState {
        id: filesState
        maxFiles: section.maxFiles
        onFilesReported: section.changed(filesState.reportedFiles(), filesState.reportedPrimaryIdValue())
        onProgressChanged: section.progressChanged(filesState.busyCount, filesState.failedNames)
        onErrorOccurred: (text) => section.showError(text)
    }

    Component.onCompleted: filesState.start(section.initialFiles, section.initialPrimaryId)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon { name: "photo_library"; size: 22; color: AppTheme.adsAccent }
            Label {
                Layout.fillWidth: true
                text: "تصاویر آگهی"
                horizontalAlignment: Text.AlignLeft
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                objectName: "filesCounter"
                text: filesState.counterText
                Accessible.name: AppText.persianDigits(filesState.counterText.replace("/", " از ")) + " تصویر"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: "#757575"
                // Latin digits, read left to right; a screen reader reads them as Persian.
                LayoutMirroring.enabled: false
            }
        }

        ColumnLayout {
            objectName: "emptyFiles"
            visible: filesState.count === 0
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: "هنوز تصویری اضافه نکرده‌اید."
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }
            Label {
                Layout.fillWidth: true
                text: "تا حداکثر ۱۰ تصویر می‌توانید اضافه کنید. تصویر اصلی آگهی را بعد از آپلود مشخص کنید."
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: "#757575"
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
            }
        }

        Grid {
            id: grid
            objectName: "filesGrid"
            visible: filesState.count > 0
            Layout.fillWidth: true
            columns: 3
            spacing: 8
            readonly property real tileSize: (width - 2 * spacing) / 3
            Repeater {
                model: filesState
                delegate: Rectangle {
                    id: tile
                    objectName: "fileTile"
                    required property int index
                    required property var itemId
                    required property url imageUrl
                    required property bool isUploading
                    required property bool isPrimary
                    required property string title
                    required property bool hasTitle
                    required property bool isFailed
                    width: grid.tileSize
                    height: grid.tileSize
                    radius: 10
                    color: "#EEEEEE"
                    clip: true
                    border.width: isFailed ? 2 : 0
                    border.color: "#D32F2F"

                    Image {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: tile.border.width
                        source: tile.imageUrl
                        visible: source.toString() !== ""
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 360
                    }
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !picture.visible || picture.status === Image.Error
                        name: "image"; size: 36; color: "#9E9E9E"
                    }

                    TapArea {
                        objectName: "fileTileTap"
                        radius: tile.radius
                        ringOffset: -2
                        text: "تصویر " + AppText.persianDigits(tile.index + 1)
                        onActivated: section.openItemOptions(tile.index)
                    }

                    // Upload in progress.
                    Rectangle {
                        objectName: "uploadingVeil"
                        anchors.fill: parent
                        visible: tile.isUploading
                        color: "#80000000"
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 32; height: 32
                            running: parent.visible
                            Material.accent: "#FFFFFF"
                        }
                    }

                    // Failed upload: marked, and removable.
                    Rectangle {
                        objectName: "failedMark"
                        anchors.fill: parent
                        visible: tile.isFailed
                        color: "#66D32F2F"
                        Column {
                            anchors.centerIn: parent
                            spacing: 2
                            MaterialIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "error"; size: 26; color: "#FFFFFF"
                            }
                            Label {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "آپلود ناموفق"
                                color: "#FFFFFF"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 11
                                font.bold: true
                            }
                        }
                    }
                    RoundButton {
                        objectName: "removeButton"
                        // Its ring: the style's own focus highlight hardly shows on a round button.
                        FocusRing { anchors.fill: parent.background; controlRadius: width / 2; visible: parent.visualFocus }
                        Accessible.name: "حذف تصویر"
                        // Top left on screen, away from the primary badge's corner.
                        LayoutMirroring.enabled: false
                        visible: tile.isFailed
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.margins: 2
                        width: 30; height: 30
                        padding: 0
                        Material.background: "#FFFFFF"
                        onClicked: filesState.removeItem(tile.index)
                        contentItem: MaterialIcon { name: "delete"; size: 16; color: "#D32F2F" }
                        ToolTip.visible: hovered
                        ToolTip.text: "حذف تصویر"
                    }

                    Rectangle {
                        objectName: "primaryBadge"
                        // The top right corner on screen, as the badge is known.
                        LayoutMirroring.enabled: false
                        visible: tile.isPrimary
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 6
                        radius: 8
                        color: "#FFC107"
                        width: badgeRow.implicitWidth + 10
                        height: badgeRow.implicitHeight + 4
                        Row {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 2
                            MaterialIcon { name: "star"; size: 12; color: "#212121"; anchors.verticalCenter: parent.verticalCenter }
                            Label {
                                text: "اصلی"
                                color: "#212121"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 10
                                font.bold: true
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 24
                        color: tile.hasTitle ? "#CC2E7D32" : "#CCC62828"
                        Label {
                            objectName: "tileCaption"
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            text: tile.hasTitle ? tile.title : "ثبت توضیحات"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: "#FFFFFF"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }

        Button {
            id: addImageButton
            objectName: "addImageButton"
            Accessible.name: "افزودن تصویر"
            visible: !filesState.isFull
            Layout.fillWidth: true
            flat: false
            Material.background: "#FFFFFF"
            Material.foreground: AppTheme.adsAccent
            Material.elevation: 0
            onClicked: section.showSourceSheet()
            contentItem: Item {
                implicitHeight: 24
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon { name: "add_photo_alternate"; size: 20; color: AppTheme.adsAccent; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        text: "افزودن تصویر (گالری / دوربین)"
                        color: AppTheme.adsAccent
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            background: Rectangle {
                implicitHeight: 44
                radius: 10
                color: "#FFFFFF"
                border.color: AppTheme.adsAccent
                border.width: 1
                FocusRing { controlRadius: 10; visible: addImageButton.visualFocus }
            }
        }
    }

    // Where a new picture comes from.
    Drawer {
        id: sourceSheet
        objectName: "imageSourceSheet"
        PopupName { popup: sourceSheet; text: "انتخاب منبع تصویر" }
        parent: section.Window.window ? section.Window.window.contentItem : section
        edge: Qt.BottomEdge
        modal: true
        dim: true
        // The sheet takes the keyboard: Tab walks its two choices.
        focus: true
        width: parent ? AppTheme.contentWidth(parent.width) : 400
        x: parent ? (parent.width - width) / 2 : 0
        height: sourceColumn.implicitHeight + 48

        function choose(source) {
            sourceSheet.close()
            if (source === "camera")
                filesState.pickFromCamera()
            else
                filesState.pickFromGallery()
        }

        background: Rectangle {
            color: "#FFFFFF"
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: parent.color
            }
        }
        contentItem: Item {
            ColumnLayout {
                id: sourceColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 6
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 40; height: 4; radius: 2
                    color: "#D0D0D0"
                }
                Label {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 4
                    text: "انتخاب منبع تصویر"
                    horizontalAlignment: Text.AlignLeft
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
                ItemDelegate {
                    objectName: "galleryChoice"
                    Accessible.name: "انتخاب از گالری"
                    Layout.fillWidth: true
                    focusPolicy: Qt.StrongFocus
                    onClicked: sourceSheet.choose("gallery")
                    contentItem: RowLayout {
                        spacing: 12
                        MaterialIcon { name: "photo_library"; size: 22; color: "#424242" }
                        Label {
                            Layout.fillWidth: true
                            text: "انتخاب از گالری"
                            horizontalAlignment: Text.AlignLeft
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
                ItemDelegate {
                    objectName: "cameraChoice"
                    Accessible.name: "گرفتن عکس با دوربین"
                    Layout.fillWidth: true
                    focusPolicy: Qt.StrongFocus
                    onClicked: sourceSheet.choose("camera")
                    contentItem: RowLayout {
                        spacing: 12
                        MaterialIcon { name: "photo_camera"; size: 22; color: "#424242" }
                        Label {
                            Layout.fillWidth: true
                            text: "گرفتن عکس با دوربین"
                            horizontalAlignment: Text.AlignLeft
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }

    Component {
        id: optionsComponent
        ImageOptionsSheet {
            property int row: -1
            onSaved: (title, isPrimary) => filesState.setItemTitleAndPrimary(row, isPrimary, title)
            onClosed: destroy()
        }
    }
}
