#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora::ads {

// One step of a node's path from the root, in both flat trees.
struct FlatBreadcrumb
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)

public:
    qint64 id = 0;
    QString name;

    static FlatBreadcrumb fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const FlatBreadcrumb &) const = default;
};

QVariantList toVariantList(const QList<FlatBreadcrumb> &crumbs);

// One node of the whole category tree, which names its parent.
struct CategoryFlatModel
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 parentId MEMBER parentId CONSTANT)
    Q_PROPERTY(qint64 depth MEMBER depth CONSTANT)
    Q_PROPERTY(qint64 order MEMBER order CONSTANT)
    Q_PROPERTY(bool hasChildren MEMBER hasChildren CONSTANT)
    Q_PROPERTY(bool hasFilters MEMBER hasFilters CONSTANT)
    Q_PROPERTY(qint64 filtersCount MEMBER filtersCount CONSTANT)
    Q_PROPERTY(QStringList icon MEMBER icon CONSTANT)
    Q_PROPERTY(QVariantList path READ pathList CONSTANT)
    Q_PROPERTY(QString badge READ badgeText CONSTANT)

public:
    qint64 id = 0;
    QString name;
    qint64 parentId = 0;  // 0 at the root level
    qint64 depth = 0;
    qint64 order = 0;     // sort key among siblings
    bool hasChildren = false;
    bool hasFilters = false;
    qint64 filtersCount = 0;
    QStringList icon;     // icon font family ("icong" or "iconix"), then the glyph name
    QList<FlatBreadcrumb> path;  // root down to this node
    std::optional<QString> badge;

    // Fails (Type ApiException) when "icon" or "path" is neither a list nor null, or a path
    // item is not an object.
    static CategoryFlatModel fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    QVariantList pathList() const { return toVariantList(path); }
    QString badgeText() const { return badge.value_or(QString()); }

    bool operator==(const CategoryFlatModel &) const = default;
};

}  // namespace velmora::ads
