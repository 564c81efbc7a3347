#pragma once

#include "modules/ads/models/category_flat_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora::ads {

// The navigation state of the category sheet: the stack of levels walked from the first
// level, and the search over the whole tree, which answers on every keystroke. It reads the
// flat tree it is given and sends nothing; the sheet turns its answers into rows and calls.
class CategoryFlatMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY changed)
    Q_PROPERTY(qint64 rootId READ rootId WRITE setRootId NOTIFY changed)
    Q_PROPERTY(QString rootTitle READ rootTitle WRITE setRootTitle NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit CategoryFlatMenuState(QObject *parent = nullptr);

    // The sheet's own search rule: lower case; Arabic yeh and kaf to their Persian forms;
    // runs of ECMAScript white space to one blank (the zero-width non-joiner is kept); trim.
    static QString normalize(const QString &text);
    // The name in three runs around the first match of the query: {before, match, after};
    // the whole name in `before` when the query is blank or not found.
    static QStringList highlightParts(const QString &name, const QString &query);
    // The label of a badge key: {text, background, color}; empty text for none.
    Q_INVOKABLE static QVariantMap badgeStyle(const QString &key);

    QVariantList items() const { return m_itemValues; }
    void setItems(const QVariantList &items);
    void setItemList(const QList<CategoryFlatModel> &items);
    qint64 rootId() const { return m_rootId; }
    void setRootId(qint64 id);
    const QString &rootTitle() const { return m_rootTitle; }
    void setRootTitle(const QString &title);
    const QString &searchText() const { return m_searchText; }
    // Takes over the field's text; an emptied field returns to the first level.
    void setSearchText(const QString &text);

    const QList<qint64> &navStack() const { return m_navStack; }
    bool isSearching() const { return !m_searchText.trimmed().isEmpty(); }
    bool canGoBack() const { return m_navStack.size() > 1; }
    QString title() const;
    QVariantList crumbs() const;   // {id (null for home), title, isLast}
    QVariantList rows() const;     // {kind: back|item|showAll, ...}
    QList<CategoryFlatModel> currentLevel() const;
    QList<CategoryFlatModel> searchResults() const;
    const CategoryFlatModel *currentParentNode() const;

    // A tap on an item row: "open" (its level is shown now), "jump" (search ended at its
    // level) or "select" (a final choice: the sheet closes and reports the node).
    Q_INVOKABLE QString tapItem(qint64 id);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void tapCrumb(int index);
    // What the show-all row chooses: the current level's node, or null for all ads.
    Q_INVOKABLE QVariant showAllTarget() const;
    Q_INVOKABLE QVariant node(qint64 id) const;

Q_SIGNALS:
    void changed();

private:
    const CategoryFlatModel *find(qint64 id) const;
    void navigateToNode(const CategoryFlatModel &node);

    QVariantList m_itemValues;
    QList<CategoryFlatModel> m_items;
    qint64 m_rootId = 0;
    QString m_rootTitle;
    QString m_searchText;
    QList<qint64> m_navStack{0};
};

}  // namespace velmora::ads
