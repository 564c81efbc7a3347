/*
 * Turns the service's JSON answer about a posting form into plain records and back.
 * `AddFormResponse::fromJson` reads the outer object and passes nested objects and lists down to
 * the other records' readers, which take single values through the small helpers at the top. Those
 * helpers settle what a missing, null or oddly typed value becomes, so the leniency rules live
 * there and not in the records. A wrong kind of nested object or list is thrown as a Type
 * ApiException and ends the whole read, apart from a few places that accept it as empty. The
 * `toJson` methods mirror the readers, using the same keys.
 */
#include "add_form_model.h"
#include "add_reading.h"

#include <cmath>
#include <limits>

namespace velmora::add {

namespace {

// ---- The posting form's reading rules ---------------------------------------------------------

qint64 truncated(double value)
{
    // NaN and the infinities have no whole part, so they become 0.
    if (!std::isfinite(value))
        return 0;
    // As a double the largest qint64 rounds up to 2^63, which no longer fits, so the comparison
    // must include equality. Converting a double outside the range is undefined behaviour in C++,
    // hence both limits are handled before the cast.
    if (value >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (value <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
    return qint64(std::trunc(value));
}

std::optional<qint64> parseWhole(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused, as are "12.5" and numbers beyond qint64.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A whole number when the text is one, else a real; invalid when it is neither.
AddNumber parseNumber(const QString &text)
{
    // Whole numbers are tried first so that "5" stays a qint64, while "5.0" becomes a double.
    // Digits too many for a qint64 fall through and are read as a double, with less precision.
    if (const auto whole = parseWhole(text))
        return *whole;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    const double real = trimmed.toDouble(&ok);
    return ok ? AddNumber(real) : AddNumber();
}

// Missing or null: 0; an integer as it is; another number truncated; anything else read
// from its text as a decimal whole number, 0 when that fails ("12.5" gives 0).
qint64 toInt(const Json &value)
{
    if (value.is_null())
        return 0;
    // Must come before the `is_number` test, which is also true for integers; going through double
    // would lose exactness above 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return truncated(value.get<double>());
    return parseWhole(textForm(value)).value_or(0);
}

// Keeps the kind of number the JSON held, qint64 or double, so that `toJson` can write it back the
// same way. Anything that isn't a number gives none.
AddNumber numberOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return value.get<double>();
    return {};
}

// Missing gives none; a number as it is; anything else parsed from its text, none when that
// fails.
AddNumber toNumOrNull(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_number())
        return numberOf(value);
    return parseNumber(textForm(value));
}

// For amounts that must always hold a number: missing or unreadable becomes a whole 0, matching
// the defaults in `PricingRule`.
AddNumber toNum(const Json &value)
{
    const AddNumber number = toNumOrNull(value);
    return number.isValid() ? number : AddNumber(qint64(0));
}

// The fallback stands in only for a missing or null value; an empty string from the service stays
// empty.
QString text(const Json &value, const QString &fallback = QString())
{
    return value.is_null() ? fallback : textForm(value);
}

// Keeps "not sent" apart from an empty text, which `text` without a fallback cannot do.
std::optional<QString> optionalText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return textForm(value);
}

// Only a JSON `true` counts. The number 1 and the text "true" both read as false, unlike `paid` in
// `PricingRuleValue`, which also takes 1 and "1".
bool flag(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

// Builds the exception without throwing it; the callers throw. A list sent for "category" reads:
// expected an object, got array.
ApiException typeError(const char *key, const char *expected, const Json &got)
{
    return ApiException(QStringLiteral("Unexpected type for \"%1\": expected %2, got %3")
                            .arg(QLatin1String(key), QLatin1String(expected),
                                 QLatin1String(got.type_name())),
                        ApiException::Kind::Type);
}

// The object under `key`, or an empty object when it is missing or null; another kind fails.
const Json &objectOrEmpty(const Json &object, const char *key)
{
    // Static because the function returns a reference, which must outlive the call. Otherwise the
    // result points into the caller's JSON and lasts only as long as that does.
    static const Json empty = Json::object();
    const Json &value = field(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_object())
        throw typeError(key, "an object", value);
    return value;
}

// The object items of the list under `key`, each read by `Record`; other items are skipped.
// Missing or null gives an empty list; another kind fails.
template <typename Record>
QList<Record> recordList(const Json &object, const char *key)
{
    QList<Record> records;
    const Json &value = field(object, key);
    if (value.is_null())
        return records;
    if (!value.is_array())
        throw typeError(key, "a list", value);
    for (const Json &item : value) {
        // Skipping covers only items that are not objects. An object item whose own nested list
        // has the wrong kind still throws from its `fromJson`, which ends the whole list.
        if (item.is_object())
            records.append(Record::fromJson(item));
    }
    return records;
}

template <typename Record>
Json listJson(const QList<Record> &records)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const Record &record : records)
        list.push_back(record.toJson());
    return list;
}

// None is written as null, which `optionalText` reads back as none.
Json toJson(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json();
}

Json toJson(const QString &value)
{
    // toStdString gives UTF-8, the encoding the JSON library expects in its strings.
    return Json(value.toStdString());
}

Json toJson(const AddNumber &number)
{
    if (!number.isValid())
        return Json();
    // Doubles are picked out first, since toLongLong would drop the fraction of a value such as
    // 12.5.
    if (number.typeId() == QMetaType::Double)
        return Json(number.toDouble());
    return Json(number.toLongLong());
}

// The stored value maps: a copy of an object, anything else an empty object.
Json safeMap(const Json &value)
{
    // Never fails: a list or a text in place of the map counts as no stored values. The entries
    // are kept as raw JSON, without conversion.
    return value.is_object() ? value : Json::object();
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------

AddFormCategory AddFormCategory::fromJson(const Json &json)
{
    AddFormCategory category;
    category.id = toInt(field(json, "id"));
    category.name = text(field(json, "name"));
    category.slug = text(field(json, "slug"));
    return category;
}

Json AddFormCategory::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    // The `add::` prefix is required, because inside a record the member `toJson` hides the free
    // functions of the same name.
    json["name"] = add::toJson(name);
    json["slug"] = add::toJson(slug);
    return json;
}

AddFormMeta AddFormMeta::fromJson(const Json &json)
{
    AddFormMeta meta;
    meta.language = text(field(json, "language"));
    meta.needPayment = flag(field(json, "need_payment"));
    meta.form = optionalText(field(json, "form"));
    return meta;
}

Json AddFormMeta::toJson() const
{
    Json json = Json::object();
    json["language"] = add::toJson(language);
    json["need_payment"] = needPayment;
    // The key is left out when there is no form, whereas optional texts in the other records are
    // written as null. Both read back as none.
    if (form)
        json["form"] = add::toJson(*form);
    return json;
}

BaseFieldDefinition BaseFieldDefinition::fromJson(const Json &json)
{
    BaseFieldDefinition definition;
    definition.name = text(field(json, "name"));
    definition.label = text(field(json, "label"));
    definition.type = text(field(json, "type"));
    definition.inputType = text(field(json, "input_type"));
    definition.required = flag(field(json, "required"));
    const Json &maxLength = field(json, "max_length");
    // Checked here because `toInt` turns null into 0, which would make "no limit given" look like
    // a limit of 0.
    if (!maxLength.is_null())
        definition.maxLength = toInt(maxLength);
    definition.placeholder = optionalText(field(json, "placeholder"));
    definition.hint = optionalText(field(json, "hint"));
    definition.readOnly = flag(field(json, "read_only"));
    return definition;
}

Json BaseFieldDefinition::toJson() const
{
    Json json = Json::object();
    json["name"] = add::toJson(name);
    json["label"] = add::toJson(label);
    json["type"] = add::toJson(type);
    json["input_type"] = add::toJson(inputType);
    json["required"] = required;
    json["max_length"] = maxLength ? Json(*maxLength) : Json();
    json["placeholder"] = add::toJson(placeholder);
    json["hint"] = add::toJson(hint);
    json["read_only"] = readOnly;
    return json;
}

FieldOption FieldOption::fromJson(const Json &json)
{
    FieldOption option;
    // Option values are forced to whole numbers: 7 and "7" both give 7, 7.9 gives 7, and a text
    // that is no whole number gives 0.
    option.value = toInt(field(json, "value"));
    option.label = text(field(json, "label"));
    return option;
}

Json FieldOption::toJson() const
{
    Json json = Json::object();
    json["value"] = value;
    json["label"] = add::toJson(label);
    return json;
}

CustomFieldDefinition CustomFieldDefinition::fromJson(const Json &json)
{
    CustomFieldDefinition definition;
    definition.id = toInt(field(json, "id"));
    definition.fieldName = text(field(json, "field_name"));
    definition.label = text(field(json, "label"));
    definition.required = flag(field(json, "required"));
    definition.type = text(field(json, "type"));
    definition.formatType = text(field(json, "format_type"));
    definition.inputType = text(field(json, "input_type"));
    // The bounds and the step keep none apart from 0, so a bound that was not sent can be told
    // from a bound of zero. A step of 0.5 stays real.
    definition.min = toNumOrNull(field(json, "min"));
    definition.minSlider = toNumOrNull(field(json, "min_slider"));
    definition.maxSlider = toNumOrNull(field(json, "max_slider"));
    definition.max = toNumOrNull(field(json, "max"));
    definition.step = toNumOrNull(field(json, "step"));
    definition.footnote = optionalText(field(json, "footnote"));
    // Strict on purpose of structure: options that are neither a list nor null make this
    // definition, and with it the whole form, fail to read.
    definition.options = recordList<FieldOption>(json, "options");
    return definition;
}

Json CustomFieldDefinition::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["field_name"] = add::toJson(fieldName);
    json["label"] = add::toJson(label);
    json["required"] = required;
    json["type"] = add::toJson(type);
    json["format_type"] = add::toJson(formatType);
    json["input_type"] = add::toJson(inputType);
    json["min"] = add::toJson(min);
    json["min_slider"] = add::toJson(minSlider);
    json["max_slider"] = add::toJson(maxSlider);
    json["max"] = add::toJson(max);
    json["step"] = add::toJson(step);
    json["footnote"] = add::toJson(footnote);
    json["options"] = listJson(options);
    return json;
}

QVariantList CustomFieldDefinition::optionList() const
{
    QVariantList list;
    // Each option is wrapped as its own gadget, so QML can read `value` and `label` on the list's
    // items.
    for (const FieldOption &option : options)
        list.append(QVariant::fromValue(option));
    return list;
}

PricingRule PricingRule::fromJson(const Json &json)
{
    PricingRule rule;
    rule.id = toInt(field(json, "id"));
    rule.name = text(field(json, "name"));
    rule.description = optionalText(field(json, "description"));
    rule.col = optionalText(field(json, "col"));
    rule.order = toInt(field(json, "order"));
    rule.inherent = flag(field(json, "inherent"));
    rule.required = flag(field(json, "required"));
    // Amounts go through `toNum`, so a missing price is 0 and never none. "12.5" stays 12.5, while
    // `order` above, read by `toInt`, would turn that text into 0.
    rule.price = toNum(field(json, "price"));
    rule.discountPercent = toNum(field(json, "discount_percent"));
    rule.finalPrice = toNum(field(json, "final_price"));
    rule.form = text(field(json, "form"));
    // Trimmed here and in `PricingRuleValue`, so the types of an offered rule and a stored one
    // compare equal despite stray spaces.
    rule.type = text(field(json, "type")).trimmed();
    return rule;
}

Json PricingRule::toJson() const
{
    // `Json` is an ordered type, so the keys are written in the order they are assigned below.
    Json json = Json::object();
    json["id"] = id;
    json["name"] = add::toJson(name);
    json["col"] = add::toJson(col);
    json["order"] = order;
    json["description"] = add::toJson(description);
    json["inherent"] = inherent;
    json["required"] = required;
    json["price"] = add::toJson(price);
    json["discount_percent"] = add::toJson(discountPercent);
    json["final_price"] = add::toJson(finalPrice);
    json["form"] = add::toJson(form);
    json["type"] = add::toJson(type);
    return json;
}

PricingRuleValue PricingRuleValue::fromJson(const Json &json)
{
    PricingRuleValue value;
    value.id = toInt(field(json, "id"));
    value.type = text(field(json, "type")).trimmed();
    // Accepts a boolean, a number or a text. Numbers are truncated and compared with 1, so 1 and
    // 1.0 mean paid while 0 and 2 do not. Among texts exactly "1" counts: "true" and " 1" give
    // false, and so does null.
    const Json &paid = field(json, "paid");
    if (paid.is_boolean())
        value.paid = paid.get<bool>();
    else if (paid.is_number())
        value.paid = (paid.is_number_integer() ? paid.get<qint64>() : truncated(paid.get<double>())) == 1;
    else
        value.paid = !paid.is_null() && textForm(paid) == QLatin1String("1");
    return value;
}

Json PricingRuleValue::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["type"] = add::toJson(type);
    json["paid"] = paid;
    return json;
}

AddFormFileValue AddFormFileValue::fromJson(const Json &json)
{
    AddFormFileValue file;
    // A missing source becomes "file", the same as the member's default; an empty text is kept as
    // sent.
    file.source = text(field(json, "source"), QStringLiteral("file"));
    file.id = toInt(field(json, "id"));
    file.title = optionalText(field(json, "title"));
    file.url = optionalText(field(json, "url"));
    file.type = optionalText(field(json, "type"));
    file.main = flag(field(json, "main"));
    file.format = optionalText(field(json, "format"));
    return file;
}

Json AddFormFileValue::toJson() const
{
    Json json = Json::object();
    json["source"] = add::toJson(source);
    json["id"] = id;
    json["title"] = add::toJson(title);
    json["url"] = add::toJson(url);
    json["type"] = add::toJson(type);
    json["main"] = main;
    json["format"] = add::toJson(format);
    return json;
}

AddFormValues AddFormValues::fromJson(const Json &json)
{
    AddFormValues values;
    values.adId = toInt(field(json, "ad_id"));
    values.categoryId = toInt(field(json, "category_id"));
    values.locationId = toInt(field(json, "location_id"));
    values.baseFields = safeMap(field(json, "base_fields"));
    values.customFields = safeMap(field(json, "custom_fields"));
    const Json &rules = field(json, "pricing_rules");
    // Read by hand because `recordList` would throw on a wrong kind. Here anything but a list
    // leaves the rules empty, while "files" below keeps the strict reading.
    if (rules.is_array()) {
        for (const Json &item : rules) {
            if (item.is_object())
                values.pricingRules.append(PricingRuleValue::fromJson(item));
        }
    }
    values.files = recordList<AddFormFileValue>(json, "files");
    return values;
}

Json AddFormValues::toJson() const
{
    Json json = Json::object();
    json["ad_id"] = adId;
    json["category_id"] = categoryId;
    json["location_id"] = locationId;
    json["base_fields"] = baseFields;
    json["custom_fields"] = customFields;
    json["pricing_rules"] = listJson(pricingRules);
    json["files"] = listJson(files);
    return json;
}

AddFormData AddFormData::fromJson(const Json &json)
{
    AddFormData data;
    // A missing category or meta arrives as an empty object, so its record is filled with defaults
    // and the read goes on.
    data.category = AddFormCategory::fromJson(objectOrEmpty(json, "category"));
    data.meta = AddFormMeta::fromJson(objectOrEmpty(json, "meta"));
    data.baseFields = recordList<BaseFieldDefinition>(json, "base_fields");
    data.customFields = recordList<CustomFieldDefinition>(json, "custom_fields");
    data.pricingRules = recordList<PricingRule>(json, "pricing_rules");
    const Json &values = field(json, "values");
    // Anything but an object leaves `values` unset instead of failing. An empty object does set
    // it, with ids of 0 and empty maps and lists, so presence alone doesn't prove there are stored
    // values.
    if (values.is_object())
        data.values = AddFormValues::fromJson(values);
    return data;
}

Json AddFormData::toJson() const
{
    Json json = Json::object();
    json["category"] = category.toJson();
    json["meta"] = meta.toJson();
    json["base_fields"] = listJson(baseFields);
    json["custom_fields"] = listJson(customFields);
    json["pricing_rules"] = listJson(pricingRules);
    // The key is omitted when there are no values, so reading the result again leaves `values`
    // unset.
    if (values)
        json["values"] = values->toJson();
    return json;
}

AddFormResponse AddFormResponse::fromJson(const Json &json)
{
    AddFormResponse response;
    response.succeed = flag(field(json, "succeed"));
    response.status = toInt(field(json, "status"));
    response.message = text(field(json, "message"));
    // The data is read whatever `succeed` says. An answer without data gives an empty form, but
    // data of another kind throws, and then the status and message are lost to the caller too.
    response.data = AddFormData::fromJson(objectOrEmpty(json, "data"));
    return response;
}

Json AddFormResponse::toJson() const
{
    Json json = Json::object();
    json["succeed"] = succeed;
    json["status"] = status;
    json["message"] = add::toJson(message);
    json["data"] = data.toJson();
    return json;
}

}  // namespace velmora::add
