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

// Turns Persian and Arabic-Indic digits into ASCII ones; every other character stays as it
// is. For text typed on a Persian keyboard that a rule reads digit by digit.
QString toAsciiDigits(const QString &text);

}  // namespace velmora
