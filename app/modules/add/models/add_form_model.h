#pragma once

// The posting form as the service describes it for one category ("frontend/ads/create") or
// for one stored ad ("frontend/ads/edit"): the base and category-specific fields, the paid
// services on offer and, for a stored ad, its values. Records are plain values read once
// from an answer; the readers are tolerant about scalars (numbers as text, texts as numbers)
// and strict about structure: a nested object or list of the wrong kind fails the read with
// a Type ApiException, which the caller handles like any failed request.

#include "core/services/api_service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::add {

using Json = nlohmann::ordered_json;

// A number as the service sent it: whole numbers stay whole (qint64), fractions stay real
// (double); an invalid QVariant is "none".
using AddNumber = QVariant;

struct AddFormCategory
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString slug MEMBER slug CONSTANT)

public:
    qint64 id = 0;
    QString name;
    QString slug;

    static AddFormCategory fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AddFormCategory &) const = default;
};

struct AddFormMeta
{
    Q_GADGET
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(bool needPayment MEMBER needPayment CONSTANT)
    Q_PROPERTY(QVariant form READ formValue CONSTANT)

public:
    QString language;
    bool needPayment = false;
    std::optional<QString> form;

    static AddFormMeta fromJson(const Json &json);
    Json toJson() const;
    QVariant formValue() const { return form ? QVariant(*form) : QVariant(); }
    bool operator==(const AddFormMeta &) const = default;
};

// One base field; `name` is the key of its value in the base values and in the request's
// "base_fields".
struct BaseFieldDefinition
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString inputType MEMBER inputType CONSTANT)
    Q_PROPERTY(bool required MEMBER required CONSTANT)
    Q_PROPERTY(QVariant maxLength READ maxLengthValue CONSTANT)
    Q_PROPERTY(QVariant placeholder READ placeholderValue CONSTANT)
    Q_PROPERTY(QVariant hint READ hintValue CONSTANT)
    Q_PROPERTY(bool readOnly MEMBER readOnly CONSTANT)

public:
    QString name;
    QString label;
    QString type;  // "text", "textarea", "price", "rent", "installment", ...
    QString inputType;
    bool required = false;
    std::optional<qint64> maxLength;
    std::optional<QString> placeholder;
    std::optional<QString> hint;
    bool readOnly = false;

    static BaseFieldDefinition fromJson(const Json &json);
    Json toJson() const;
    QVariant maxLengthValue() const { return maxLength ? QVariant(*maxLength) : QVariant(); }
    QVariant placeholderValue() const { return placeholder ? QVariant(*placeholder) : QVariant(); }
    QVariant hintValue() const { return hint ? QVariant(*hint) : QVariant(); }
    bool operator==(const BaseFieldDefinition &) const = default;
};

struct FieldOption
{
    Q_GADGET
    Q_PROPERTY(qint64 value MEMBER value CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    qint64 value = 0;  // always a whole number
    QString label;

    static FieldOption fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const FieldOption &) const = default;
};

// One category-specific field; `fieldName` is the key of its value in the custom values and
// in the request's "custom_fields".
struct CustomFieldDefinition
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString fieldName MEMBER fieldName CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(bool required MEMBER required CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString formatType MEMBER formatType CONSTANT)
    Q_PROPERTY(QString inputType MEMBER inputType CONSTANT)
    Q_PROPERTY(QVariant min MEMBER min CONSTANT)
    Q_PROPERTY(QVariant minSlider MEMBER minSlider CONSTANT)
    Q_PROPERTY(QVariant maxSlider MEMBER maxSlider CONSTANT)
    Q_PROPERTY(QVariant max MEMBER max CONSTANT)
    Q_PROPERTY(QVariant step MEMBER step CONSTANT)
    Q_PROPERTY(QVariant footnote READ footnoteValue CONSTANT)
    Q_PROPERTY(QVariantList options READ optionList CONSTANT)

public:
    qint64 id = 0;
    QString fieldName;
    QString label;
    bool required = false;
    QString type;  // "link", "installment", "slider", "selection", ...
    QString formatType;
    QString inputType;
    AddNumber min;
    AddNumber minSlider;
    AddNumber maxSlider;
    AddNumber max;
    AddNumber step;
    std::optional<QString> footnote;
    QList<FieldOption> options;

    static CustomFieldDefinition fromJson(const Json &json);
    Json toJson() const;
    QVariant footnoteValue() const { return footnote ? QVariant(*footnote) : QVariant(); }
    QVariantList optionList() const;
    bool operator==(const CustomFieldDefinition &) const = default;
};

// One extra service that may be bought with the ad.
struct PricingRule
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant col READ colValue CONSTANT)
    Q_PROPERTY(qint64 order MEMBER order CONSTANT)
    Q_PROPERTY(bool inherent MEMBER inherent CONSTANT)
    Q_PROPERTY(bool required MEMBER required CONSTANT)
    Q_PROPERTY(QVariant price MEMBER price CONSTANT)
    Q_PROPERTY(QVariant discountPercent MEMBER discountPercent CONSTANT)
    Q_PROPERTY(QVariant finalPrice MEMBER finalPrice CONSTANT)
    Q_PROPERTY(QString form MEMBER form CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)

public:
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    std::optional<QString> col;
    qint64 order = 0;
    bool inherent = false;
    bool required = false;
    AddNumber price = qint64(0);
    AddNumber discountPercent = qint64(0);
    AddNumber finalPrice = qint64(0);
    QString form;  // "both", "create", "edit"
    QString type;  // trimmed

    static PricingRule fromJson(const Json &json);
    Json toJson() const;
    QVariant descriptionValue() const { return description ? QVariant(*description) : QVariant(); }
    QVariant colValue() const { return col ? QVariant(*col) : QVariant(); }
    bool operator==(const PricingRule &) const = default;
};

// The state of one pricing rule on a stored ad.
struct PricingRuleValue
{
    qint64 id = 0;
    QString type;
    bool paid = false;

    static PricingRuleValue fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PricingRuleValue &) const = default;
};

// One stored picture of an ad.
struct AddFormFileValue
{
    QString source = QStringLiteral("file");
    qint64 id = 0;
    std::optional<QString> title;
    std::optional<QString> url;
    std::optional<QString> type;
    bool main = false;
    std::optional<QString> format;

    static AddFormFileValue fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AddFormFileValue &) const = default;
};

// The stored values of an edited ad ("data" → "values").
struct AddFormValues
{
    qint64 adId = 0;
    qint64 categoryId = 0;
    qint64 locationId = 0;
    Json baseFields = Json::object();
    Json customFields = Json::object();
    QList<PricingRuleValue> pricingRules;
    QList<AddFormFileValue> files;

    static AddFormValues fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AddFormValues &) const = default;
};

struct AddFormData
{
    AddFormCategory category;
    AddFormMeta meta;
    QList<BaseFieldDefinition> baseFields;
    QList<CustomFieldDefinition> customFields;
    QList<PricingRule> pricingRules;
    std::optional<AddFormValues> values;

    static AddFormData fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AddFormData &) const = default;
};

// The whole answer of "frontend/ads/create" and "frontend/ads/edit".
struct AddFormResponse
{
    bool succeed = false;
    qint64 status = 0;
    QString message;
    AddFormData data;

    static AddFormResponse fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AddFormResponse &) const = default;
};

}  // namespace velmora::add
