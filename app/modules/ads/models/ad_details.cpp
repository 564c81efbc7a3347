/*
 * Turns the JSON of an ad's detail page into value records, using the rules in `reading`.
 * `AdDetails::fromJson` is the way in: it reads the ad's own values, hands nested objects such as
 * the price and the owner to the records that hold them, and flattens category, location and urls
 * into plain fields of the ad. An unreadable integer becomes 0, but a nested object or list of the
 * wrong kind throws, and the half-filled local is dropped with it. The `copyWith` methods return
 * changed copies and leave the original as it was.
 */
#include "ad_details.h"

#include "ads_reading.h"

namespace velmora::ads {

using nlohmann::ordered_json;
namespace r = reading;

namespace {

// The detail record's integer rule: the tolerant integer with 0 for anything unreadable.
qint64 readInteger(const ordered_json &json, const char *key)
{
    return r::tolerantInt(r::field(json, key), 0);
}

QString readText(const ordered_json &json, const char *key)
{
    return r::text(r::field(json, key));
}

std::optional<QString> readOptionalText(const ordered_json &json, const char *key)
{
    return r::optionalText(r::field(json, key));
}

bool readFlag(const ordered_json &json, const char *key)
{
    return r::flag(r::field(json, key));
}

// A part read from the object under `key`, or from an empty object when it is missing or
// null; any other kind fails the whole read.
const ordered_json &part(const ordered_json &json, const char *key)
{
    // Static, because the caller gets a reference: a local object would be gone on return. Reads
    // from it find no key, so the part takes values such as 0, "" and false.
    static const ordered_json empty = ordered_json::object();
    const ordered_json *object = r::objectOrNull(json, key);
    return object ? *object : empty;
}

}  // namespace

ViewerState ViewerState::fromJson(const ordered_json &json)
{
    ViewerState state;
    // `r::field` returns a reference into `json`; the assignment copies the value, so the state
    // does not depend on the parsed answer staying alive.
    state.id = r::field(json, "id");
    state.isAuthenticated = readFlag(json, "is_authenticated");
    state.bookmarked = readFlag(json, "bookmarked");
    state.liked = readFlag(json, "liked");
    state.support = r::field(json, "support");
    return state;
}

ViewerState ViewerState::copyWith(std::optional<bool> newBookmarked,
                                  std::optional<bool> newLiked) const
{
    ViewerState copy = *this;
    // An empty optional means "keep", which is why a plain bool would not do:
    // `copyWith(std::nullopt, false)` clears `liked` and leaves `bookmarked` alone.
    if (newBookmarked)
        copy.bookmarked = *newBookmarked;
    if (newLiked)
        copy.liked = *newLiked;
    return copy;
}

AdOwner AdOwner::fromJson(const ordered_json &json)
{
    AdOwner owner;
    owner.id = readInteger(json, "id");
    owner.name = readText(json, "name");
    owner.mobile = readOptionalText(json, "mobile");
    owner.avatar = readOptionalText(json, "avatar");
    return owner;  // "profile_url" is not kept
}

// The parameter is unnamed because nothing is read from it. The check on the kind of "expired" is
// made by `part` in `AdDetails::fromJson`, before this is called.
AdExpired AdExpired::fromJson(const ordered_json &)
{
    return {};
}

AdPrice AdPrice::fromJson(const ordered_json &json)
{
    AdPrice price;
    price.negotiated = readFlag(json, "negotiated");
    price.currency = readText(json, "currency");
    price.sale = readOptionalText(json, "sale");
    price.real = readOptionalText(json, "real");
    price.text = readOptionalText(json, "text");
    // Both 15 and "15" give 15; 12.5 is no whole number in its text form and gives 0.
    price.discountPercent = readInteger(json, "discount_percent");
    price.isMortage = readFlag(json, "is_mortage");
    price.mortageAmount = readOptionalText(json, "mortage_amount");
    return price;
}

AdGalleryItem AdGalleryItem::fromJson(const ordered_json &json)
{
    AdGalleryItem item;
    item.id = readInteger(json, "id");
    item.title = readOptionalText(json, "title");
    item.url = readText(json, "url");
    item.main = readFlag(json, "main");
    return item;
}

AdAttributeGroup AdAttributeGroup::fromJson(const ordered_json &json)
{
    AdAttributeGroup group;
    group.label = readText(json, "label");
    group.type = readText(json, "type");
    // Null or missing leaves the empty array set by the member's initialiser, so `values` is a
    // list after every successful read.
    if (const ordered_json *values = r::listOrNull(json, "values"))
        group.values = *values;
    return group;
}

AdDetails AdDetails::fromJson(const ordered_json &json)
{
    AdDetails ad;
    ad.id = readInteger(json, "id");
    ad.name = readText(json, "name");
    ad.description = readText(json, "description");
    ad.thumbnail = readText(json, "thumbnail");
    ad.price = AdPrice::fromJson(part(json, "price"));
    ad.attributesGrouped = r::recordList<AdAttributeGroup>(json, "attributes_grouped");
    // Taken as sent and not worked out from the list read next, so a true flag with an empty
    // `gallery` is possible.
    ad.hasGallery = readFlag(json, "has_gallery");
    ad.gallery = r::recordList<AdGalleryItem>(json, "gallery");
    // Refers into `json` or to the static empty object; both outlive this call, so no copy is
    // needed.
    const ordered_json &category = part(json, "category");
    ad.categoryId = readInteger(category, "id");
    ad.categoryName = readText(category, "name");
    ad.createdAt = readText(json, "created_at");
    ad.createdAtHuman = readText(json, "created_at_human");
    ad.expired = AdExpired::fromJson(part(json, "expired"));
    const ordered_json &location = part(json, "location");
    ad.locationText = readText(location, "text");
    ad.areaName = readOptionalText(location, "area_name");
    ad.shopName = readText(json, "shop_name");
    ad.owner = AdOwner::fromJson(part(json, "owner"));
    ad.tags = r::textList(json, "tags");
    ad.viewerState = ViewerState::fromJson(part(json, "viewer_state"));
    const ordered_json &urls = part(json, "urls");
    ad.webUrl = readText(urls, "web");
    ad.fullUrl = readText(urls, "full");
    return ad;
}

AdDetails AdDetails::copyWith(const ViewerState &newViewerState) const
{
    AdDetails copy = *this;  // the lists are implicitly shared with this record
    copy.viewerState = newViewerState;
    return copy;
}

}  // namespace velmora::ads
