/*
 * Turns an icon name into a code point and the font family to draw it in. Two sets start as name
 * arrays, which become ordered lists and then hash indexes; the third is parsed from a resource
 * file. Each of these is built once, on first use, kept in a function-local static and only read
 * afterwards. The family has to travel with the point because the sets reuse the same points:
 * 0xE800 is "icon-g-car" in "icong" but "icon-globe-alt" in "iconix". A name that a set lacks
 * gives an empty optional.
 */
#include "core/widgets/icon_tables.h"

#include <QFile>
#include <QHash>

namespace velmora::widgets {

namespace {

struct FixedGlyph {
    const char *name;
    char32_t codePoint;
};

// Each table is a fixed order of names; a name sits at 0xE800 + its position, except the
// "iconix" entries after the first 133, which carry their own code points.
const char *const kIcongNames[] = {
    "icon-g-car", "icon-g-chair", "icon-g-diamond", "icon-g-handshake",
    "icon-g-handyman", "icon-g-imagesearch-roller", "icon-g-lunch-dining", "icon-g-package",
    "icon-g-palette", "icon-g-phone", "icon-g-real-estate", "icon-g-watch",
    "icon-g-badge", "icon-g-beauty", "icon-g-garage_home", "icon-g-grocery",
    "icon-g-home_and_garden", "icon-g-other_houses", "icon-g-psychiatry", "icon-g-source_environment",
    "icon-g-storefront", "icon-g-universal_local", "icon-g-villa", "icon-g-warehouse",
    "icon-g-apartment", "icon-g-arrow_selector_tool", "icon-g-crop_landscape", "icon-g-explosion",
    "icon-g-factory", "icon-g-living", "icon-g-location_away", "icon-g-night_shelter",
    "icon-g-receipt_long", "icon-g-roofing", "icon-g-store", "icon-g-account_balance",
    "icon-g-foundation", "icon-g-house_siding", "icon-g-bike", "icon-g-sailing",
    "icon-g-car-1", "icon-g-transport", "icon-g-flight", "icon-g-truck",
    "icon-g-swap_driving", "icon-g-car_tag", "icon-g-motor", "icon-g-service_toolbox",
    "icon-g-minor_crash", "icon-g-car_repair", "icon-g-shuttle", "icon-g-no_crash",
    "icon-car-crash", "icon-g-car-rental", "icon-g-taxi", "icon-g-towing",
    "icon-g-agriculture", "icon-g-forklift", "icon-g-subway", "icon-g-hookup",
    "icon-g-bus", "icon-g-loader", "icon-g-select_all", "icon-g-snowmobile",
    "icon-g-ship", "icon-g-binoculars", "icon-g-hangout_video", "icon-g-tv",
    "icon-g-music_video", "icon-g-router", "icon-g-print", "icon-g-watch_screentime",
    "icon-g-watch-1", "icon-g-laptop_mac", "icon-g-sim_card", "icon-g-tablet_mac",
    "icon-g-more", "icon-g-solar_power", "icon-g-nest_cam", "icon-g-party_mode",
    "icon-g-call", "icon-g-stadia_controller", "icon-g-mic", "icon-g-computer",
    "icon-g-videocam", "icon-g-dark_mode", "icon-g-shopping_basket", "icon-g-glass",
    "icon-g-wine_bar", "icon-g-check_box", "icon-g-view_compact", "icon-g-king_bed",
    "icon-g-stockpot", "icon-g-countertops", "icon-g-cut", "icon-g-dry_cleaning",
    "icon-g-work", "icon-g-eyeglasses", "icon-g-endocrinology", "icon-g-crop",
    "icon-g-shoes", "icon-g-girl", "icon-g-woman", "icon-g-man",
    "icon-g-food_bank", "icon-g-vaping_rooms", "icon-g-pill", "icon-g-face",
    "icon-g-soap", "icon-g-sanitizer", "icon-g-dentistry", "icon-g-face_2",
    "icon-g-cleaning", "icon-g-groups", "icon-g-category", "icon-g-landscape",
    "icon-g-potted_plant", "icon-g-pets", "icon-g-sports_soccer", "icon-g-toys",
    "icon-g-square_foot", "icon-g-book", "icon-g-piano", "icon-g-flight_takeoff",
    "icon-g-ad", "icon-g-encrypted", "icon-g-gesture", "icon-g-checkroom",
    "icon-g-home_repair", "icon-g-medical_services", "icon-g-work_alert", "icon-g-mystery",
    "icon-g-key", "icon-g-cleaning_services", "icon-g-local_florist", "icon-g-payments",
    "icon-g-school", "icon-g-bolt", "icon-g-location",
};
// The 133 names fill 0xE800 to 0xE884, the last being "icon-comment-text" at position 132. Adding
// or removing a name before the end shifts each later one onto a neighbour's glyph: with one more
// name ahead of "icon-cup", that icon would move from 0xE801 to 0xE802. Names added at the end
// would run into the first fixed point, 0xE8A6, at position 166.
const char *const kIconixByPosition[] = {
    "icon-globe-alt", "icon-cup", "icon-aparat", "icon-youtube",
    "icon-home-1", "icon-tick", "icon-heart", "icon-settings",
    "icon-magnifier", "icon-bell", "icon-wrench", "icon-film",
    "icon-rss", "icon-eye-off", "icon-telegram-plane", "icon-heart-full",
    "icon-play", "icon-facebook-f", "icon-md-arrow-round-back", "icon-circle-out",
    "icon-doc-1", "icon-md-arrow-round-forward", "icon-instagram", "icon-clock-alt",
    "icon-note", "icon-cog", "icon-exclamation", "icon-bubble",
    "icon-camera", "icon-gavel", "icon-dollar", "icon-house-user",
    "icon-id-card-alt", "icon-search", "icon-info-circle", "icon-attention-alt",
    "icon-pencil-alt", "icon-search-1", "icon-share", "icon-shopping-cart",
    "icon-stamp", "icon-user", "icon-user-cog", "icon-tick-c",
    "icon-emo-happy", "icon-emo-unhappy", "icon-life-ring", "icon-spin6",
    "icon-home-simple", "icon-lock", "icon-book", "icon-bag-plus",
    "icon-envelope", "icon-circle", "icon-angle-down", "icon-angle-up",
    "icon-angle-right", "icon-angle-left", "icon-help-circled-alt", "icon-left-open-big",
    "icon-times", "icon-linkedin-in", "icon-twitter", "icon-desktop",
    "icon-right-open-big", "icon-sun", "icon-moon", "icon-whatsapp",
    "icon-sms", "icon-key", "icon-comment", "icon-headphones",
    "icon-times-circle", "icon-exclamation-circle", "icon-error-alt", "icon-chevron-up",
    "icon-chevron-left", "icon-chevron-right", "icon-globe-1", "icon-clock",
    "icon-chevron-down", "icon-md-arrow-round-down", "icon-md-arrow-round-up", "icon-circle-notch",
    "icon-sync-alt", "icon-hotjar", "icon-eye", "icon-chat",
    "icon-sign-out-alt", "icon-bookmark", "icon-location", "icon-folder-open",
    "icon-folder", "icon-flow-tree", "icon-shop", "icon-print",
    "icon-doc-empty", "icon-link", "icon-box", "icon-trash-empty",
    "icon-trash-soft", "icon-list", "icon-attention", "icon-doc-text-inv",
    "icon-money-2", "icon-x", "icon-24-support", "icon-marlox-1",
    "icon-marlox-2", "icon-hospital", "icon-users", "icon-customer-service",
    "icon-ok", "icon-plus", "icon-blog", "icon-minus",
    "icon-code", "icon-check-circle", "icon-key-inv", "icon-camera-alt",
    "icon-truck-1", "icon-unlock-out", "icon-megaphone-fill", "icon-marloxs",
    "icon-bomb", "icon-newspaper", "icon-tick-s", "icon-pen",
    "icon-phone-2", "icon-pin", "icon-home", "icon-download",
    "icon-comment-text",
};
// These points have gaps ("icon-qr-code" is 0xE8A6, "icon-scan" 0xE8A8), so they can't be counted
// out. The order here decides only the order in table(); an entry can be added or moved without
// changing the glyph of another.
const FixedGlyph kIconixFixed[] = {
    {"icon-qr-code", 0xE8A6},
    {"icon-scan", 0xE8A8},
    {"icon-bag", 0xE8A9},
    {"icon-heart-1", 0xE8AA},
    {"icon-bag-dash", 0xE8AB},
    {"icon-marlox", 0xE8AC},
    {"icon-heart-fill", 0xE8AD},
    {"icon-house", 0xE8AF},
    {"icon-shop-1", 0xE8B0},
    {"icon-bag-fill", 0xE8B1},
    {"icon-paperclip", 0xE8B2},
    {"icon-lock-out", 0xE8B3},
    {"icon-truck", 0xE8B4},
    {"icon-geo-alt", 0xE8C3},
    {"icon-geo-alt-fill", 0xE8C4},
    {"icon-bookmark-1", 0xE8C6},
    {"icon-bookmark-fill", 0xE8C7},
    {"icon-chat-square", 0xE8C9},
    {"icon-sliders2", 0xE8CA},
    {"icon-x-circle-fill", 0xE8CB},
    {"icon-at", 0xE8CC},
    {"icon-envelope-fill", 0xE8CD},
    {"icon-envelope-at-fill", 0xE8CE},
    {"icon-c-square-fill", 0xE8CF},
    {"icon-receipt", 0xE8D0},
    {"icon-wallet-fill", 0xE8D1},
    {"icon-credit-card-fill", 0xE8D2},
    {"icon-upload", 0xE8D3},
    {"icon-thumbtack", 0xE910},
    {"icon-reply", 0xE913},
    {"icon-coins", 0xE915},
    {"icon-car", 0xE916},
    {"icon-vote-yea", 0xE917},
    {"icon-mobile-alt", 0xE918},
    {"icon-pepper-hot", 0xE919},
    {"icon-newspaper-1", 0xE91B},
    {"icon-chart-line", 0xE91C},
    {"icon-upload-cloud", 0xF014},
    {"icon-download-cloud", 0xF015},
    {"icon-globe", 0xF018},
    {"icon-hash", 0xF029},
    {"icon-ruler", 0xF044},
    {"icon-info-circled-alt", 0xF086},
    {"icon-bookmark-empty", 0xF097},
    {"icon-github-circled", 0xF09B},
    {"icon-certificate", 0xF0A3},
    {"icon-menu", 0xF0C9},
    {"icon-table", 0xF0CE},
    {"icon-money", 0xF0D6},
    {"icon-gauge", 0xF0E4},
    {"icon-user-md", 0xF0F0},
    {"icon-stethoscope", 0xF0F1},
    {"icon-bell-alt", 0xF0F3},
    {"icon-medkit", 0xF0FA},
    {"icon-h-sigh", 0xF0FD},
    {"icon-folder-empty", 0xF114},
    {"icon-folder-open-empty", 0xF115},
    {"icon-unlink", 0xF127},
    {"icon-calendar-empty", 0xF133},
    {"icon-rocket", 0xF135},
    {"icon-lock-open-alt", 0xF13E},
    {"icon-bitcoin", 0xF15A},
    {"icon-doc", 0xF15B},
    {"icon-doc-text", 0xF15C},
    {"icon-apple", 0xF179},
    {"icon-bug", 0xF188},
    {"icon-graduation-cap", 0xF19D},
    {"icon-google", 0xF1A0},
    {"icon-database", 0xF1C0},
    {"icon-file-excel", 0xF1C3},
    {"icon-trash", 0xF1F8},
    {"icon-brush", 0xF1FC},
    {"icon-chart-pie", 0xF200},
    {"icon-diamond", 0xF219},
    {"icon-heartbeat", 0xF21E},
    {"icon-server", 0xF233},
    {"icon-shopping-bag", 0xF290},
    {"icon-shopping-basket", 0xF291},
    {"icon-percent", 0xF295},
};

// Counts up while walking the names: "icon-g-chair", second in the array, gets 0xE801, and
// "icon-g-location", the last of 139, gets 0xE88A.
QList<QPair<QString, char32_t>> buildIcong()
{
    QList<QPair<QString, char32_t>> table;
    char32_t point = 0xE800;
    for (const char *name : kIcongNames)
        table.append({QString::fromLatin1(name), point++});
    return table;
}

// Joins both kinds of entry into one list, the positional names first, so callers of table() and
// byName() need not know which kind a name is.
QList<QPair<QString, char32_t>> buildIconx()
{
    QList<QPair<QString, char32_t>> table;
    char32_t point = 0xE800;
    for (const char *name : kIconixByPosition)
        table.append({QString::fromLatin1(name), point++});
    // The counter has reached 0xE885 by now and plays no further part, as each of these entries
    // brings its own point.
    for (const FixedGlyph &glyph : kIconixFixed)
        table.append({QString::fromLatin1(glyph.name), glyph.codePoint});
    return table;
}

// The index holds points alone, so the caller names the family that belongs to it. Passing the
// index of one set with the family of another would give a valid point that draws the wrong
// picture.
std::optional<IconGlyph> lookUp(const QHash<QString, char32_t> &index, const QString &family,
                                 const QString &name)
{
    const auto found = index.constFind(name);
    // A missing name is told by the iterator, not by a zero point, so the caller can tell "no such
    // icon" from any stored value.
    if (found == index.constEnd())
        return std::nullopt;
    return IconGlyph{*found, family};
}

// Makes lookups by name independent of the table's length. If a name stood in the list twice, the
// later entry would replace the earlier one, so a fixed "iconix" point would win over a positional
// one, while table() would still list both.
QHash<QString, char32_t> indexOf(const QList<QPair<QString, char32_t>> &table)
{
    QHash<QString, char32_t> index;
    for (const auto &entry : table)
        index.insert(entry.first, entry.second);
    return index;
}

}  // namespace

QString IconGlyph::text() const
{
    // The length of 1 is needed because the code point is a single value with no terminating zero
    // after it. A point above 0xFFFF becomes two QChars (a surrogate pair), so the text's size()
    // is not always 1. A default-built glyph gives a text holding one null character, not an empty
    // text.
    return QString::fromUcs4(&codePoint, 1);
}

const QList<QPair<QString, char32_t>> &Icong::table()
{
    // Initialised once even when several threads call first. The returned reference stays valid
    // after the call, so callers can keep it without copying the list.
    static const QList<QPair<QString, char32_t>> table = buildIcong();
    return table;
}

std::optional<IconGlyph> Icong::byName(const QString &name)
{
    // The first lookup also builds the list through table(). The index keeps its own entries and
    // doesn't point into that list.
    static const QHash<QString, char32_t> index = indexOf(table());
    return lookUp(index, QStringLiteral("icong"), name);
}

const QList<QPair<QString, char32_t>> &Iconx::table()
{
    static const QList<QPair<QString, char32_t>> table = buildIconx();
    return table;
}

// Works as the lookup in Icong does, over positional and fixed names alike: "icon-cup" gives
// 0xE801 by its place, "icon-scan" its own 0xE8A8.
std::optional<IconGlyph> Iconx::byName(const QString &name)
{
    static const QHash<QString, char32_t> index = indexOf(table());
    return lookUp(index, QStringLiteral("iconix"), name);
}

std::optional<IconGlyph> MaterialIcons::byName(const QString &name)
{
    // Read on first use from the list made at build time from the icon package.
    static const QHash<QString, char32_t> index = [] {
        QHash<QString, char32_t> points;
        QFile file(QStringLiteral(":/assets/fonts/MaterialIcons.codepoints"));
        // When the file can't be opened the empty index is what the static keeps, so every name is
        // unknown for the rest of the run; the file is not tried again.
        if (!file.open(QIODevice::ReadOnly))
            return points;
        while (!file.atEnd()) {
            // A line holds a name, one space and a hexadecimal number: "name e88a" splits into two
            // parts and gives 0xE88A. Trimming first takes off the line end and stray outer
            // spaces, which could otherwise make an extra part.
            const QList<QByteArray> parts = file.readLine().trimmed().split(' ');
            // Must start false, since the conversion that would set it doesn't run for a line
            // without exactly two parts. Such a line, an empty one included, is skipped, as is one
            // whose second part isn't hexadecimal.
            bool ok = false;
            const uint point = parts.size() == 2 ? parts.at(1).toUInt(&ok, 16) : 0;
            if (ok)
                points.insert(QString::fromLatin1(parts.at(0)), char32_t(point));
        }
        return points;
    }();
    const auto found = index.constFind(name);
    if (found == index.constEnd())
        return std::nullopt;
    return IconGlyph{*found, QStringLiteral("Material Icons")};
}

}  // namespace velmora::widgets
