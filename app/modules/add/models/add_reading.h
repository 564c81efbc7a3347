#pragma once

#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

namespace velmora::add {

// The posting module's two basic readers, shared by its records, repository and controller.

// The member `key` of `object`, or a null value when `object` is not an object or lacks it.
const nlohmann::ordered_json &field(const nlohmann::ordered_json &object, const char *key);

// The value written as text: a text unchanged, anything else in the answer's printed form
// (numbers in decimal, 2.0 keeping its ".0").
QString textForm(const nlohmann::ordered_json &value);

// A whole number read tolerantly: a whole number as it is, a finite real truncated, a text
// trimmed and parsed in base 10; none for anything else, an empty text or a real out of range.
std::optional<qint64> readWholeNumber(const nlohmann::ordered_json &value);

// A flag read tolerantly: true, a non-zero number, or "1", "true", "yes", "on".
bool readFlag(const nlohmann::ordered_json &value);

// A stored amount's text up to its first decimal point ("14500000000.00" -> "14500000000"):
// amounts are whole tomans, and the fraction a stored amount may carry is not part of it.
// The request body and the entries that show a stored amount cut it the same way.
QString wholePartOfAmount(const QString &text);

}  // namespace velmora::add
