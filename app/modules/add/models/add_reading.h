#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace velmora::add {

// The posting module's two basic readers, shared by its records, repository and controller.

// The member `key` of `object`, or a null value when `object` is not an object or lacks it.
const nlohmann::ordered_json &field(const nlohmann::ordered_json &object, const char *key);

// The value written as text: a text unchanged, anything else in the answer's printed form
// (numbers in decimal, 2.0 keeping its ".0").
QString textForm(const nlohmann::ordered_json &value);

}  // namespace velmora::add
