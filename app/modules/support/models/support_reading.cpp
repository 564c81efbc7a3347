/*
 * Readers that look a key up through one shared step and then judge the kind of what they find.
 * Because that step answers null both for a missing key and for a JSON null, every reader treats
 * the two alike. Results given by reference point into the caller's JSON or at a static value, so
 * they must not outlive that JSON.
 */
#include "support_reading.h"

#include <cmath>

namespace velmora::support::reading {

namespace {

// A static, so that a reference to it stays valid after the lookup that returned it has ended.
const Json &nullValue()
{
    static const Json value;
    return value;
}

const Json &emptyObject()
{
    static const Json value = Json::object();
    return value;
}

// Marked noreturn because number() ends with this call and has no value to return after it.
[[noreturn]] void kindError(const char *key, const char *expected)
{
    throw ApiException(QStringLiteral("%1: expected %2").arg(QLatin1String(key), QLatin1String(expected)),
                       ApiException::Kind::Type);
}

}  // namespace

const Json &field(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullValue();
    const auto it = object.find(key);
    return it == object.end() ? nullValue() : *it;
}

qint64 number(const Json &object, const char *key, qint64 fallback)
{
    const Json &value = field(object, key);
    if (value.is_null())
        return fallback;
    // Booleans and numeric strings are not JSON numbers, so true or "12" falls through to the
    // error.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real))
            kindError(key, "a number");
        // Cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
        return qint64(std::trunc(real));
    }
    kindError(key, "a number");
}

QString text(const Json &object, const char *key, const QString &fallback)
{
    // The fallback replaces only null; an empty string in the JSON stays empty.
    return optionalText(object, key).value_or(fallback);
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json &value = field(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        kindError(key, "a text");
    return QString::fromStdString(value.get<std::string>());
}

bool flag(const Json &object, const char *key)
{
    const Json &value = field(object, key);
    return value.is_boolean() && value.get<bool>();
}

const Json &objectOrNull(const Json &object, const char *key)
{
    const Json &value = field(object, key);
    return value.is_object() ? value : nullValue();
}

void requireNumber(const Json &object, const char *key)
{
    number(object, key);
}

void requireText(const Json &object, const char *key)
{
    optionalText(object, key);
}

const Json &requiredObject(const Json &object, const char *key)
{
    const Json &value = field(object, key);
    if (value.is_null())
        return emptyObject();
    if (!value.is_object())
        kindError(key, "an object");
    return value;
}

}  // namespace velmora::support::reading
