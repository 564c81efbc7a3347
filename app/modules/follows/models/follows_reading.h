#pragma once

#include "core/services/api_service.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The follows module's tolerant JSON readers: numbers may come as texts, a missing or null
// key takes its default. Only a container of the wrong kind (a list where an object belongs,
// a price that is not a list, ...) fails the whole reading, with a Type ApiException naming
// the key, so a malformed answer never turns into a half-filled screen.
namespace velmora::follows::reading {

using Json = nlohmann::ordered_json;

// The value under `key`, or null when `object` is not an object or lacks the key. A null
// value counts as absent everywhere in this module.
const Json &field(const Json &object, const char *key);
bool present(const Json &object, const char *key);

// A whole number: a JSON integer, a fraction without a fractional part, or a text that
// parses as an integer after trimming. Anything else gives none.
std::optional<qint64> wholeNumber(const Json &value);
qint64 number(const Json &object, const char *key, qint64 fallback = 0);

// A text as it stands; any other value in the text form of the REST client's messages.
QString textForm(const Json &value);
// The text form of the first present key, or none.
std::optional<QString> firstText(const Json &object, std::initializer_list<const char *> keys);

// The object under `key`: absent or null gives an empty object; any other kind fails.
const Json &objectOrEmpty(const Json &object, const char *key);
// The list under `key`: absent or null gives an empty list; any other kind fails.
const Json &listOrEmpty(const Json &object, const char *key);

[[noreturn]] void wrongKind(const char *key, const char *expected);

// Each object of the list under `key` read by `Record::fromJson`; an item that is not an
// object fails the reading.
template <typename Record>
QList<Record> recordList(const Json &object, const char *key)
{
    QList<Record> records;
    for (const Json &item : listOrEmpty(object, key)) {
        if (!item.is_object())
            wrongKind(key, "a list of objects");
        records.append(Record::fromJson(item));
    }
    return records;
}

}  // namespace velmora::follows::reading
