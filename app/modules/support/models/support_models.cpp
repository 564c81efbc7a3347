/*
 * Builds the conversation records out of JSON through the strict readers, so a scalar of the wrong
 * kind throws and no partly filled record is returned. SupportModel reads its own keys first, then
 * passes nested objects to the other two types. Absent or null keys are accepted and give
 * defaults.
 */
#include "support_models.h"

#include "support_reading.h"

namespace velmora::support {

namespace r = reading;

SimpleUserModel SimpleUserModel::fromJson(const nlohmann::ordered_json &json)
{
    SimpleUserModel user;
    user.id = r::number(json, "id");
    user.name = r::text(json, "name");
    user.thumbnail = r::optionalText(json, "thumbnail");
    return user;
}

SupportableModel SupportableModel::fromJson(const nlohmann::ordered_json &json)
{
    SupportableModel supportable;
    supportable.type = r::text(json, "type");
    supportable.id = r::number(json, "id");
    supportable.name = r::text(json, "name");
    // Neither value is kept, but a number here, say, still rejects the record; an absent or null
    // key passes.
    r::requireText(json, "thumbnail");
    r::requireText(json, "path");
    return supportable;
}

SupportModel SupportModel::fromJson(const nlohmann::ordered_json &json)
{
    SupportModel support;
    support.id = r::number(json, "id");
    r::requireText(json, "slug");
    support.name = r::text(json, "name");
    support.format = r::text(json, "format", QStringLiteral("ticket"));
    support.state = r::text(json, "state", QStringLiteral("new"));
    r::requireText(json, "type");
    support.message = r::optionalText(json, "message");
    support.unread = r::number(json, "unread");
    r::requireNumber(json, "last_id");
    r::requireText(json, "created_at");
    support.updatedAt = r::text(json, "updated_at");
    // Unlike the scalar keys, a nested value of another kind counts as absent and does not throw:
    // with "user": [] the user keeps id 0 and an empty name.
    if (const auto &value = r::objectOrNull(json, "supportable"); value.is_object())
        support.supportable = SupportableModel::fromJson(value);
    if (const auto &value = r::objectOrNull(json, "user"); value.is_object())
        support.user = SimpleUserModel::fromJson(value);
    if (const auto &value = r::objectOrNull(json, "contact"); value.is_object())
        support.contact = SimpleUserModel::fromJson(value);
    return support;
}

}  // namespace velmora::support
