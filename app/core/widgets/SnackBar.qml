pragma Singleton
import QtQuick

// The one snack bar of the application, shown by the host the root view lays over every page:
//   SnackBar.show("متن", { duration: 4000, color: "#D32F2F", icon: "wifi_off", floating: true })
// `source` names where a message comes from: its newer message replaces its waiting one.
// `interrupts` shows it at once instead of after the message on screen (SnackBarHost).
QtObject {
    // The SnackBarHost currently on screen; set by the host itself.
    property Item host: null

    function show(text, options) {
        if (host)
            host.show(text, options || {})
    }

    function hide() {
        if (host)
            host.hide()
    }
}
