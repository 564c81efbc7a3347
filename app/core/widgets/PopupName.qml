import QtQuick
import QtQuick.Templates as T

// The name a screen reader says when a sheet or dialog opens: its title, set on the popup's
// own surface (a Drawer or Popup has no title of its own; a Dialog reads its `title`).
// Put one inside the popup: PopupName { popup: sheet; text: "گزارش آگهی" }.
Binding {
    property T.Popup popup: null
    property string text

    target: popup && popup.contentItem ? popup.contentItem.parent : null
    property: "Accessible.name"
    value: text
}
