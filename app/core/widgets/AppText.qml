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

    // Persian digits for a name read aloud: a screen reader reads "2" in English.
    function persianDigits(text) {
        const value = text === undefined || text === null ? "" : String(text)
        return value.replace(/[0-9]/g, digit => String.fromCharCode(0x06F0 + digit.charCodeAt(0) - 48))
    }

    // One name from the parts a control shows (a title, a price, a place, a time): the shown
    // ones in order, parted by a Persian comma, with Persian digits. A part drawn as a list
    // ("• پیش‌پرداخت ...   • ...") gives its items, parted the same way: a reader says a
    // bullet mark aloud.
    function spoken(parts) {
        return persianDigits(parts.map(part => part === undefined || part === null ? "" : String(part))
                                  .reduce((items, part) => items.concat(part.split("\u2022")), [])
                                  .map(item => item.trim())
                                  .filter(item => item !== "").join("، "))
    }
}
