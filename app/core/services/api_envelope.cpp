/*
 * Reads single members of a JSON answer with differing strictness. Lookups go through member(),
 * whose null result the readers take as an absent value: numbers and text forms then use the
 * fallback, booleans give false, and strict text gives nullopt.
 */
#include "api_envelope.h"

#include <limits>

namespace velmora::envelope_rules {

using nlohmann::ordered_json;

// The pointer refers into `object`, so it must not outlive it.
const ordered_json *member(const ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

qint64 readInteger(const ordered_json *value, qint64 fallback)
{
    if (value && value->is_number_integer()) {
        // The library also counts unsigned values as integers. 9223372036854775808 is one above
        // the qint64 maximum and would turn negative if converted, so it gives the fallback.
        if (value->is_number_unsigned()
            && value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return fallback;
        return value->get<qint64>();
    }
    const QString text = (!value || value->is_null()) ? QString::number(fallback)
                                                      : jsonTextForm(*value);
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

bool readBoolean(const ordered_json *value)
{
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QString> readStrictText(const ordered_json &object, const char *key)
{
    const ordered_json *value = member(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string()) {
        // For the Type kind, ApiException shows the user a fixed text and keeps this one as the
        // detail.
        throw ApiException(QStringLiteral("Unexpected type for \"%1\": expected text, got %2")
                               .arg(QLatin1String(key), QLatin1String(value->type_name())),
                           ApiException::Kind::Type);
    }
    return QString::fromStdString(value->get_ref<const std::string &>());
}

QString readTextForm(const ordered_json &object, const char *key, const QString &fallback)
{
    const ordered_json *value = member(object, key);
    if (!value || value->is_null())
        return fallback;
    return jsonTextForm(*value);
}

}  // namespace velmora::envelope_rules
