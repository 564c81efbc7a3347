/*
 * Reads one node of the location tree from JSON and writes it back. The reading helpers convert
 * the plain members, while the thumbnail and the coordinates have local helpers for their looser
 * shapes. The path is built from the breadcrumb type that the category tree uses too.
 */
#include "location_flat_model.h"

#include "ads_reading.h"

namespace velmora::ads {

using nlohmann::ordered_json;
namespace r = reading;

namespace {

// A list gives its items' text forms, one text a list of itself, anything else nothing.
QStringList thumbnails(const ordered_json &value)
{
    QStringList list;
    if (value.is_array()) {
        for (const ordered_json &item : value)
            list.append(jsonTextForm(item));
    } else if (value.is_string()) {
        list.append(QString::fromStdString(value.get<std::string>()));
    }
    return list;
}

// An absent value becomes JSON null, so the key is still written; a coordinate of 0.0 is written
// as a number.
ordered_json optionalReal(const std::optional<double> &value)
{
    return value ? ordered_json(*value) : ordered_json();
}

}  // namespace

LocationFlatModel LocationFlatModel::fromJson(const ordered_json &json)
{
    LocationFlatModel node;
    node.id = r::lenientInt(r::field(json, "id"));
    node.name = r::text(r::field(json, "name"));
    node.parentId = r::lenientInt(r::field(json, "parent_id"));
    node.depth = r::lenientInt(r::field(json, "depth"));
    node.order = r::lenientInt(r::field(json, "order"));
    node.type = r::optionalText(r::field(json, "type"));
    node.childrenCount = r::lenientInt(r::field(json, "children_count"));
    // Needs childrenCount to be read first. A node with has_children false and children_count 4
    // still counts as having children.
    node.hasChildren = r::flag(r::field(json, "has_children")) || node.childrenCount > 0;
    node.latitude = r::optionalReal(r::field(json, "latitude"));
    node.longitude = r::optionalReal(r::field(json, "longitude"));
    node.thumbnail = thumbnails(r::field(json, "thumbnail"));
    node.path = r::recordList<FlatBreadcrumb>(json, "path");
    return node;
}

ordered_json LocationFlatModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["parent_id"] = parentId;
    json["depth"] = depth;
    json["order"] = order;
    json["type"] = r::toJson(type);
    json["has_children"] = hasChildren;
    json["children_count"] = childrenCount;
    json["latitude"] = optionalReal(latitude);
    json["longitude"] = optionalReal(longitude);
    // Written as a list even when a single text was read: "a.png" comes back as ["a.png"].
    json["thumbnail"] = r::toJson(thumbnail);
    // Starts as an array so that an empty path is written as [] and not as null.
    ordered_json crumbs = ordered_json::array();
    for (const FlatBreadcrumb &crumb : path)
        crumbs.push_back(crumb.toJson());
    json["path"] = std::move(crumbs);
    return json;
}

}  // namespace velmora::ads
