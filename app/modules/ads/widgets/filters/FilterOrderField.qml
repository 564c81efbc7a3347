import QtQuick

// The service's "order" filter kind is entered as typed text: the field
// definition is not read, and the value is the text as typed.
FilterTextField {
    objectName: "filterOrderField"
}
