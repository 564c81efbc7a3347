/*
 * Reads a conversation message from JSON, filling in defaults for optional parts, and derives
 * changed copies and the staff check from the resulting plain value.
 */
#include "chat_models.h"

#include "support_reading.h"

namespace velmora::support {

namespace r = reading;

ChatMessageModel ChatMessageModel::copyWith(const Changes &changes) const
{
    // Starting from a full copy means a field without an entry in Changes is carried over too.
    ChatMessageModel copy = *this;
    copy.id = changes.id.value_or(id);
    copy.supportId = changes.supportId.value_or(supportId);
    copy.user = changes.user.value_or(user);
    copy.type = changes.type.value_or(type);
    // A set but empty value still replaces the old one: a change to "" clears the message.
    copy.message = changes.message.value_or(message);
    copy.seen = changes.seen.value_or(seen);
    copy.createdAt = changes.createdAt.value_or(createdAt);
    copy.isMe = changes.isMe.value_or(isMe);
    return copy;
}

bool ChatMessageModel::isStaff() const
{
    // The match is exact and case-sensitive, and does not look at isMe.
    return type == QLatin1String("admin") || type == QLatin1String("system");
}

ChatMessageModel ChatMessageModel::fromJson(const nlohmann::ordered_json &json)
{
    ChatMessageModel chat;
    chat.id = r::number(json, "id");
    chat.supportId = r::number(json, "support_id");
    // A null author leaves the default-constructed user in place, so the message still loads.
    if (const auto &value = r::objectOrNull(json, "user"); value.is_object())
        chat.user = SimpleUserModel::fromJson(value);
    // A message without a type counts as a user's, so isStaff() is false for it.
    chat.type = r::text(json, "type", QStringLiteral("user"));
    chat.message = r::text(json, "message");
    chat.seen = r::flag(json, "seen");
    chat.createdAt = r::text(json, "created_at");
    chat.isMe = r::flag(json, "is_me");
    return chat;
}

}  // namespace velmora::support
