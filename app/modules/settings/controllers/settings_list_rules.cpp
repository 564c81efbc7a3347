/*
 * Turns the optional settings JSON and the session state into plain maps for the settings list,
 * and decides which addresses may open. The functions in listrules keep no state; the
 * SettingsListRules methods at the end fetch their inputs from a SettingsController or AppConfig
 * and repack the results for QML. JSON is read through helpers that pass null pointers along, so a
 * missing or wrongly typed branch ends as a default text, a zero or a shown entry. List entries
 * carry their address and link kind unchecked; isOpenableFor is a separate test, not applied while
 * the list is built.
 */
#include "settings_list_rules.h"

#include "core/app_config.h"
#include "core/utils/digit_helpers.h"
#include "modules/settings/controllers/settings_controller.h"

#include <QUrl>

#include <algorithm>

namespace velmora::settings {

using nlohmann::ordered_json;

namespace listrules {

namespace {

// Null in gives null out, so lookups can be nested without checks in between, as with "contact"
// and then "socials". The result points into the caller's document and is valid only while that
// document lives unchanged.
const ordered_json *member(const ordered_json *object, const char *key)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// The pointer refers to the value inside the optional, so the optional must outlive every use of
// the result.
const ordered_json *member(const std::optional<ordered_json> &object, const char *key)
{
    return object ? member(&*object, key) : nullptr;
}

// An entry of the information is shown unless its "is_enabled" is present and is not the
// boolean true; absent or null count as switched on, and so does a missing entry.
bool isShown(const ordered_json *entry)
{
    const ordered_json *enabled = member(entry, "is_enabled");
    if (!enabled || enabled->is_null())
        return true;
    // A value of another type hides the entry: 1 and "true" both give false here. The type test
    // must come first, because get<bool>() throws on a value that is not a boolean.
    return enabled->is_boolean() && enabled->get<bool>();
}

// A text member, trimmed; none when absent or not a text.
std::optional<QString> text(const ordered_json *entry, const char *key)
{
    const ordered_json *value = member(entry, key);
    if (!value || !value->is_string())
        return std::nullopt;
    // A present but blank text comes back as "" and not as none, so value_or in the callers
    // replaces only absent or wrongly typed members. Callers that want a default for blank texts
    // as well must test isEmpty() themselves.
    return QString::fromStdString(value->get<std::string>()).trimmed();
}

// None becomes an invalid QVariant, which QML sees as undefined; a present empty text stays an
// empty string.
QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QVariantMap section(const QString &key, const QString &title, int gapBefore)
{
    return {{QStringLiteral("kind"), QStringLiteral("section")},
            {QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("gapBefore"), gapBefore}};
}

// The description is a QVariant so that it can be left undefined; a plain text converts to it
// implicitly.
QVariantMap tile(const QString &key, const QString &title, const QVariant &description,
                 const QString &icon, const QString &color, const QString &action,
                 bool isExternal = false)
{
    return {{QStringLiteral("kind"), QStringLiteral("tile")},
            {QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("color"), color},
            {QStringLiteral("action"), action},
            {QStringLiteral("isExternal"), isExternal},
            {QStringLiteral("gapBefore"), 0}};
}

// Extends a tile whose action is fixed to "open" with the two members that action needs. The
// address is not tested here, so an entry with an empty or unopenable address is still listed.
QVariantMap linkTile(const QString &key, const QString &title, const QVariant &description,
                     const QString &icon, const QString &color, const QString &address,
                     LinkKind kind, bool isExternal)
{
    QVariantMap entry = tile(key, title, description, icon, color, QStringLiteral("open"), isExternal);
    entry.insert(QStringLiteral("address"), address);
    entry.insert(QStringLiteral("linkKind"), linkKindName(kind));
    return entry;
}

// A page-like entry (content pages, website): title, description and "url".
QVariantMap pageTile(const QString &key, const ordered_json *entry, const QString &defaultTitle,
                     const QString &icon, const QString &color)
{
    // Read once and used both as the address and for the external mark. Without a "url" the tile
    // keeps its place, with an empty address and no mark.
    const QString url = text(entry, "url").value_or(QString());
    return linkTile(key, text(entry, "title").value_or(defaultTitle),
                    optionalText(text(entry, "description")), icon, color, url, LinkKind::Web,
                    isExternalActionUrl(url));
}

// The count as the answer gives it (ASCII digits); 0 when missing or not a whole number.
QString countText(const ordered_json *stats, const char *key)
{
    const ordered_json *value = member(stats, key);
    // True for signed and unsigned integers alike, and dump() writes the digits without a
    // conversion to qint64. So 12 gives "12", while 12.5 or the text "12" gives "0".
    if (value && value->is_number_integer())
        return QString::fromStdString(value->dump());
    return QStringLiteral("0");
}

qint64 countOf(const ordered_json *stats, const char *key)
{
    const ordered_json *value = member(stats, key);
    // The JSON parser stores non-negative integers as unsigned, so 5 takes this branch and -3 the
    // next one. Fractions and texts match neither and count as 0.
    if (value && value->is_number_unsigned())
        return qint64(value->get<quint64>());
    if (value && value->is_number_integer())
        return value->get<qint64>();
    return 0;
}

}  // namespace

QString linkKindName(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Mailto: return QStringLiteral("mailto");
    case LinkKind::Tel: return QStringLiteral("tel");
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumerators.
    case LinkKind::Web: break;
    }
    return QStringLiteral("web");
}

// The way back from linkKindName, matched exactly: "Web" or "" gives none. Both functions must
// know the same names, since a kind missing here is refused when its entry is launched.
std::optional<LinkKind> linkKindFromName(const QString &name)
{
    if (name == QLatin1String("web"))
        return LinkKind::Web;
    if (name == QLatin1String("mailto"))
        return LinkKind::Mailto;
    if (name == QLatin1String("tel"))
        return LinkKind::Tel;
    return std::nullopt;
}

std::optional<QString> joinSubtitle(const std::optional<QString> &first,
                                    const std::optional<QString> &second)
{
    // Trimming comes before the emptiness tests, so a part of blanks adds no empty line. "Weekdays
    // " and "021 55" give "Weekdays", a line break and "021 55"; " " and "021 55" give just "021
    // 55".
    const QString a = first.value_or(QString()).trimmed();
    const QString b = second.value_or(QString()).trimmed();
    if (a.isEmpty() && b.isEmpty())
        return std::nullopt;
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char('\n') + b;
}

bool isExternalActionUrl(const QString &address)
{
    const QString value = address.trimmed().toLower();
    if (value.isEmpty())
        return false;
    return value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"))
           || value.startsWith(QLatin1String("mailto:")) || value.startsWith(QLatin1String("tel:"));
}

bool isOpenableFor(const QString &address, LinkKind kind)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Read tolerantly, as the update dialog reads its links: a blank or another character a
    // strict reading refuses ("tel:+98 21 ...", a mailto subject of two words) is encoded,
    // and the scheme rule below still decides.
    const QUrl url(trimmed);
    // isRelative() means that there is no scheme, so "page/1" or a plain phone number stops here
    // whatever the kind.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    switch (kind) {
    case LinkKind::Web:
        return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
               && !url.host().isEmpty();
    case LinkKind::Mailto:
        // For mailto the recipient is the path. "mailto:?subject=Hi" has none but passes through
        // its query, while a bare "mailto:" has neither and is refused.
        return scheme == QLatin1String("mailto") && (!url.path().isEmpty() || url.hasQuery());
    case LinkKind::Tel:
        return scheme == QLatin1String("tel") && !url.path().isEmpty();
    }
    // Reached only with a value outside the three enumerators; such a kind opens nothing.
    return false;
}

QString publicPageUrl(const QString &webHost, const QString &username)
{
    // A copy, because all trailing slashes are cut before "/page/" is added, leaving a single
    // slash at the joint. "h//" with the name "ali reza" gives "h/page/ali%20reza".
    QString host = webHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // One path segment: "/", "?", "#", "%" and every non-ASCII letter are escaped.
    return host + QStringLiteral("/page/") + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

Counters counters(const std::optional<ordered_json> &userStats, bool isLoggedIn)
{
    Counters result;
    // Returns the zeros that Counters starts with. Past this point a document that is not an
    // object also gives zeros, because countOf reads through member.
    if (!isLoggedIn || !userStats)
        return result;
    const ordered_json *stats = &*userStats;
    result.likes = countOf(stats, "likes");
    result.bookmarks = countOf(stats, "bookmarks");
    result.messages = countOf(stats, "messages");
    return result;
}

// Works without any information too: a missing "share" counts as shown, and the link, text and
// subject then come from the defaults.
std::optional<ShareContent> shareContent(const std::optional<ordered_json> &information,
                                         const QString &defaultUrl)
{
    const ordered_json *share = member(information, "share");
    if (!isShown(share))
        return std::nullopt;
    QString link = text(share, "url").value_or(QString());
    // Covers a blank "url" as well as a missing one, which value_or alone would not.
    if (link.isEmpty())
        link = defaultUrl;
    QString body = text(share, "text").value_or(QString());
    if (body.isEmpty()) {
        // The default has the same "{url}" placeholder a service text may have, so one replacement
        // below serves both. The empty item in the list makes the blank line before the link.
        body = QStringList{QStringLiteral("ولمورا 📌"),
                           QStringLiteral("آگهی‌ها رو راحت پیدا کن و آگهی بذار."), QString(),
                           QStringLiteral("لینک دانلود/مشاهده:"), QStringLiteral("{url}")}
                   .join(QLatin1Char('\n'));
    }
    // Replaces every occurrence. A service text without the placeholder is sent as it is, with no
    // link appended.
    body.replace(QStringLiteral("{url}"), link);
    // The default subject stands in only for an absent title; a present blank one stays blank.
    return ShareContent{body, text(share, "title").value_or(QStringLiteral("ولمورا"))};
}

// Appends the rows in display order, so the order of the statements is the order on the page.
// SettingsListRules::entries cuts the list at "helpSection", so account rows must stay above that
// section and everything that depends on the service's answer below it, apart from the counts in
// the bookmarks and likes texts.
QVariantList entries(const std::optional<ordered_json> &information, bool isLoggedIn,
                     bool hasUpdate, const QString &latestVersionName)
{
    const QString blue = QStringLiteral("#2196F3");
    const QString blueGrey = QStringLiteral("#607D8B");
    const QString indigo = QStringLiteral("#3F51B5");
    const QString redAccent = QStringLiteral("#FF5252");
    const QString teal = QStringLiteral("#009688");
    const QString login = QStringLiteral("login");
    // While signed out the account tiles stay visible but lead to the sign-in:
    // memberAction("myAds") gives "login". The lambda captures locals by reference and must not
    // outlive this call.
    auto memberAction = [&](const char *action) {
        return isLoggedIn ? QString::fromLatin1(action) : login;
    };

    QVariantList list;
    if (!isLoggedIn) {
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("login")},
                                {QStringLiteral("key"), QStringLiteral("loginButton")},
                                {QStringLiteral("title"), QStringLiteral("ورود / ثبت‌نام")},
                                {QStringLiteral("icon"), QStringLiteral("login")},
                                {QStringLiteral("color"), blue},
                                {QStringLiteral("action"), login},
                                {QStringLiteral("gapBefore"), 0}});
    }

    list.append(section(QStringLiteral("accountSection"), QStringLiteral("حساب کاربری"), 0));
    list.append(tile(QStringLiteral("editProfile"), QStringLiteral("ویرایش حساب کاربری"),
                     QStringLiteral("اطلاعات پروفایل، شماره تماس و تنظیمات حساب"),
                     QStringLiteral("manage_accounts"), blue, memberAction("editProfile")));
    // Has an action of its own instead of "open" and carries no address, so whoever handles the
    // action must obtain the page address, which publicPageUrl builds from the user name.
    if (isLoggedIn) {
        list.append(tile(QStringLiteral("publicPage"), QStringLiteral("صفحه عمومی من در اینترنت"),
                         QStringLiteral("مشاهده و اشتراک‌گذاری صفحه اختصاصی شما"),
                         QStringLiteral("public"), blue, QStringLiteral("publicPage"), true));
    }
    list.append(tile(QStringLiteral("myAds"), QStringLiteral("آگهی‌های من"),
                     QStringLiteral("مدیریت آگهی، ویرایش، حذف و ارتقاء آگهی‌ها"),
                     QStringLiteral("campaign"), indigo, memberAction("myAds")));
    list.append(tile(QStringLiteral("followedAds"), QStringLiteral("آگهی‌های دنبال‌شده‌ها"),
                     QStringLiteral("نمایش آگهی‌های افرادی که دنبال می‌کنی"),
                     QStringLiteral("groups"), blueGrey, memberAction("followedAds")));

    const ordered_json *stats = member(information, "user_stats");
    // Decides between a count and the general description. An empty "user_stats" object still
    // counts as present and shows "0", while a null or missing one gives the general text.
    const bool withStats = isLoggedIn && stats && !stats->is_null();
    list.append(tile(QStringLiteral("bookmarks"), QStringLiteral("آگهی‌های ذخیره‌شده"),
                     withStats ? countText(stats, "bookmarks") + QStringLiteral(" آگهی ذخیره شده")
                               : QStringLiteral("نمایش آگهی‌هایی که بوکمارک کرده‌ای"),
                     QStringLiteral("bookmark_border"), QStringLiteral("#FFC107"),
                     memberAction("bookmarks")));
    list.append(tile(QStringLiteral("likes"), QStringLiteral("آگهی‌های لایک شده"),
                     withStats ? countText(stats, "likes") + QStringLiteral(" آگهی لایک شده")
                               : QStringLiteral("نمایش آگهی‌هایی لایک شده شما توسط دیگران"),
                     QStringLiteral("heart_broken"), redAccent, memberAction("likes")));
    if (isLoggedIn) {
        list.append(tile(QStringLiteral("logout"), QStringLiteral("خروج از حساب"),
                         QStringLiteral("حذف توکن ورود از دستگاه"), QStringLiteral("logout"),
                         redAccent, QStringLiteral("logout")));
    }

    list.append(section(QStringLiteral("helpSection"), QStringLiteral("راهنما و اطلاعات"), 18));
    const ordered_json *content = member(information, "content");
    struct Page {
        const char *key;
        const char *defaultTitle;
        const char *icon;
        QString color;
    };
    // Each key is both the member name under "content" and the key of the list entry. Titles hold
    // Persian text and need fromUtf8 below; keys and icon names are ASCII, so fromLatin1 is
    // enough.
    const Page pages[] = {
        {"about", "درباره ولمورا", "info", blueGrey},
        {"rules", "قوانین ولمورا", "gavel", QStringLiteral("#795548")},
        {"help", "راهنما", "help", teal},
        {"faq", "سوالات متداول", "quiz", indigo},
    };
    for (const Page &page : pages) {
        const ordered_json *entry = member(content, page.key);
        // A missing page counts as shown, so without any information the four pages appear with
        // their default titles and empty addresses.
        if (isShown(entry)) {
            list.append(pageTile(QString::fromLatin1(page.key), entry,
                                 QString::fromUtf8(page.defaultTitle),
                                 QString::fromLatin1(page.icon), page.color));
        }
    }

    list.append(section(QStringLiteral("contactSection"), QStringLiteral("ارتباط با ما"), 18));
    const ordered_json *contact = member(information, "contact");
    const ordered_json *socials = member(contact, "socials");
    // Switches the whole group; each item has its own switch as well. Unlike the pages there are
    // no default items, so a missing "items" array adds no rows.
    if (isShown(socials)) {
        const ordered_json *items = member(socials, "items");
        if (items && items->is_array()) {
            int index = 0;
            for (const ordered_json &item : *items) {
                // The object test is needed besides isShown, which finds no "is_enabled" in a text
                // or a number and would count it as shown.
                if (!item.is_object() || !isShown(&item))
                    continue;
                // Lower-cased because it only selects the icon and colour, so "Telegram" matches
                // too. An unknown or missing key keeps the general icon.
                const QString key = text(&item, "key").value_or(QString()).toLower();
                QString icon = QStringLiteral("public");
                QString color = blueGrey;
                if (key == QLatin1String("instagram")) {
                    icon = QStringLiteral("photo_camera");
                    color = QStringLiteral("#9C27B0");
                } else if (key == QLatin1String("telegram")) {
                    icon = QStringLiteral("send");
                    color = QStringLiteral("#448AFF");
                }
                const QString url = text(&item, "url").value_or(QString());
                // The index advances only for rows that are added: with the second of three items
                // hidden, the keys are "social0" and "social1". Keys are therefore unique in one
                // list but not tied to a particular network.
                list.append(linkTile(QStringLiteral("social%1").arg(index++),
                                     text(&item, "title").value_or(QStringLiteral("شبکه اجتماعی")),
                                     optionalText(text(&item, "description")), icon, color, url,
                                     LinkKind::Web, isExternalActionUrl(url)));
            }
        }
    }

    const ordered_json *website = member(contact, "website");
    if (isShown(website)) {
        list.append(pageTile(QStringLiteral("website"), website, QStringLiteral("وب‌سایت"),
                             QStringLiteral("language"), teal));
    }

    const ordered_json *email = member(contact, "email");
    if (isShown(email)) {
        const std::optional<QString> mailto = text(email, "mailto");
        const std::optional<QString> address = text(email, "address");
        // A present "mailto" wins over "address"; with neither, the target stays empty and the
        // tile opens nothing.
        QString target;
        if (mailto)
            target = *mailto;  // even an empty one: the entry said where to write
        else if (address)
            target = QStringLiteral("mailto:") + *address;
        // The mark does not follow the target alone: a present "address" sets it by itself, since
        // the prefix added here always matches.
        const bool external = (mailto && isExternalActionUrl(*mailto))
                              || (address && isExternalActionUrl(QStringLiteral("mailto:") + *address));
        list.append(linkTile(QStringLiteral("email"), text(email, "title").value_or(QStringLiteral("ارسال ایمیل")),
                             optionalText(joinSubtitle(text(email, "description"), address)),
                             QStringLiteral("email"), QStringLiteral("#FF5722"), target,
                             LinkKind::Mailto, external));
    }

    const ordered_json *phone = member(contact, "phone");
    if (isShown(phone)) {
        // No scheme is added, unlike for the email: "tel" must bring its own "tel:" to open, and
        // "display" is only the text shown under the title.
        const QString tel = text(phone, "tel").value_or(QString());
        list.append(linkTile(QStringLiteral("phone"), text(phone, "title").value_or(QStringLiteral("تماس")),
                             optionalText(joinSubtitle(text(phone, "description"), text(phone, "display"))),
                             QStringLiteral("phone"), QStringLiteral("#4CAF50"), tel, LinkKind::Tel,
                             isExternalActionUrl(tel)));
    }

    list.append(section(QStringLiteral("otherSection"), QStringLiteral("سایر"), 18));
    const ordered_json *share = member(information, "share");
    // The same test as in shareContent, so for the same information the tile is listed exactly
    // when there is something to send.
    if (isShown(share)) {
        list.append(tile(QStringLiteral("share"), text(share, "title").value_or(QStringLiteral("اشتراک‌گذاری اپ")),
                         text(share, "description").value_or(QStringLiteral("ارسال لینک ولمورا برای دوستان")),
                         QStringLiteral("share"), QStringLiteral("#FF9800"), QStringLiteral("share")));
    }
    // Comes from the caller and not from the JSON, so this row can appear even when there is no
    // information.
    if (hasUpdate) {
        list.append(tile(QStringLiteral("update"), QStringLiteral("دریافت نسخه جدید"),
                         QStringLiteral("نسخه ") + latestVersionName + QStringLiteral(" آماده دریافت است"),
                         QStringLiteral("system_update"), QStringLiteral("#4CAF50"),
                         QStringLiteral("update")));
    }
    return list;
}

}  // namespace listrules

SettingsListRules::SettingsListRules(QObject *parent) : QObject(parent) {}

QVariantList SettingsListRules::entries(SettingsController *controller, bool isLoggedIn,
                                       bool accountOnly) const
{
    // Without a controller the list is built as if no answer had arrived: default titles, no
    // social rows and no update row.
    QVariantList list = controller ? listrules::entries(controller->information(), isLoggedIn,
                                                        controller->hasUpdate(),
                                                        controller->latestVersionName())
                                   : listrules::entries(std::nullopt, isLoggedIn, false, QString());
    if (accountOnly) {
        // Searched by key because the number of rows before it varies: 7 while signed out, with
        // the sign-in button, and 8 while signed in, with the public page and sign-out rows.
        const auto help = std::find_if(list.cbegin(), list.cend(), [](const QVariant &entry) {
            return entry.toMap().value(QStringLiteral("key")) == QLatin1String("helpSection");
        });
        list.erase(help, list.cend());
    }
    return list;
}

QVariantMap SettingsListRules::counters(SettingsController *controller, bool isLoggedIn) const
{
    // A null controller is treated like missing statistics and gives three zeros.
    const listrules::Counters values =
        listrules::counters(controller ? controller->userStats() : std::nullopt, isLoggedIn);
    return {{QStringLiteral("likes"), values.likes},
            {QStringLiteral("bookmarks"), values.bookmarks},
            {QStringLiteral("messages"), values.messages}};
}

QString SettingsListRules::persianCount(qint64 value) const
{
    // QString::number writes plain digits without group separators, so 1234 reaches the conversion
    // as "1234".
    return toPersianDigits(QString::number(value));
}

QString SettingsListRules::publicPageUrl(const QString &username) const
{
    return listrules::publicPageUrl(AppConfig::webHost(), username);
}

QVariantMap SettingsListRules::shareContent(SettingsController *controller) const
{
    const auto content = listrules::shareContent(controller ? controller->information() : std::nullopt,
                                                 AppConfig::appDownloadUrl());
    // Switched off becomes an empty map, which QML can tell from a real answer by its missing
    // "text".
    if (!content)
        return {};
    return {{QStringLiteral("text"), content->text}, {QStringLiteral("subject"), content->subject}};
}

QString SettingsListRules::displayName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("کاربر ولمورا") : trimmed;
}

bool SettingsListRules::isLoadablePicture(const QString &address) const
{
    // The rule for web links, so "file:" and "qrc:" addresses and relative paths are refused as
    // pictures.
    return listrules::isOpenableFor(address, listrules::LinkKind::Web);
}

}  // namespace velmora::settings
