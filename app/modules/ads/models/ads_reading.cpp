/*
 * Holds the conversions through which the ads records take values out of JSON and put them back.
 * Readers start from `field`, which makes a missing key look like null, and then pass the value to
 * the rule they want. Rules for single values answer odd input with a fallback, none or a text
 * form, while `listOrNull` and `objectOrNull` throw the error built by `typeError`. References and
 * pointers returned here mostly lead into the caller's JSON, which must outlive them.
 */
#include "ads_reading.h"

#include <cmath>

namespace velmora::ads::reading {

namespace {

// One shared null that lives as long as the program, so `field` can return a reference even when
// there is nothing to refer to.
const Json &nullValue()
{
    static const Json value;
    return value;
}

// Stricter than `QChar::isDigit`, which also accepts the digits of other scripts.
bool isAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

}  // namespace

const Json &field(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullValue();
    const auto it = object.find(key);
    return it == object.end() ? nullValue() : *it;
}

QString text(const Json &value)
{
    return value.is_null() ? QString() : jsonTextForm(value);
}

std::optional<QString> optionalText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return jsonTextForm(value);
}

std::optional<qint64> parseDecimal(const QString &given)
{
    const QString trimmed = given.trimmed();
    qsizetype start = 0;
    if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-'))
        start = 1;
    if (trimmed.size() <= start)
        return std::nullopt;
    // With signs and digits settled here, `toLongLong` is left to judge the range:
    // "9223372036854775808", one above the largest qint64, gives nullopt.
    for (qsizetype i = start; i < trimmed.size(); ++i) {
        if (!isAsciiDigit(trimmed.at(i)))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 tolerantInt(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    // Null's text form is "null", which never parses: it takes the fallback like any other
    // unreadable value.
    return parseDecimal(jsonTextForm(value)).value_or(fallback);
}

// Differs from `tolerantInt` on real numbers: 12.7 gives 12 here, while there it takes the
// fallback.
qint64 lenientInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return parseDecimal(QString::fromStdString(value.get<std::string>())).value_or(0);
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // Casting a real outside the target's range is undefined in C++, so NaN, infinities and
        // large values stop here. The bound lies a little below 2^63, about 9.223e18.
        if (!std::isfinite(real) || std::fabs(real) >= 9.2e18)
            return 0;
        return qint64(std::trunc(real));
    }
    return 0;
}

std::optional<double> optionalReal(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double real =
            QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(real) : std::nullopt;
    }
    return std::nullopt;
}

QVariant optionalNumber(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_number_integer())
        return QVariant::fromValue(value.get<qint64>());
    if (value.is_number_float())
        return QVariant::fromValue(value.get<double>());
    const QString given = jsonTextForm(value);
    // The whole number is tried first, so "12" becomes a qint64 and "12.5" a double. A boolean's
    // text form parses as neither and gives an invalid QVariant.
    if (const auto whole = parseDecimal(given))
        return QVariant::fromValue(*whole);
    bool ok = false;
    const double real = given.trimmed().toDouble(&ok);
    return ok ? QVariant::fromValue(real) : QVariant();
}

bool flag(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

// Only builds the error; the caller has to throw it. A text under "price" reads: Unexpected type
// for "price": expected a list, got string.
ApiException typeError(const char *key, const char *expected, const Json &got)
{
    return ApiException(QStringLiteral("Unexpected type for \"%1\": expected %2, got %3")
                            .arg(QLatin1String(key), QLatin1String(expected),
                                 QLatin1String(got.type_name())),
                        ApiException::Kind::Type);
}

const Json *listOrNull(const Json &object, const char *key)
{
    const Json &value = field(object, key);
    if (value.is_null())
        return nullptr;
    if (!value.is_array())
        throw typeError(key, "a list", value);
    // An empty list gives a valid pointer, so nullptr stands for null or missing alone.
    return &value;
}

const Json *objectOrNull(const Json &object, const char *key)
{
    const Json &value = field(object, key);
    if (value.is_null())
        return nullptr;
    if (!value.is_object())
        throw typeError(key, "an object", value);
    return &value;
}

QStringList textList(const Json &object, const char *key)
{
    QStringList texts;
    if (const Json *list = listOrNull(object, key)) {
        for (const Json &item : *list)
            texts.append(jsonTextForm(item));  // a null item reads "null"
    }
    return texts;
}

// Keeps none and empty apart: nullopt is written as null, "" as an empty text.
Json toJson(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

Json toJson(const QString &text)
{
    return Json(text.toStdString());
}

Json toJson(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

Json toJson(const QVariant &number)
{
    if (!number.isValid())
        return Json();
    // The stored type decides, not the value: a double 12.0 is written as a real.
    if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int)
        return Json(number.toLongLong());
    return Json(number.toDouble());
}

}  // namespace velmora::ads::reading
