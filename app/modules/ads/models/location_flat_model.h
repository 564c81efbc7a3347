/*
 * Describes one location node as a value that C++ code fills from JSON and QML reads through
 * properties. Members that QML can take directly are exposed as they are; the optional ones and
 * the path go through small getters that convert them on reading.
 */
#pragma once

#include "category_flat_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads {

// One node of the flat location tree (country, province, city, area).
struct LocationFlatModel
{
    // A gadget has no signals, so QML is not told when a member changes; a changed node has to be
    // handed over as a new value.
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 parentId MEMBER parentId CONSTANT)
    Q_PROPERTY(qint64 depth MEMBER depth CONSTANT)
    Q_PROPERTY(qint64 order MEMBER order CONSTANT)
    Q_PROPERTY(QString type READ typeText CONSTANT)
    Q_PROPERTY(bool hasChildren MEMBER hasChildren CONSTANT)
    Q_PROPERTY(qint64 childrenCount MEMBER childrenCount CONSTANT)
    Q_PROPERTY(QVariant latitude READ latitudeValue CONSTANT)
    Q_PROPERTY(QVariant longitude READ longitudeValue CONSTANT)
    Q_PROPERTY(QStringList thumbnail MEMBER thumbnail CONSTANT)
    Q_PROPERTY(QVariantList path READ pathList CONSTANT)

public:
    qint64 id = 0;
    QString name;
    qint64 parentId = 0;
    qint64 depth = 0;
    qint64 order = 0;
    std::optional<QString> type;  // "city", "province", ...
    bool hasChildren = false;
    qint64 childrenCount = 0;
    // Optional because 0.0 is a real coordinate and cannot stand for a missing one.
    std::optional<double> latitude;
    std::optional<double> longitude;
    QStringList thumbnail;
    QList<FlatBreadcrumb> path;

    // Fails (Type ApiException) when "path" is neither a list nor null, or holds an item
    // that is not an object.
    static LocationFlatModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    // QML gets an empty text for a missing type, so only C++ can tell missing from empty.
    QString typeText() const { return type.value_or(QString()); }
    // A missing coordinate reaches QML as undefined, so a view must test for it before using the
    // number.
    QVariant latitudeValue() const { return latitude ? QVariant(*latitude) : QVariant(); }
    QVariant longitudeValue() const { return longitude ? QVariant(*longitude) : QVariant(); }
    QVariantList pathList() const { return toVariantList(path); }

    bool operator==(const LocationFlatModel &) const = default;
};

}  // namespace velmora::ads
