pragma Singleton
import QtQuick

// The one snack bar of the application, shown by the host the root view lays over every page:
//   SnackBar.show("متن", { duration: 4000, color: "#D32F2F", icon: "wifi_off", floating: true })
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
