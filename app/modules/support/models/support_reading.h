#pragma once

#include "core/services/api_service.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The support module's strict JSON readers. A value of the wrong kind fails the whole
// reading with a Type ApiException naming the key, so a malformed answer never turns into a
// half-read conversation.
namespace velmora::support::reading {

using Json = nlohmann::ordered_json;

// The value under `key`, or null when `object` is not an object or lacks the key.
const Json &field(const Json &object, const char *key);

// A JSON number as an integer (a fraction is cut toward zero); null gives `fallback`.
qint64 number(const Json &object, const char *key, qint64 fallback = 0);
// A JSON string; null gives `fallback`.
QString text(const Json &object, const char *key, const QString &fallback = QString());
// A JSON string; null gives none.
std::optional<QString> optionalText(const Json &object, const char *key);
// True only for the boolean true.
bool flag(const Json &object, const char *key);
// The value when it is an object, else null (absent).
const Json &objectOrNull(const Json &object, const char *key);

// Checks a key's kind without keeping its value.
void requireNumber(const Json &object, const char *key);
void requireText(const Json &object, const char *key);

// An object under `key` (absent or null: an empty object); anything else fails.
const Json &requiredObject(const Json &object, const char *key);

// The objects of a list under `key` (absent or null: none), each read by `Record::fromJson`.
template <typename Record>
QList<Record> recordList(const Json &object, const char *key)
{
    QList<Record> records;
    const Json &value = field(object, key);
    if (value.is_null())
        return records;
    if (!value.is_array())
        throw ApiException(QStringLiteral("%1: expected a list").arg(QLatin1String(key)),
                           ApiException::Kind::Type);
    for (const Json &item : value) {
        if (!item.is_object())
            throw ApiException(QStringLiteral("%1: expected a list of objects").arg(QLatin1String(key)),
                               ApiException::Kind::Type);
        records.append(Record::fromJson(item));
    }
    return records;
}

}  // namespace velmora::support::reading
