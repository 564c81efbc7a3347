/*
 * Reads loosely typed JSON members without failing on an unexpected kind. A lookup yields a
 * reference to the member or to a shared null, and the readers turn whatever they get into text, a
 * whole number or a flag. A lookup can feed a reader directly, since a missing member then reads
 * as no number or as false.
 */
#include "add_reading.h"

#include <cmath>

#include "core/services/api_service.h"

namespace velmora::add {

const nlohmann::ordered_json &field(const nlohmann::ordered_json &object, const char *key)
{
    // Static, because the function returns a reference and a local null would be gone by then. A
    // found member is a reference into `object` and lives no longer than it does.
    static const nlohmann::ordered_json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

QString textForm(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return jsonTextForm(value);
}

std::optional<qint64> readWholeNumber(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // Checked before the cast, since converting a real outside the range of qint64 is
        // undefined.
        if (!std::isfinite(real) || std::fabs(real) > 9.0e18)
            return std::nullopt;
        return qint64(std::trunc(real));
    }
    if (!value.is_string())
        return std::nullopt;
    const QString text = textForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The whole text must parse: "12.5" gives none, although the real 12.5 gives 12.
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool readFlag(const nlohmann::ordered_json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<qint64>() != 0;
    // Truncated first, so 0.5 reads as false.
    if (value.is_number_float())
        return std::trunc(value.get<double>()) != 0.0;
    if (value.is_string()) {
        const QString text = textForm(value).trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true")
               || text == QLatin1String("yes") || text == QLatin1String("on");
    }
    return false;
}

QString wholePartOfAmount(const QString &text)
{
    const qsizetype point = text.indexOf(u'.');
    return point >= 0 ? text.left(point) : text;
}

}  // namespace velmora::add
