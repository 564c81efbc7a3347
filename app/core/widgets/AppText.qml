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

    // A text of the service written for a right-to-left screen ("velmora.ir@", a day range
    // over a telephone number): each line set as a right-to-left isolate, so a handle's "@"
    // lands at its left and a number on its own line keeps its digits' order.
    function rtlLines(text) {
        const value = text === undefined || text === null ? "" : String(text)
        return value.split("\n").map(line => line.length > 0 ? "\u2067" + line + "\u2069" : line).join("\n")
    }
}
