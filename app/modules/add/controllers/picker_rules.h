#pragma once

// The rules of the wizard's two tree pickers (category and location sheets): search
// normalisation, the filtered rows of a level, the crumbs with their fallback, the back
// label, category badges and icons. The picker views only lay out and call these (through
// AddPickerRules below), so the rules are tested without a view.
//
// Rows are the controller's tree items as QML hands them over: CategoryFlatModel or
// LocationFlatModel values, or plain maps with the same keys ("id", "name", "order", ...).

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora::add::pickers {

// Category search: trim, Arabic yeh/kaf to the Persian letters, ZWNJ to a space, runs of
// white space to one space, lower case.
QString normalizeCategoryQuery(const QString &text);
// Location search: the same without collapsing runs of white space.
QString normalizeLocationQuery(const QString &text);

// A field of a row: a map's key or a value type's property; invalid when absent.
QVariant rowField(const QVariant &row, const char *name);

// The rows of the shown level: unchanged without a query (blank, or empty once normalised);
// otherwise the rows whose normalised name holds the normalised query, by "order" (stable).
QVariantList filterCategories(const QVariantList &items, const QString &query);
// As above, searched over `allItems` (every loaded depth; `items` when that is empty).
QVariantList filterLocations(const QVariantList &items, const QVariantList &allItems,
                             const QString &query);

// `path` unchanged, or when it is empty one FlatBreadcrumb {0, title} (the fallback title
// when `title` is empty).
QVariantList crumbs(const QVariantList &path, const QString &title, const QString &fallbackTitle);
// "بازگشت به " + the name of the second-to-last crumb; "" with fewer than two crumbs.
QString backLabel(const QVariantList &crumbs);

struct BadgeStyle
{
    bool visible = false;
    QString label;
    QString background;  // #RRGGBB
    QString color;
};
// The category badge of a key (compared exactly); "noraml" and "" draw nothing.
BadgeStyle badgeStyle(const QString &key);

// The icon of a category's icon list: kind "icong", "iconix" or "generic", and the glyph
// name ("" when the list has fewer than two items).
QVariantMap iconChoice(const QVariant &icon);

class AddPickerRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AddPickerRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString normalizeCategoryQuery(const QString &text) const;
    Q_INVOKABLE QString normalizeLocationQuery(const QString &text) const;
    // True when the trimmed query is not empty and the normalised name holds it.
    Q_INVOKABLE bool categoryNameMatches(const QString &name, const QString &query) const;
    Q_INVOKABLE QVariantList filterCategories(const QVariantList &items, const QString &query) const;
    Q_INVOKABLE QVariantList filterLocations(const QVariantList &items, const QVariantList &allItems,
                                             const QString &query) const;
    Q_INVOKABLE QVariantList crumbs(const QVariantList &path, const QString &title,
                                    const QString &fallbackTitle) const;
    Q_INVOKABLE QString backLabel(const QVariantList &crumbs) const;
    // {visible, label, background, color}
    Q_INVOKABLE QVariantMap badgeStyle(const QString &key) const;
    // {kind, name}
    Q_INVOKABLE QVariantMap iconChoice(const QVariant &icon) const;
};

}  // namespace velmora::add::pickers
