/*
 * Translates the auth records to and from JSON, one key per field. Reading fills gaps with
 * defaults for numbers and flags, while the user's texts go through a strict reader into
 * optionals. Token data nests a user, so both of its directions call the user's own conversion.
 * Keys are written in the order they are assigned, since ordered_json keeps insertion order.
 */
#include "auth_records.h"

#include "core/services/api_envelope.h"

namespace velmora {

using nlohmann::ordered_json;
using namespace envelope_rules;

namespace {

int readInt(const ordered_json &json, const char *key, int fallback)
{
    const qint64 value = readInteger(member(json, key), fallback);
    // Out of range gives the fallback instead of a wrapped number: 3000000000 for cooldown_days
    // exceeds INT_MAX and yields 14.
    return (value < INT_MIN || value > INT_MAX) ? fallback : int(value);
}

// Keeps the key in the output with an explicit null, which reads back as an absent text.
ordered_json textOrNull(const std::optional<QString> &text)
{
    return text ? ordered_json(text->toStdString()) : ordered_json(nullptr);
}

}  // namespace

UserModel UserModel::fromJson(const ordered_json &json)
{
    UserModel user;
    user.id = readInteger(member(json, "id"), 0);
    user.name = readStrictText(json, "name");
    user.firstName = readStrictText(json, "first_name");
    user.lastName = readStrictText(json, "last_name");
    user.username = readStrictText(json, "username");
    // Absent means the service sets no limit; a present null means "not allowed".
    if (const ordered_json *value = member(json, "can_change_username"))
        user.canChangeUsername = readBoolean(value);
    // The same 14 is the field's initializer in the struct; the two need to change together.
    user.cooldownDays = readInt(json, "cooldown_days", 14);
    user.remainingDays = readInt(json, "remaining_days", 0);
    user.email = readStrictText(json, "email");
    user.mobile = readStrictText(json, "mobile");
    user.emailVerified = readBoolean(member(json, "email_verified"));
    user.mobileVerified = readBoolean(member(json, "mobile_verified"));
    user.avatar = readStrictText(json, "avatar");
    user.thumbnail = readStrictText(json, "thumbnail");
    return user;
}

ordered_json UserModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = textOrNull(name);
    json["first_name"] = textOrNull(firstName);
    json["last_name"] = textOrNull(lastName);
    json["username"] = textOrNull(username);
    // Writes the resolved flag, so the difference between absent and null is gone: an absent key
    // comes out as true, a null one as false.
    json["can_change_username"] = canChangeUsername;
    json["cooldown_days"] = cooldownDays;
    json["remaining_days"] = remainingDays;
    json["email"] = textOrNull(email);
    json["mobile"] = textOrNull(mobile);
    json["email_verified"] = emailVerified;
    json["mobile_verified"] = mobileVerified;
    json["avatar"] = textOrNull(avatar);
    json["thumbnail"] = textOrNull(thumbnail);
    return json;
}

AuthTokenData AuthTokenData::fromJson(const ordered_json &json)
{
    AuthTokenData data;
    data.apiToken = readTextForm(json, "api_token", QString());
    // A null or other non-object user leaves the field empty, but a malformed text inside a user
    // object throws out of this function too.
    if (const ordered_json *user = member(json, "user"); user && user->is_object())
        data.user = UserModel::fromJson(*user);
    return data;
}

ordered_json AuthTokenData::toJson() const
{
    ordered_json json = ordered_json::object();
    json["api_token"] = apiToken.toStdString();
    // Without a user the key is left out, not written as null.
    if (user)
        json["user"] = user->toJson();
    return json;
}

OtpSendData OtpSendData::fromJson(const ordered_json &json)
{
    OtpSendData data;
    data.type = readTextForm(json, "type", QStringLiteral("mobile"));
    data.value = readTextForm(json, "value", QString());
    return data;
}

ordered_json OtpSendData::toJson() const
{
    ordered_json json = ordered_json::object();
    json["type"] = type.toStdString();
    json["value"] = value.toStdString();
    return json;
}

}  // namespace velmora
