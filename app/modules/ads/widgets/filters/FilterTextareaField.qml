import QtQuick

// A filter value typed as free text over several lines (four shown); every edit of the user
// reports the text as typed, as both the value and the label.
FilterTextField {
    objectName: "filterTextareaField"
    caption: "متن"
    hint: "متن را وارد کنید"
    multiLine: true
}
