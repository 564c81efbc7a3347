/*
 * Looks up and converts JSON values for the follows records. The other readers go through field,
 * which is why a missing key, a null and a parent that is not an object all look the same to them.
 * Scalars that cannot be read fall back quietly, while wrong containers end in wrongKind.
 */
#include "follows_reading.h"

#include <cmath>

namespace velmora::follows::reading {

const Json &field(const Json &object, const char *key)
{
    // Static, so the returned reference stays valid. When the key is found, the reference points
    // into the caller's object, which must outlive it.
    static const Json kNull;
    if (!object.is_object())
        return kNull;
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

bool present(const Json &object, const char *key)
{
    return !field(object, key).is_null();
}

std::optional<qint64> wholeNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 3.0 gives 3 and 3.5 gives none. The bound lies below the qint64 limit of about 9.22e18,
        // so the cast cannot overflow.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e18)
            return qint64(number);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        // " 12 " gives 12, but "12.0" gives none, though the JSON number 12.0 is accepted above.
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

qint64 number(const Json &object, const char *key, qint64 fallback)
{
    // The fallback also covers a key that is there but holds no whole number.
    return wholeNumber(field(object, key)).value_or(fallback);
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return jsonTextForm(value);
}

std::optional<QString> firstText(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // An empty text counts as present: {"username": "", "slug": "ali"} answers "", not "ali".
        if (present(object, key))
            return textForm(field(object, key));
    }
    return std::nullopt;
}

void wrongKind(const char *key, const char *expected)
{
    // For a price that is not a list the message reads "price: expected a list".
    throw ApiException(QStringLiteral("%1: expected %2").arg(QLatin1String(key), QLatin1String(expected)),
                       ApiException::Kind::Type);
}

const Json &objectOrEmpty(const Json &object, const char *key)
{
    static const Json kEmpty = Json::object();
    const Json &value = field(object, key);
    if (value.is_null())
        return kEmpty;
    if (!value.is_object())
        wrongKind(key, "an object");
    return value;
}

const Json &listOrEmpty(const Json &object, const char *key)
{
    static const Json kEmpty = Json::array();
    const Json &value = field(object, key);
    if (value.is_null())
        return kEmpty;
    if (!value.is_array())
        wrongKind(key, "a list");
    return value;
}

}  // namespace velmora::follows::reading
