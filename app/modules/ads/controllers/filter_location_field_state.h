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

// The state of the location filter field: the places ticked (or the whole country), the
// level of the depth-3 tree being walked with the levels walked before it, and a search
// over every place that runs once the typing has paused. It takes the places once, when
// started, and reports every toggle through `reported`.
class FilterLocationFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int searchDelay READ searchDelay WRITE setSearchDelay NOTIFY changed)
    Q_PROPERTY(bool isMulti READ isMulti NOTIFY changed)
    Q_PROPERTY(qint64 rootId READ rootId NOTIFY changed)
    Q_PROPERTY(QString rootName READ rootName NOTIFY changed)
    Q_PROPERTY(qint64 currentParentId READ currentParentId NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(QVariantList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString selectAllTitle READ selectAllTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool allLeavesSelected READ allLeavesSelected NOTIFY selectionChanged)

public:
    static constexpr int kSearchDelayMs = 220;

    explicit FilterLocationFieldState(QObject *parent = nullptr);

    // `field`: the filter's definition (only its input type is read); `places`: the flat
    // location list; `rootId` and `rootName`: of the same answer (null: 1 and the whole
    // country's name).
    Q_INVOKABLE void start(const QVariant &field, const QVariant &places, const QVariant &rootId,
                           const QVariant &rootName, const QString &initialValue);
    void start(std::optional<QString> inputType, const QList<LocationFlatModel> &places,
               std::optional<qint64> rootId, std::optional<QString> rootName,
               const QString &initialValue);

    int searchDelay() const { return m_timer.interval(); }
    void setSearchDelay(int ms);
    bool isMulti() const { return m_isMulti; }
    qint64 rootId() const { return m_rootId; }
    const QString &rootName() const { return m_rootName; }
    qint64 currentParentId() const { return m_currentParentId; }
    const QList<qint64> &history() const { return m_history; }
    bool searching() const { return !m_searchText.isEmpty(); }
    const QString &searchText() const { return m_searchText; }
    const QList<qint64> &selected() const { return m_selected; }
    QVariantList selectedIds() const;
    // {id (null for the first), title, isLast}
    QVariantList crumbs() const;
    // {kind: back | allIran | selectAll | place, id, name, navigable}; changes only with the
    // level or the search, so a tick does not rebuild the list (nor move its scroll).
    QVariantList rows() const;
    QString selectAllTitle() const;
    bool allLeavesSelected() const;
    // A place row opens its level (rather than being ticked): flagged with children and
    // some are present.
    bool isNavigable(const LocationFlatModel &place) const;
    // Whether the id is ticked; whether it is the one a radio button shows as on.
    Q_INVOKABLE bool isSelected(qint64 id) const { return m_selected.contains(id); }
    Q_INVOKABLE bool isFirstSelected(qint64 id) const
    {
        return !m_selected.isEmpty() && m_selected.first() == id;
    }
    QString valueText() const;
    QString label() const;

    Q_INVOKABLE void toggleLeaf(qint64 id);
    Q_INVOKABLE void toggleAllIran();
    Q_INVOKABLE void toggleSelectAllInCurrent();
    // A tap on a place row: "open" (its level is shown), "jump" (the search was left for its
    // level: the view empties the search field) or "toggle".
    Q_INVOKABLE QString tapPlace(qint64 id);
    Q_INVOKABLE void goBack();
    // `id` null: the first crumb.
    Q_INVOKABLE void tapCrumb(const QVariant &id);
    // Every change of the search field's text; the search runs after the pause.
    Q_INVOKABLE void onSearchChanged(const QString &fieldText);

Q_SIGNALS:
    void changed();
    void selectionChanged();
    // After every toggle, even one that changed nothing.
    void reported(const QString &value, const QString &label);
    // The level shown or the trail changed: the view brings the trail's end into view.
    void trailMoved();

private:
    void applySearch();
    void emitValue();

    bool m_isMulti = true;
    QList<qint64> m_selected;  // insertion order
    qint64 m_rootId = 1;
    QString m_rootName;
    QList<LocationFlatModel> m_byIdOrder;  // places by id, in the order first met
    QHash<qint64, LocationFlatModel> m_byId;
    QHash<qint64, QList<LocationFlatModel>> m_children;
    qint64 m_currentParentId = 1;
    QList<qint64> m_history;
    QString m_fieldText;
    QString m_searchText;
    QList<LocationFlatModel> m_matches;
    QTimer m_timer;
};

}  // namespace velmora::ads
