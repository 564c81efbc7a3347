/*
 * Converts an uploaded file's record from JSON and back. Reading passes each member through a
 * lookup that gives null when it is missing; that null makes "id" fail, while the texts and "size"
 * fall back to a default or to no value. Writing puts out all seven keys, with null for a missing
 * name or url.
 */
#include "tmp_file_model.h"

#include "core/services/api_service.h"

#include <cmath>

namespace velmora::add {

using nlohmann::ordered_json;

namespace {

// Private to this source. add_reading.h declares the same signature in the enclosing namespace, so
// including it here would make these calls ambiguous.
const ordered_json &field(const ordered_json &object, const char *key)
{
    static const ordered_json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// Builds the exception and leaves throwing to the caller. An "id" of "7" reads: expected a number,
// got string.
ApiException typeError(const char *key, const char *expected, const ordered_json &got)
{
    return ApiException(QStringLiteral("Unexpected type for \"%1\": expected %2, got %3")
                            .arg(QLatin1String(key), QLatin1String(expected),
                                 QLatin1String(got.type_name())),
                        ApiException::Kind::Type);
}

qint64 number(const ordered_json &value, const char *key)
{
    if (!value.is_number())
        throw typeError(key, "a number", value);
    if (value.is_number_integer())
        return value.get<qint64>();
    return qint64(std::trunc(value.get<double>()));
}

std::optional<QString> optionalText(const ordered_json &object, const char *key)
{
    const ordered_json &value = field(object, key);
    // Absent and null are treated alike; a present but empty text stays an empty text.
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw typeError(key, "a text", value);
    return QString::fromStdString(value.get<std::string>());
}

ordered_json toJson(const std::optional<QString> &text)
{
    return text ? ordered_json(text->toStdString()) : ordered_json();
}

}  // namespace

TmpFileModel TmpFileModel::fromJson(const ordered_json &json)
{
    TmpFileModel file;
    file.id = number(field(json, "id"), "id");
    file.name = optionalText(json, "name");
    file.disk = optionalText(json, "disk").value_or(QString());
    file.path = optionalText(json, "path").value_or(QString());
    file.mimeType = optionalText(json, "mime_type").value_or(QString());
    const ordered_json &size = field(json, "size");
    // Null is tested first because `number` throws on it.
    file.size = size.is_null() ? 0 : number(size, "size");
    file.url = optionalText(json, "url");
    return file;
}

ordered_json TmpFileModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    // The qualification is needed: inside this method the plain name finds the member `toJson`,
    // which takes no arguments and hides the free function.
    json["name"] = add::toJson(name);
    json["disk"] = disk.toStdString();
    json["path"] = path.toStdString();
    json["mime_type"] = mimeType.toStdString();
    json["size"] = size;
    json["url"] = add::toJson(url);
    return json;
}

}  // namespace velmora::add
