#pragma once

#include "api_service.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <climits>
#include <functional>
#include <optional>

namespace velmora {

// Reading rules of the auth answers. Other modules keep their own rules.
namespace envelope_rules {

// A JSON integer as it is; anything else (also absent or null, read as `fallback`) through
// its text form parsed as a whole number (decimal, optional sign, blanks around ignored);
// `fallback` when that fails. 14.0 does not parse; "1000" gives 1000.
qint64 readInteger(const nlohmann::ordered_json *value, qint64 fallback);
// True only for the JSON boolean true.
bool readBoolean(const nlohmann::ordered_json *value);
// A text, or nullopt for null or absent; any other kind throws a Type ApiException.
std::optional<QString> readStrictText(const nlohmann::ordered_json &object, const char *key);
// The text form of the value under `key`, or `fallback` when it is absent or null.
QString readTextForm(const nlohmann::ordered_json &object, const char *key,
                     const QString &fallback);
// The value under `key`, or nullptr when `object` is no object or lacks it.
const nlohmann::ordered_json *member(const nlohmann::ordered_json &object, const char *key);

}  // namespace envelope_rules

// The answer envelope as the auth module reads it.
template <typename T>
struct ApiEnvelope
{
    bool succeed = false;
    // "succeed" is the JSON boolean false: the service itself reports a failure, so its
    // "message" is a failure text. Any other kind makes the answer neither success nor refusal.
    bool refused = false;
    int status = 0;
    int code = 0;  // the application's result code
    QString message;
    std::optional<bool> isAuth;
    std::optional<T> data;

    // `dataReader` runs only when "data" is an object; its exceptions fail the reading.
    static ApiEnvelope fromJson(const nlohmann::ordered_json &json,
                                const std::function<T(const nlohmann::ordered_json &)> &dataReader)
    {
        using namespace envelope_rules;
        ApiEnvelope envelope;
        if (const auto *data = member(json, "data"); data && data->is_object())
            envelope.data = dataReader(*data);
        envelope.succeed = readBoolean(member(json, "succeed"));
        if (const auto *succeed = member(json, "succeed"))
            envelope.refused = succeed->is_boolean() && !succeed->get<bool>();
        envelope.status = readIntField(member(json, "status"));
        envelope.code = readIntField(member(json, "code"));
        envelope.message = readTextForm(json, "message", QString());
        if (const auto *isAuth = member(json, "is_auth"))
            envelope.isAuth = readBoolean(isAuth);
        return envelope;
    }

    // "succeed", "status", "code", "message", then "is_auth" when known; never "data".
    nlohmann::ordered_json toJson() const
    {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["succeed"] = succeed;
        json["status"] = status;
        json["code"] = code;
        json["message"] = message.toStdString();
        if (isAuth)
            json["is_auth"] = *isAuth;
        return json;
    }

private:
    static int readIntField(const nlohmann::ordered_json *value)
    {
        const qint64 read = envelope_rules::readInteger(value, 0);
        return (read < INT_MIN || read > INT_MAX) ? 0 : int(read);
    }
};

}  // namespace velmora
