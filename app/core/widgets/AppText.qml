pragma Singleton
import QtQml

// Small text helpers of the right-to-left layout rule (see WindowMirroring).
QtObject {
    // A left-to-right run (a handle, a telephone number, an address) set inside Persian
    // text: wrapped in left-to-right isolates it keeps its characters' order ("@velmora.ir",
    // "۰۲۱-۹۱۰۰۰۰۰۰") wherever it stands in the line.
    function ltr(text) {
        const value = text === undefined || text === null ? "" : String(text)
        return value.length > 0 ? "\u2066" + value + "\u2069" : ""
    }
}
