/*
 * Reads and writes one category of a tree that is kept flat: each node names its parent by id and
 * carries its own breadcrumb path. `CategoryFlatModel::fromJson` reads the plain values, derives
 * two flags through `flagOrCount` and lets `recordList` build the crumbs; `toJson` writes the
 * derived result.
 */
#include "category_flat_model.h"

#include "ads_reading.h"

namespace velmora::ads {

using nlohmann::ordered_json;
namespace r = reading;

namespace {

// The tree's rule for "has_children"/"children_count" (and the filter pair): the flag, or a
// count that is present and not the number 0. The count is not converted, so a text "0"
// still counts.
bool flagOrCount(const ordered_json &json, const char *flagKey, const char *countKey)
{
    // A true flag settles it, even beside a count of 0; a false or missing flag leaves the
    // decision to the count.
    if (r::flag(r::field(json, flagKey)))
        return true;
    const ordered_json &count = r::field(json, countKey);
    if (count.is_null())
        return false;
    return !(count.is_number() && count.get<double>() == 0.0);
}

}  // namespace

FlatBreadcrumb FlatBreadcrumb::fromJson(const ordered_json &json)
{
    FlatBreadcrumb crumb;
    crumb.id = r::tolerantInt(r::field(json, "id"));
    crumb.name = r::text(r::field(json, "name"));
    return crumb;
}

ordered_json FlatBreadcrumb::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    return json;
}

QVariantList toVariantList(const QList<FlatBreadcrumb> &crumbs)
{
    QVariantList list;
    for (const FlatBreadcrumb &crumb : crumbs)
        list.append(QVariant::fromValue(crumb));
    return list;
}

CategoryFlatModel CategoryFlatModel::fromJson(const ordered_json &json)
{
    CategoryFlatModel node;
    node.id = r::tolerantInt(r::field(json, "id"));
    node.name = r::text(r::field(json, "name"));
    node.parentId = r::tolerantInt(r::field(json, "parent_id"));
    node.depth = r::tolerantInt(r::field(json, "depth"));
    node.order = r::tolerantInt(r::field(json, "order"));
    // The children count is used here and not stored. With a false flag and a count of 3,
    // `hasChildren` is true, and `toJson` later writes "has_children" as true without the count.
    node.hasChildren = flagOrCount(json, "has_children", "children_count");
    node.hasFilters = flagOrCount(json, "has_filters", "filters_count");
    // Converted apart from the flag above: "5" gives true and 5, but a text that is no number
    // gives true and 0.
    node.filtersCount = r::tolerantInt(r::field(json, "filters_count"));
    node.icon = r::textList(json, "icon");
    // A path item that is not an object throws and fails the whole node; a missing path is an
    // empty list.
    node.path = r::recordList<FlatBreadcrumb>(json, "path");
    node.badge = r::optionalText(r::field(json, "badge"));
    return node;
}

ordered_json CategoryFlatModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["parent_id"] = parentId;
    json["depth"] = depth;
    json["order"] = order;
    json["has_children"] = hasChildren;
    json["has_filters"] = hasFilters;
    json["filters_count"] = filtersCount;
    json["icon"] = r::toJson(icon);
    ordered_json crumbs = ordered_json::array();
    for (const FlatBreadcrumb &crumb : path)
        crumbs.push_back(crumb.toJson());
    json["path"] = std::move(crumbs);
    json["badge"] = r::toJson(badge);
    return json;
}

}  // namespace velmora::ads
