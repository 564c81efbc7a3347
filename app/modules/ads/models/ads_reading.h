#pragma once

// Reading rules of the ads module's answers. The ads records read the service's JSON with
// these rules only; other modules keep their own (they differ in how integers, lists and
// odd values are taken), so nothing here is shared with them.

#include "core/services/api_service.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads::reading {

using Json = nlohmann::ordered_json;

// The value under `key`, or a null value when `object` lacks it (a missing key reads like
// null); `object` must be an object or null.
const Json &field(const Json &object, const char *key);

// The value's text form: a text unchanged, a number in decimal, a boolean as "true" or
// "false"; "" for null.
QString text(const Json &value);
// The text form, or nullopt for null. An empty text stays "".
std::optional<QString> optionalText(const Json &value);
// A JSON integer as it is; anything else through its text form parsed as a decimal whole
// number (blanks around and a sign allowed); `fallback` when that fails, so 12.0 and null
// give `fallback` and " 12 " gives 12.
qint64 tolerantInt(const Json &value, qint64 fallback = 0);
// A JSON integer as it is; a text parsed as a decimal whole number (blanks around allowed),
// 0 when that fails; a real number cut to its integer part; anything else 0.
qint64 lenientInt(const Json &value);
// A real as it is, an integer as a real, a text parsed as a real; nullopt otherwise.
std::optional<double> optionalReal(const Json &value);
// Null gives an invalid QVariant; a number stays itself (qint64 or double); anything else
// is parsed from its text form, a whole number when it is one, else a real; invalid when
// that fails.
QVariant optionalNumber(const Json &value);
// True only for the JSON boolean true.
bool flag(const Json &value);
// Decimal whole-number parse shared by the integer rules: blanks around and one sign
// allowed; nullopt when the text is anything else.
std::optional<qint64> parseDecimal(const QString &text);

// A list or null (empty); each item's text form, a null item as "null". Any other kind
// throws a Type ApiException naming `key`.
QStringList textList(const Json &object, const char *key);
// The list under `key`: nullptr for null or missing; throws a Type ApiException naming
// `key` for any other kind than a list.
const Json *listOrNull(const Json &object, const char *key);
// The object under `key`: nullptr for null or missing; throws for any other kind.
const Json *objectOrNull(const Json &object, const char *key);
// A list of records: null or missing gives an empty list; every item must be an object,
// read by `Record::fromJson`; anything else throws a Type ApiException.
template <typename Record>
QList<Record> recordList(const Json &object, const char *key)
{
    QList<Record> records;
    const Json *list = listOrNull(object, key);
    if (!list)
        return records;
    for (const Json &item : *list) {
        if (!item.is_object()) {
            throw ApiException(QStringLiteral("Unexpected type for an item of \"%1\": expected "
                                              "an object, got %2")
                                   .arg(QLatin1String(key), QLatin1String(item.type_name())),
                               ApiException::Kind::Type);
        }
        records.append(Record::fromJson(item));
    }
    return records;
}

// The Type error of a value of the wrong kind under `key`.
ApiException typeError(const char *key, const char *expected, const Json &got);

// Writer helpers: none as null.
Json toJson(const std::optional<QString> &text);
Json toJson(const QString &text);
Json toJson(const QStringList &texts);
Json toJson(const QVariant &number);  // invalid → null, whole → integer, else real

}  // namespace velmora::ads::reading
