import QtQuick
import QtQuick.Controls
import Velmora.Theme
import Velmora.Widgets

// One tile of the category grid: the icon above the title. While busy a light band sweeps
// across it once per turn of the grid's shimmer and it takes no touch.
Rectangle {
    id: cell
    property var tile: null
    property bool busy: false
    property real shimmer: 0
    // The grid the tile is one of (the grid is one Tab stop and its arrows move between the
    // tiles); null for a tile on its own, a Tab stop of its own.
    property Item view: null
    // The keyboard is on the tile.
    readonly property bool keyboardOn: keyTap.activeFocus
    signal tapped()
    signal longPressed()

    function takeKeyboard() {
        keyTap.forceActiveFocus(Qt.TabFocusReason)
    }

    radius: 12
    color: "#FFFFFF"
    border.color: "#EEEEEE"
    // Only the shimmer band of a busy tile reaches beyond it. A tile that clips is drawn on
    // its own, apart from every other tile and row of the list.
    clip: busy

    readonly property var iconList: cell.tile ? cell.tile.icon : []
    readonly property string kind: cell.tile ? cell.tile.kind : ""
    // The service names an icon by its font ("icong", "iconix") and glyph.
    readonly property string iconFont: kind === "category" && iconList.length > 0 ? iconList[0] : ""
    readonly property string glyphName: iconList.length >= 2 ? iconList[1] : ""

    Column {
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 8
        Item {
            width: 38; height: 38
            anchors.horizontalCenter: parent.horizontalCenter
            IcongIcon {
                visible: cell.iconFont === "icong"
                name: cell.glyphName
                size: 38
                color: AppTheme.adsAccent
            }
            IconxIcon {
                visible: cell.iconFont === "iconix"
                name: cell.glyphName
                size: 38
                color: AppTheme.adsAccent
            }
            DirectionGlyph {
                visible: cell.iconFont !== "icong" && cell.iconFont !== "iconix"
                direction: "back"
                arrow: true
                otherwise: cell.kind === "back" ? "" : cell.kind === "all" ? "apps" : "category"
                size: 38
                color: AppTheme.adsAccent
            }
        }
        Label {
            font.weight: Font.Normal
            width: parent.width
            text: cell.tile ? cell.tile.name : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
            color: "#212121"
        }
    }

    // The shimmer band.
    Rectangle {
        visible: cell.busy
        width: cell.width * 0.6
        height: cell.height * 2
        y: -cell.height / 2
        rotation: 20
        x: -width + (cell.width + width) * cell.shimmer
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#00FFFFFF" }
            GradientStop { position: 0.5; color: "#B3FFFFFF" }
            GradientStop { position: 1.0; color: "#00FFFFFF" }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: cell.busy
        radius: cell.radius
        color: "#14000000"
    }

    TapArea {
        id: keyTap
        view: cell.view
        radius: cell.radius
        ringOffset: -2
        // While busy it takes no press but keeps the keyboard, until the new level is shown.
        text: cell.tile ? cell.tile.name : ""
        onActivated: if (!cell.busy) cell.tapped()
        onPressAndHold: if (!cell.busy) cell.longPressed()
    }
}
