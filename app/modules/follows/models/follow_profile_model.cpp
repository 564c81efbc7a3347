/*
 * Reads a user's profile from two sibling objects, "user" for the identity and "counts" for the
 * numbers, plus two flags beside them. An absent object reads as empty, so the record then keeps
 * plain defaults. The avatar is stored as sent apart from trimming, and whether it may be loaded
 * is decided only in toVariant.
 */
#include "follow_profile_model.h"

#include "ad_card_model.h"
#include "follows_reading.h"

namespace velmora::follows {

namespace r = reading;

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

std::optional<QString> FollowProfileModel::pickAvatar(const nlohmann::ordered_json &user)
{
    for (const char *key : {"avatar", "avatarUrl", "imageUrl", "image"}) {
        const auto &value = r::field(user, key);
        if (value.is_null())
            continue;
        if (value.is_object())
            return nonEmpty(r::firstText(value, {"url", "imageUrl", "avatar", "path"}).value_or(QString()).trimmed());
        return nonEmpty(r::textForm(value).trimmed());
    }
    return std::nullopt;
}

FollowProfileModel FollowProfileModel::fromJson(const nlohmann::ordered_json &data)
{
    const auto &user = r::objectOrEmpty(data, "user");
    const auto &counts = r::objectOrEmpty(data, "counts");
    FollowProfileModel profile;
    profile.id = r::number(user, "id", 0);
    profile.name = r::textForm(r::field(user, "name"));
    profile.username = nonEmpty(r::firstText(user, {"username", "slug", "user_name"}).value_or(QString()).trimmed());
    profile.avatarUrl = pickAvatar(user);
    profile.followers = r::number(counts, "followers", 0);
    profile.followings = r::number(counts, "followings", 0);
    // The first count that is not null wins: {"posts": null, "ads": "7"} gives 7. Without the
    // break a later key would overwrite it.
    for (const char *key : {"posts", "items", "ads"}) {
        if (r::present(counts, key)) {
            profile.postsCount = r::number(counts, key, 0);
            break;
        }
    }
    // Only a JSON true counts. Unlike the numbers, the flags are not read from other kinds: 1,
    // "true" and an absent key all give false.
    profile.isMe = r::field(data, "is_me") == true;
    profile.isFollowing = r::field(data, "is_following") == true;
    return profile;
}

// The caller passes the finished follower count; nothing here adjusts it to the new follow state.
FollowProfileModel FollowProfileModel::copyWith(qint64 newFollowers, bool newIsFollowing) const
{
    FollowProfileModel copy = *this;
    copy.followers = newFollowers;
    copy.isFollowing = newIsFollowing;
    return copy;
}

QVariantMap FollowProfileModel::toVariant() const
{
    const QString avatar = avatarUrl.value_or(QString()).trimmed();
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("username"), username.value_or(QString())},
            {QStringLiteral("avatarUrl"), isLoadableImageUrl(avatar) ? avatar : QString()},
            {QStringLiteral("followers"), followers},
            {QStringLiteral("followings"), followings},
            {QStringLiteral("postsCount"), postsCount},
            {QStringLiteral("isMe"), isMe},
            {QStringLiteral("isFollowing"), isFollowing}};
}

}  // namespace velmora::follows
