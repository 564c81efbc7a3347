#pragma once

#include <QString>

namespace velmora {

// Keeps ASCII digits, turns Arabic-Indic (U+0660..U+0669) and Persian (U+06F0..U+06F9)
// digits into ASCII ones and drops everything else (signs, points, separators, letters).
QString normalizeToAsciiDigits(const QString &text);

// Puts "," (U+002C) between groups of three characters counted from the right end.
// Callers pass a run of digits; nothing is checked.
QString addThousandsSeparator(const QString &text);

// Turns ASCII digits into Persian digits; every other character stays as it is.
QString toPersianDigits(const QString &text);

}  // namespace velmora
