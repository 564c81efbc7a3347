import QtQuick
import QtQuick.Layouts

// The application's logo at the top of the sign-in pages, at most 300 wide.
Image {
    objectName: "authLogo"
    Layout.alignment: Qt.AlignHCenter
    Layout.preferredWidth: Math.min(300, parent ? parent.width : 300)
    Layout.preferredHeight: Math.min(160, Layout.preferredWidth * 0.5)
    source: "qrc:/assets/images/shared/velmora.webp"
    fillMode: Image.PreserveAspectFit
    asynchronous: true
    smooth: true
}
