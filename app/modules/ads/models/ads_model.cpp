/*
 * Reads the ads of a list, with their badges, from JSON and writes them back under the same keys.
 * `AdModel::fromJson` is tolerant of single values, but insists that "badges" and "price" are
 * lists; it passes each badge object to `AdBadge::fromJson`, which turns colour texts into ARGB
 * numbers through `parseColor` and `parseHex`. Entries without text are dropped on the way in, so
 * the stored lists need no such check later. `badgeList` wraps the badges for the property system.
 */
#include "ads_model.h"

#include "ads_reading.h"

namespace velmora::ads {

using nlohmann::ordered_json;
namespace r = reading;

namespace {

// Gives 0 to 15 for either letter case, and -1 for anything else, so a failure cannot be mistaken
// for a digit.
int hexDigit(QChar ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch.unicode() - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch.unicode() - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch.unicode() - u'A' + 10;
    return -1;
}

// A hexadecimal whole number with an optional sign; nullopt when anything else is there or
// it would not fit 64 bits.
std::optional<qint64> parseHex(const QString &text)
{
    qsizetype start = 0;
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        start = 1;
    }
    // Refuses an empty text and a lone sign. Sixteen digits of four bits fill the 64 bits exactly,
    // so the shift in the loop never pushes a digit out.
    if (text.size() <= start || text.size() - start > 16)
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    // Keeps the magnitude within the signed range, so neither the conversion nor the negation
    // below can overflow.
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return negative ? -qint64(value) : qint64(value);
}

// The mask drops the alpha and the padding keeps leading zeros: 0xFF00000A gives "#00000a".
QString hexRgb(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toLower();
}

}  // namespace

quint32 AdBadge::parseColor(const ordered_json &value, quint32 fallback)
{
    if (!value.is_string())
        return fallback;
    QString text = QString::fromStdString(value.get<std::string>());
    if (text.isEmpty())
        return fallback;
    // The length counts any "#": "#rrggbb" and "rrggbb" are opaque; "#rgb" is not expanded.
    if (text.size() == 6 || text.size() == 7)
        text.prepend(QStringLiteral("ff"));
    // The "#" is searched for after the prefix went in, so it may stand in the middle: "#9e9e9e"
    // became "ff#9e9e9e" and now turns into "ff9e9e9e". An eight-digit "#80ff0000" has nine
    // characters, got no prefix and keeps its own alpha.
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0)
        text.remove(hash, 1);
    const std::optional<qint64> parsed = parseHex(text);
    if (!parsed)
        return fallback;
    // Only the low 32 bits are kept, so of a longer number the last eight digits count:
    // "12ff000000" gives 0xFF000000.
    return quint32(quint64(*parsed) & 0xFFFFFFFFu);
}

AdBadge AdBadge::fromJson(const ordered_json &json)
{
    AdBadge badge;
    badge.key = r::text(r::field(json, "key"));
    badge.label = r::text(r::field(json, "label"));
    badge.backgroundColor = parseColor(r::field(json, "background_color"), kDefaultBackground);
    badge.textColor = parseColor(r::field(json, "text_color"), kDefaultText);
    return badge;
}

// A badge with a translucent colour does not survive a round trip: 0x80FF0000 is written as
// "#ff0000" and reads back as 0xFFFF0000.
ordered_json AdBadge::toJson() const
{
    ordered_json json = ordered_json::object();
    json["key"] = key.toStdString();
    json["label"] = label.toStdString();
    json["background_color"] = hexRgb(backgroundColor).toStdString();
    json["text_color"] = hexRgb(textColor).toStdString();
    return json;
}

AdModel AdModel::fromJson(const ordered_json &json)
{
    // "badges" is tested first, so an item wrong in both "badges" and "price" fails on
    // "badges".
    const ordered_json *badgeItems = r::listOrNull(json, "badges");

    AdModel ad;
    ad.id = r::tolerantInt(r::field(json, "id"), 0);
    ad.name = r::text(r::field(json, "name"));
    // An empty address is treated like a missing one, which keeps the rule that `imageUrl` holds
    // no "".
    const QString image = r::text(r::field(json, "imageUrl"));
    if (!image.isEmpty())
        ad.imageUrl = image;
    if (const ordered_json *prices = r::listOrNull(json, "price")) {
        for (const ordered_json &item : *prices) {
            const QString price = r::text(item);  // a null item reads "" and is dropped
            if (!price.isEmpty())
                ad.price.append(price);
        }
    }
    const ordered_json &pinned = r::field(json, "is_pinned");
    // Accepts true, 1 and 1.0, but not the text "1". The number test must come first, since
    // `get<double>` throws on a text or null.
    ad.isPinned = (pinned.is_number() && pinned.get<double>() == 1.0) || r::flag(pinned);
    ad.shopName = r::text(r::field(json, "shop_name"));
    ad.ownerId = r::tolerantInt(r::field(json, "owner_id"), 0);
    ad.ownerName = r::text(r::field(json, "owner_name"));
    ad.locations = r::text(r::field(json, "locations"));
    ad.publishedAtHuman = r::text(r::field(json, "published_at_human"));
    // The fallback matches the member's initial value, so an unreadable status equals that of a
    // default-made ad; a received 0 stays 0.
    ad.status = r::tolerantInt(r::field(json, "status"), 2);
    ad.verified = r::tolerantInt(r::field(json, "verified"), 2);
    if (badgeItems) {
        for (const ordered_json &item : *badgeItems) {
            // Badges alone skip what is not an object; every other list fails whole.
            if (!item.is_object())
                continue;
            AdBadge badge = AdBadge::fromJson(item);
            if (!badge.label.isEmpty())
                ad.badges.append(std::move(badge));
        }
    }
    // Only null or missing gives none. An empty text is kept, and `hasMortgage` is then true; the
    // same holds for `discount`.
    ad.mortgage = r::optionalText(r::field(json, "mortgage"));
    ad.discount = r::optionalText(r::field(json, "discount"));
    return ad;
}

ordered_json AdModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["imageUrl"] = r::toJson(imageUrl);
    json["price"] = r::toJson(price);
    json["is_pinned"] = isPinned;
    json["shop_name"] = shopName.toStdString();
    json["owner_id"] = ownerId;
    json["owner_name"] = ownerName.toStdString();
    json["locations"] = locations.toStdString();
    json["published_at_human"] = publishedAtHuman.toStdString();
    json["status"] = status;
    json["verified"] = verified;
    ordered_json badgeList = ordered_json::array();
    for (const AdBadge &badge : badges)
        badgeList.push_back(badge.toJson());
    json["badges"] = std::move(badgeList);
    json["mortgage"] = r::toJson(mortgage);
    json["discount"] = r::toJson(discount);
    return json;
}

// Builds a new list of copies at each call, so changing the result does not touch `badges`.
QVariantList AdModel::badgeList() const
{
    QVariantList list;
    for (const AdBadge &badge : badges)
        list.append(QVariant::fromValue(badge));
    return list;
}

}  // namespace velmora::ads
