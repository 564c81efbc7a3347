/*
 * Turns JSON records of the category service into the category, breadcrumb, filter and filter
 * field structs, and back into JSON. Each fromJson looks up its keys through the reading helpers
 * and fills a local record, and the matching toJson writes the same keys from the members. A
 * filter field nests its options, so reading or writing a field runs the option's own pair for
 * each one. Option ids and values stay raw JSON inside the struct and become QVariants only when
 * QML reads them.
 */
#include "category_model.h"

#include "ads_reading.h"

namespace velmora::ads {

using nlohmann::ordered_json;
namespace r = reading;

namespace {

// A JSON scalar as the QVariant QML reads; lists and objects as their text form.
QVariant toVariant(const ordered_json &value)
{
    // Whole numbers and fractions keep separate types: 5 arrives in QML as a qint64, 5.5 as a
    // double. Null gives an invalid QVariant, which QML sees as undefined.
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
        return {};
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    // Both integer kinds must be listed, because the parser stores a non-negative whole number as
    // unsigned and a negative one as signed.
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<qint64>());
    case ordered_json::value_t::number_float:
        return value.get<double>();
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    default:
        return jsonTextForm(value);
    }
}

}  // namespace

CategoryModel CategoryModel::fromJson(const ordered_json &json)
{
    CategoryModel category;
    category.id = r::tolerantInt(r::field(json, "id"));
    category.name = r::text(r::field(json, "name"));
    category.icon = r::textList(json, "icon");
    // Only a whole number counts here; a count given as text does not.
    const ordered_json &count = r::field(json, "children_count");
    // Either sign of children is enough: has_children false with children_count 3 gives true. With
    // children_count "3" or 3.0 only the flag decides, since neither is stored as an integer. The
    // type test must come first, because get would throw on text.
    category.hasChildren = r::flag(r::field(json, "has_children"))
                           || (count.is_number_integer() && count.get<qint64>() > 0);
    category.childrenCount = r::tolerantInt(count);
    return category;
}

// Writes the derived hasChildren, not the flag as received: a record read with has_children false
// and children_count 3 is written back with true. The keys keep the order of these assignments, as
// ordered_json preserves insertion order.
ordered_json CategoryModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["icon"] = r::toJson(icon);
    json["has_children"] = hasChildren;
    json["children_count"] = childrenCount;
    return json;
}

CategoryBreadcrumb CategoryBreadcrumb::fromJson(const ordered_json &json)
{
    CategoryBreadcrumb crumb;
    crumb.id = r::tolerantInt(r::field(json, "id"));
    crumb.name = r::text(r::field(json, "name"));
    return crumb;
}

ordered_json CategoryBreadcrumb::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    return json;
}

AdFilterModel AdFilterModel::fromJson(const ordered_json &json)
{
    AdFilterModel filter;
    filter.id = r::tolerantInt(r::field(json, "id"));
    filter.label = r::text(r::field(json, "label"));
    // The order is only carried along; nothing is sorted here, so a list of filters keeps the
    // order it was read in.
    filter.order = r::tolerantInt(r::field(json, "order"));
    return filter;
}

ordered_json AdFilterModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["label"] = label.toStdString();
    json["order"] = order;
    return json;
}

AdCategoryFilterOption AdCategoryFilterOption::fromJson(const ordered_json &json)
{
    AdCategoryFilterOption option;
    // Copied as raw JSON without conversion, so 5 and "5" stay different and toJson writes back
    // the type that came in. The same holds for value below.
    option.id = r::field(json, "id");
    option.name = r::text(r::field(json, "name"));
    option.value = r::field(json, "value");
    option.backgroundColor = r::optionalText(r::field(json, "background_color"));
    option.textColor = r::optionalText(r::field(json, "text_color"));
    return option;
}

ordered_json AdCategoryFilterOption::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["name"] = name.toStdString();
    json["value"] = value;
    json["background_color"] = r::toJson(backgroundColor);
    json["text_color"] = r::toJson(textColor);
    return json;
}

// Converts at each read, while the member keeps the JSON that equality and toJson work on.
QVariant AdCategoryFilterOption::idValue() const
{
    return toVariant(id);
}

QVariant AdCategoryFilterOption::valueValue() const
{
    return toVariant(value);
}

AdCategoryFilterFieldModel AdCategoryFilterFieldModel::fromJson(const ordered_json &json)
{
    AdCategoryFilterFieldModel field;
    field.id = r::tolerantInt(r::field(json, "id"));
    field.fieldName = r::text(r::field(json, "field_name"));
    field.label = r::text(r::field(json, "label"));
    field.col = r::text(r::field(json, "col"));
    field.order = r::tolerantInt(r::field(json, "order"));
    field.inherent = r::flag(r::field(json, "inherent"));
    field.type = r::text(r::field(json, "type"));
    field.inputType = r::optionalText(r::field(json, "input_type"));
    field.formatType = r::optionalText(r::field(json, "format_type"));
    // The bounds and the step are held as QVariant so that a missing bound stays distinct from a
    // bound of 0.
    field.min = r::optionalNumber(r::field(json, "min"));
    field.minSlider = r::optionalNumber(r::field(json, "min_slider"));
    field.maxSlider = r::optionalNumber(r::field(json, "max_slider"));
    field.max = r::optionalNumber(r::field(json, "max"));
    field.step = r::optionalNumber(r::field(json, "step"));
    field.status = r::tolerantInt(r::field(json, "status"));
    // Runs AdCategoryFilterOption::fromJson for the items. A failure here leaves the whole
    // function, so the caller gets no half-filled field.
    field.options = r::recordList<AdCategoryFilterOption>(json, "options");
    return field;
}

ordered_json AdCategoryFilterFieldModel::toJson() const
{
    ordered_json json = ordered_json::object();
    json["id"] = id;
    json["field_name"] = fieldName.toStdString();
    json["label"] = label.toStdString();
    json["col"] = col.toStdString();
    json["order"] = order;
    json["inherent"] = inherent;
    json["type"] = type.toStdString();
    json["input_type"] = r::toJson(inputType);
    json["format_type"] = r::toJson(formatType);
    json["min"] = r::toJson(min);
    json["min_slider"] = r::toJson(minSlider);
    json["max_slider"] = r::toJson(maxSlider);
    json["max"] = r::toJson(max);
    json["step"] = r::toJson(step);
    json["status"] = status;
    // Created as an array up front, so a field without options is written as [] and not as null,
    // which a default JSON value would be.
    ordered_json list = ordered_json::array();
    for (const AdCategoryFilterOption &option : options)
        list.push_back(option.toJson());
    // Moved because the finished list is not needed again, which spares a deep copy of the
    // options.
    json["options"] = std::move(list);
    return json;
}

// QML cannot walk a QList of this struct by itself, so each option is wrapped as a gadget value
// whose properties it can read. The wrapped options are copies in the same order as the field's
// list.
QVariantList AdCategoryFilterFieldModel::optionList() const
{
    QVariantList list;
    for (const AdCategoryFilterOption &option : options)
        list.append(QVariant::fromValue(option));
    return list;
}

}  // namespace velmora::ads
