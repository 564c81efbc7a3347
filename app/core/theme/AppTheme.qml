pragma Singleton
import QtQuick
import Velmora.Theme

// The light and dark themes of the application; the light one is always in force.
QtObject {
    // "IRANSansX", by the name of the face it stands for: matched once per size and weight.
    readonly property string fontFamily: AppFonts.text
    readonly property string iconFamily: "Material Icons"

    // The accent of the ads views (category icons, applied filters, active filter button).
    readonly property color adsAccent: "#D32F2F"

    readonly property QtObject light: QtObject {
        readonly property bool dark: false
        readonly property color primary: "#2196F3"
        readonly property color surface: "#FFFFFF"
        readonly property color textOnSurface: "#000000"
        readonly property color background: "#FFFFFF"   // the design system's default page colour
        readonly property color card: "#E0E0E0"
        readonly property color appBarBackground: "#2196F3"
        readonly property color appBarForeground: "#FFFFFF"
        readonly property color text: "#000000"
        readonly property color button: "#1E88E5"
        readonly property color hint: "#8A000000"
        // One heading style of the text theme.
        readonly property int headingSize: 22
        readonly property real headingLetterSpacing: 3.0
        readonly property color headingColor: "#000000"
    }

    readonly property QtObject dark: QtObject {
        readonly property bool dark: true
        readonly property color primary: "#1976D2"
        readonly property color surface: "#111827"
        readonly property color textOnSurface: "#FFFFFF"
        readonly property color background: "#1F2937"
        readonly property color card: "#374151"
        readonly property color appBarBackground: "#1976D2"
        readonly property color appBarForeground: "#FFFFFF"
        readonly property color text: "#FFFFFF"
        readonly property color button: "#1976D2"
        readonly property color hint: "#99FFFFFF"
        readonly property int headingSize: 16
        readonly property real headingLetterSpacing: 3.5
        readonly property color headingColor: "#FFFFFF"
    }

    // The theme mode is fixed to light.
    readonly property QtObject current: light

    readonly property bool isDark: current.dark
    readonly property color primary: current.primary
    readonly property color surface: current.surface
    readonly property color textOnSurface: current.textOnSurface
    readonly property color background: current.background
    readonly property color card: current.card
    readonly property color text: current.text
    readonly property color button: current.button
    readonly property color hint: current.hint

    // The app-bar title style: 18, weight 700, white.
    readonly property int appBarTitleSize: 18
    // Theme changes animate over this time.
    readonly property int changeDuration: 200

    // On a wide window pages and sheets keep a readable width, centred; a phone-sized window
    // (480 wide) is not touched. The detail gallery's height stops growing at its own bound.
    readonly property int maxContentWidth: 720
    readonly property int maxGalleryHeight: 480
    function contentWidth(available) { return Math.min(available, maxContentWidth) }
}
