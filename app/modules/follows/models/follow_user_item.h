#pragma once

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::follows {

// One row of a follower or following list.
struct FollowUserItem
{
    qint64 id = 0;
    QString name;                     // never empty: "کاربر <id>" stands in
    std::optional<QString> username;  // never blank
    std::optional<QString> avatar;    // never blank

    static FollowUserItem fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    // "@name" (kept as it is when it already starts with "@"), else "@user<id>".
    QString usernameOrFallback() const;

    // The row as the follow list sheet reads it: id, name, handle, avatar (an http(s)
    // address or "").
    QVariantMap toVariant() const;
};

}  // namespace velmora::follows
