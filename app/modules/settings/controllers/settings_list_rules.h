#pragma once

#include "modules/settings/controllers/settings_controller.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::settings {

// The rules of the settings page and its list, kept out of the views so tests reach them:
// which entries the list shows with which texts and addresses, which addresses may open,
// the counters, the public page address and what the share-app entry sends.
namespace listrules {

// Which kind of address an entry opens; an address opens only with the scheme of its kind.
enum class LinkKind { Web, Mailto, Tel };

// Kind names as the list's entries carry them: "web", "mailto", "tel".
QString linkKindName(LinkKind kind);
std::optional<LinkKind> linkKindFromName(const QString &name);

// Both trimmed, none counting as ""; both empty gives none; one empty gives the other;
// otherwise first, a line break and second.
std::optional<QString> joinSubtitle(const std::optional<QString> &first,
                                    const std::optional<QString> &second);

// Trimmed and lower-cased, begins with "http://", "https://", "mailto:" or "tel:". Decides
// only the external-link mark, not whether the address opens.
bool isExternalActionUrl(const QString &address);

// Whether `address` (trimmed, read tolerantly: blanks and other characters a strict reading
// refuses are encoded) may be handed to the link opener for an entry of `kind`:
// web: http or https with a host; mailto: the mailto scheme with a recipient or query;
// tel: the tel scheme with a number. Anything else, an address without a scheme included,
// does not open.
bool isOpenableFor(const QString &address, LinkKind kind);

// The public page: the web host, "/page/" and the user name percent-encoded as one path
// segment ("" when none).
QString publicPageUrl(const QString &webHost, const QString &username);

// The three counters (likes, bookmarks, messages): the integers of "user_stats" while signed
// in (0 for a missing or non-integer value), all 0 while signed out.
struct Counters {
    qint64 likes = 0;
    qint64 bookmarks = 0;
    qint64 messages = 0;
};
Counters counters(const std::optional<nlohmann::ordered_json> &userStats, bool isLoggedIn);

// What the share-app entry sends; none when "share" is switched off.
struct ShareContent {
    QString text;
    QString subject;
};
std::optional<ShareContent> shareContent(const std::optional<nlohmann::ordered_json> &information,
                                         const QString &defaultUrl);

// The list from top to bottom. Each entry is a map:
//   kind         "login" (the sign-in button), "section" or "tile"
//   key          a name unique in the list ("editProfile", "about", "social1", ...)
//   title        text; description text or undefined
//   icon, color  the icon's name and the accent colour ("#RRGGBB")
//   isExternal   the external-link mark
//   action       "login", "editProfile", "publicPage", "myAds", "followedAds", "bookmarks",
//                "likes", "logout", "open", "share" or "update"
//   address      for "open": the address to open ("" opens nothing)
//   linkKind     for "open": "web", "mailto" or "tel"
//   gapBefore    extra space above the entry (the later sections)
QVariantList entries(const std::optional<nlohmann::ordered_json> &information, bool isLoggedIn,
                     bool hasUpdate, const QString &latestVersionName);

}  // namespace listrules

// QML face of the rules: `SettingsListRules` in Velmora.Settings.
class SettingsListRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsListRules(QObject *parent = nullptr);

    // With `accountOnly` (while the information is on its way) only the account entries,
    // which the session decides: the later sections wait for the service's answer.
    Q_INVOKABLE QVariantList entries(velmora::settings::SettingsController *controller,
                                     bool isLoggedIn, bool accountOnly = false) const;
    // {likes, bookmarks, messages} as integers.
    Q_INVOKABLE QVariantMap counters(velmora::settings::SettingsController *controller,
                                     bool isLoggedIn) const;
    // The decimal text of `value` in Persian digits.
    Q_INVOKABLE QString persianCount(qint64 value) const;
    Q_INVOKABLE QString publicPageUrl(const QString &username) const;
    // {text, subject}, or an empty map when sharing is switched off.
    Q_INVOKABLE QVariantMap shareContent(velmora::settings::SettingsController *controller) const;
    // The profile header's name: the trimmed name, or "کاربر ولمورا" when it is blank.
    Q_INVOKABLE QString displayName(const QString &name) const;
    // Pictures load only from absolute http and https addresses with a host.
    Q_INVOKABLE bool isLoadablePicture(const QString &address) const;
};

}  // namespace velmora::settings
