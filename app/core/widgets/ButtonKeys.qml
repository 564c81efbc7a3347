pragma Singleton
import QtQuick

// Enter and Return press the button that holds the keyboard focus, as Space does (the
// standard buttons answer Space only). A screen or sheet whose buttons are standard controls
// hands its unhandled Enter here:
//   Keys.onReturnPressed: event => ButtonKeys.press(event, Window.activeFocusItem)
//   Keys.onEnterPressed: event => ButtonKeys.press(event, Window.activeFocusItem)
// Anything else that holds the focus (a text input, a list) is left alone.
QtObject {
    function press(event, item) {
        const button = item && item.checkable !== undefined && item.autoRepeat !== undefined
                       && typeof item.clicked === "function"
        if (!button || !item.enabled)
            return
        event.accepted = true
        item.clicked()
    }
}
