#pragma once

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::follows {

// Another user's public profile with its counts, from the "data" object of the profile
// answer.
struct FollowProfileModel
{
    qint64 id = 0;
    QString name;
    std::optional<QString> username;
    std::optional<QString> avatarUrl;
    qint64 followers = 0;
    qint64 followings = 0;
    qint64 postsCount = 0;
    bool isMe = false;
    bool isFollowing = false;

    // Fails with a Type ApiException when "user" or "counts" is not an object.
    static FollowProfileModel fromJson(const nlohmann::ordered_json &data);

    FollowProfileModel copyWith(qint64 newFollowers, bool newIsFollowing) const;

    // The first present of "avatar", "avatarUrl", "imageUrl", "image" decides.
    static std::optional<QString> pickAvatar(const nlohmann::ordered_json &user);

    // The profile as the page reads it; "avatarUrl" only when http(s), else "".
    QVariantMap toVariant() const;
};

}  // namespace velmora::follows
