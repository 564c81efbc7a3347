#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads {

// One category of the level the category grid shows.
struct CategoryModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QStringList icon MEMBER icon CONSTANT)
    Q_PROPERTY(bool hasChildren MEMBER hasChildren CONSTANT)
    Q_PROPERTY(qint64 childrenCount MEMBER childrenCount CONSTANT)

public:
    qint64 id = 0;
    QString name;
    QStringList icon;  // icon font family, then the glyph name
    bool hasChildren = false;
    qint64 childrenCount = 0;

    static CategoryModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const CategoryModel &) const = default;
};

// One crumb of the category level's trail.
struct CategoryBreadcrumb
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

public:
    qint64 id = 0;
    QString name;

    static CategoryBreadcrumb fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const CategoryBreadcrumb &) const = default;
};

// One filter offered in the current category: its chip, and the id under which it is
// applied and its field definition fetched.
struct AdFilterModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(qint64 order MEMBER order CONSTANT)

public:
    qint64 id = 0;
    QString label;
    qint64 order = 0;

    static AdFilterModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const AdFilterModel &) const = default;
};

// One choice of a filter field. `id` and `value` are kept exactly as the service sent them.
struct AdCategoryFilterOption
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idValue CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant value READ valueValue CONSTANT)
    Q_PROPERTY(QString backgroundColor READ backgroundColorText CONSTANT)
    Q_PROPERTY(QString textColor READ textColorText CONSTANT)

public:
    nlohmann::ordered_json id;
    QString name;
    nlohmann::ordered_json value;  // what the field sends when the option is chosen
    std::optional<QString> backgroundColor;  // colour texts, read by the views
    std::optional<QString> textColor;

    static AdCategoryFilterOption fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    QVariant idValue() const;
    QVariant valueValue() const;
    QString backgroundColorText() const { return backgroundColor.value_or(QString()); }
    QString textColorText() const { return textColor.value_or(QString()); }

    bool operator==(const AdCategoryFilterOption &) const = default;
};

// The definition of one filter field; `type` chooses the field view.
struct AdCategoryFilterFieldModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString fieldName MEMBER fieldName CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString col MEMBER col CONSTANT)
    Q_PROPERTY(qint64 order MEMBER order CONSTANT)
    Q_PROPERTY(bool inherent MEMBER inherent CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QVariant inputType READ inputTypeValue CONSTANT)
    Q_PROPERTY(QVariant formatType READ formatTypeValue CONSTANT)
    Q_PROPERTY(QVariant min MEMBER min CONSTANT)
    Q_PROPERTY(QVariant minSlider MEMBER minSlider CONSTANT)
    Q_PROPERTY(QVariant maxSlider MEMBER maxSlider CONSTANT)
    Q_PROPERTY(QVariant max MEMBER max CONSTANT)
    Q_PROPERTY(QVariant step MEMBER step CONSTANT)
    Q_PROPERTY(qint64 status MEMBER status CONSTANT)
    Q_PROPERTY(QVariantList options READ optionList CONSTANT)

public:
    qint64 id = 0;
    QString fieldName;  // the key of the filter's request parameter
    QString label;
    QString col;
    qint64 order = 0;
    bool inherent = false;
    QString type;
    std::optional<QString> inputType;
    std::optional<QString> formatType;
    // Optional numbers: invalid when absent, else a qint64 or a double as received.
    QVariant min;
    QVariant minSlider;
    QVariant maxSlider;
    QVariant max;
    QVariant step;
    qint64 status = 0;
    QList<AdCategoryFilterOption> options;

    // Fails (Type ApiException) when "options" is neither a list nor null, or holds an item
    // that is not an object.
    static AdCategoryFilterFieldModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    QVariant inputTypeValue() const { return inputType ? QVariant(*inputType) : QVariant(); }
    QVariant formatTypeValue() const { return formatType ? QVariant(*formatType) : QVariant(); }
    QVariantList optionList() const;

    bool operator==(const AdCategoryFilterFieldModel &) const = default;
};

}  // namespace velmora::ads
