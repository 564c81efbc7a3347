#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::support {

// A party of a conversation: its owner, the other party, or a message's author.
struct SimpleUserModel
{
    qint64 id = 0;
    QString name;
    std::optional<QString> thumbnail;  // an image address

    // Throws a Type ApiException when a key has the wrong JSON kind.
    static SimpleUserModel fromJson(const nlohmann::ordered_json &json);
};

// What a conversation is about; for an ad, `type` is "ad" and `name` the ad's title.
struct SupportableModel
{
    QString type;
    qint64 id = 0;
    QString name;

    static SupportableModel fromJson(const nlohmann::ordered_json &json);
};

// One conversation: a ticket with the service's staff ("ticket") or a chat with an ad's
// owner ("message").
struct SupportModel
{
    qint64 id = 0;
    QString name;                     // the title
    QString format = QStringLiteral("ticket");
    QString state = QStringLiteral("new");  // "open", "close"/"closed", "new", ...
    std::optional<QString> message;   // the conversation's own message text
    qint64 unread = 0;
    QString updatedAt;                // server time "yyyy-MM-dd HH:mm[:ss]" in UTC+03:30
    std::optional<SupportableModel> supportable;
    SimpleUserModel user;             // the owner
    std::optional<SimpleUserModel> contact;  // the other party

    static SupportModel fromJson(const nlohmann::ordered_json &json);
};

}  // namespace velmora::support
