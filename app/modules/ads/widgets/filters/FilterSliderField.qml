import QtQuick

// The service's "slider" filter kind is entered as typed text: the field
// definition is not read, and the value is the text as typed.
FilterTextField {
    objectName: "filterSliderField"
}
