#include "add_reading.h"

#include "core/services/api_service.h"

namespace velmora::add {

const nlohmann::ordered_json &field(const nlohmann::ordered_json &object, const char *key)
{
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

}  // namespace velmora::add
