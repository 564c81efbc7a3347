/*
 * Reads one user row, writes it back as JSON and prepares it for the list. fromJson settles the
 * fallback name and drops blank handles and avatars, so the later methods need not search the
 * alternative keys again. toJson writes under the first key that fromJson tries for each field, so
 * a written row can be read back by it.
 */
#include "follow_user_item.h"

#include "ad_card_model.h"
#include "follows_reading.h"

namespace velmora::follows {

namespace r = reading;

namespace {

// Does not trim by itself: callers pass trimmed text, otherwise a text of spaces would count as a
// value.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The first present of "avatar", "avatar_url", "image": a text, or an object's "url" or
// "avatar"; any other kind gives none.
std::optional<QString> userAvatar(const nlohmann::ordered_json &json)
{
    for (const char *key : {"avatar", "avatar_url", "image"}) {
        const auto &value = r::field(json, key);
        if (value.is_null())
            continue;
        if (value.is_string())
            return nonEmpty(r::textForm(value).trimmed());
        if (value.is_object())
            return nonEmpty(r::firstText(value, {"url", "avatar"}).value_or(QString()).trimmed());
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

FollowUserItem FollowUserItem::fromJson(const nlohmann::ordered_json &json)
{
    FollowUserItem user;
    user.id = r::number(json, "id", 0);
    user.name = r::textForm(r::field(json, "name")).trimmed();
    if (user.name.isEmpty())
        user.name = QStringLiteral("کاربر ") + QString::number(user.id);
    user.username = nonEmpty(r::firstText(json, {"username", "slug", "user_name"}).value_or(QString()).trimmed());
    user.avatar = userAvatar(json);
    return user;
}

nlohmann::ordered_json FollowUserItem::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    // Absent optionals leave their key out instead of writing null; fromJson reads both forms as
    // none.
    if (username)
        json["username"] = username->toStdString();
    if (avatar)
        json["avatar"] = avatar->toStdString();
    return json;
}

QString FollowUserItem::usernameOrFallback() const
{
    // For id 42, "ali" gives "@ali", "@ali" stays as it is, and no username gives "@user42".
    const QString handle = username.value_or(QString()).trimmed();
    if (handle.isEmpty())
        return QStringLiteral("@user") + QString::number(id);
    return handle.startsWith(u'@') ? handle : u'@' + handle;
}

QVariantMap FollowUserItem::toVariant() const
{
    const QString picture = avatar.value_or(QString()).trimmed();
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("handle"), usernameOrFallback()},
            {QStringLiteral("avatar"), isLoadableImageUrl(picture) ? picture : QString()}};
}

}  // namespace velmora::follows
