#pragma once

#include "support_models.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::support {

// One message of a conversation.
struct ChatMessageModel
{
    qint64 id = 0;
    qint64 supportId = 0;
    SimpleUserModel user;                  // the author
    QString type = QStringLiteral("user");  // "user", "admin" or "system"
    QString message;                       // may hold HTML markup
    bool seen = false;
    QString createdAt;                     // server time, as SupportModel::updatedAt
    bool isMe = false;                     // written by the signed-in user

    // The fields a copy may change; unset ones keep the original's value.
    struct Changes
    {
        std::optional<qint64> id;
        std::optional<qint64> supportId;
        std::optional<SimpleUserModel> user;
        std::optional<QString> type;
        std::optional<QString> message;
        std::optional<bool> seen;
        std::optional<QString> createdAt;
        std::optional<bool> isMe;
    };
    ChatMessageModel copyWith(const Changes &changes) const;

    // Written by the service's staff: never shown as the user's own.
    bool isStaff() const;

    static ChatMessageModel fromJson(const nlohmann::ordered_json &json);
};

}  // namespace velmora::support
