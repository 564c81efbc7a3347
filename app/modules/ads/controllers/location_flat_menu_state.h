#pragma once

#include "modules/ads/models/location_flat_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora::ads {

// The navigation state of the city sheet: the level shown with the levels walked before it,
// and a search over every place that runs once the typing has paused. It reads the flat tree
// it is given and sends nothing.
class LocationFlatMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY changed)
    Q_PROPERTY(qint64 rootId READ rootId WRITE setRootId NOTIFY changed)
    Q_PROPERTY(int searchDelay READ searchDelay WRITE setSearchDelay NOTIFY changed)
    Q_PROPERTY(qint64 currentParentId READ currentParentId NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool canBack READ canBack NOTIFY changed)
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    static constexpr int kSearchDelayMs = 220;

    explicit LocationFlatMenuState(QObject *parent = nullptr);

    QVariantList items() const { return m_itemValues; }
    void setItems(const QVariantList &items);
    void setItemList(const QList<LocationFlatModel> &items);
    qint64 rootId() const { return m_rootId; }
    void setRootId(qint64 id);
    int searchDelay() const { return m_timer.interval(); }
    void setSearchDelay(int ms);

    qint64 currentParentId() const { return m_currentParentId; }
    const QList<qint64> &history() const { return m_history; }
    const QString &searchText() const { return m_searchText; }
    bool searching() const { return m_searching; }
    bool canBack() const { return !m_history.isEmpty(); }
    QList<LocationFlatModel> currentChildren() const { return m_childrenByParent.value(m_currentParentId); }
    const QList<LocationFlatModel> &results() const { return m_results; }
    bool hasChildren(const LocationFlatModel &place) const;
    QVariantList crumbs() const;  // {id (null for home), title, isLast}
    QVariantList rows() const;    // {kind: back|allIran|place, ...}
    QList<LocationFlatModel> filterAll(const QString &text) const;

    // Every change of the field's text: the search runs after the pause.
    Q_INVOKABLE void onSearchChanged(const QString &fieldText);
    // A tap on a place row: "open", "jump" (search left at its level; the field is to be
    // emptied) or "select" (a final choice).
    Q_INVOKABLE QString tapPlace(qint64 id);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void tapCrumb(int index);

Q_SIGNALS:
    void changed();

private:
    void applySearch();
    void rebuildIndex();

    QVariantList m_itemValues;
    QList<LocationFlatModel> m_items;
    QHash<qint64, LocationFlatModel> m_byId;
    QHash<qint64, QList<LocationFlatModel>> m_childrenByParent;
    qint64 m_rootId = 0;
    qint64 m_currentParentId = 0;
    QList<qint64> m_history;
    QString m_fieldText;
    QString m_searchText;
    bool m_searching = false;
    QList<LocationFlatModel> m_results;
    QTimer m_timer;
};

}  // namespace velmora::ads
