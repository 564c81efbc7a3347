import QtQuick
import QtQuick.Controls

// Stands for the support list: counts the reloads the shell asks for.
Page {
    objectName: "testSupportListPage"
    property int refreshCount: 0
    function refreshList() { refreshCount += 1 }
    Label { anchors.centerIn: parent; text: "گفتگوها" }
}
