/*
 * Holds the state behind a multi-level place picker. The setters keep the flat list and index it
 * by id and by parent; taps on rows and crumbs then move the current level and its history, while
 * typed text goes through a timer to a search over the whole list. crumbs() and rows() are worked
 * out from that state on each call, so a change that affects them has to end in changed().
 */
#include "location_flat_menu_state.h"

#include "modules/ads/models/ads_search_text.h"

#include <algorithm>

namespace velmora::ads {

LocationFlatMenuState::LocationFlatMenuState(QObject *parent) : QObject(parent)
{
    // Each start() restarts the single-shot timer, so a burst of typing gives one search: at 220
    // ms, keys at 0, 100 and 200 ms run it once, at about 420 ms.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSearchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &LocationFlatMenuState::applySearch);
}

void LocationFlatMenuState::setItems(const QVariantList &items)
{
    m_itemValues = items;
    m_items.clear();
    m_items.reserve(items.size());
    for (const QVariant &item : items)
        m_items.append(item.value<LocationFlatModel>());
    rebuildIndex();
}

void LocationFlatMenuState::setItemList(const QList<LocationFlatModel> &items)
{
    m_items = items;
    m_itemValues.clear();
    for (const LocationFlatModel &item : items)
        m_itemValues.append(QVariant::fromValue(item));
    rebuildIndex();
}

void LocationFlatMenuState::rebuildIndex()
{
    // The current level and the history are kept across a rebuild, so they may name ids that the
    // new list lacks.
    m_byId.clear();
    m_childrenByParent.clear();
    for (const LocationFlatModel &item : std::as_const(m_items)) {
        m_byId.insert(item.id, item);  // a later item with the same id wins
        m_childrenByParent[item.parentId].append(item);
    }
    for (auto &children : m_childrenByParent) {
        // Equal order and name keep the input order. Orders 1 "B", 1 "A" and 0 "Z" come out as Z,
        // A, B.
        std::stable_sort(children.begin(), children.end(),
                         [](const LocationFlatModel &a, const LocationFlatModel &b) {
                             if (a.order != b.order)
                                 return a.order < b.order;
                             return a.name < b.name;  // code unit by code unit
                         });
    }
    Q_EMIT changed();
}

void LocationFlatMenuState::setRootId(qint64 id)
{
    m_rootId = id;
    m_currentParentId = id;
    m_history.clear();
    Q_EMIT changed();
}

void LocationFlatMenuState::setSearchDelay(int ms)
{
    m_timer.setInterval(ms);
    Q_EMIT changed();
}

bool LocationFlatMenuState::hasChildren(const LocationFlatModel &place) const
{
    // Both tests must pass: a place flagged as a parent but with no children in the list is a
    // final choice, not an empty level.
    return place.hasChildren && !m_childrenByParent.value(place.id).isEmpty();
}

QList<LocationFlatModel> LocationFlatMenuState::filterAll(const QString &text) const
{
    const QString needle = normalize(text);
    // Every name contains the empty text, so without this test a blank search would return the
    // whole list.
    if (needle.isEmpty())
        return {};
    QList<LocationFlatModel> found;
    for (const LocationFlatModel &item : m_items) {
        if (normalize(item.name).contains(needle))
            found.append(item);
    }
    return found;
}

void LocationFlatMenuState::onSearchChanged(const QString &fieldText)
{
    m_fieldText = fieldText;
    m_timer.start();
}

void LocationFlatMenuState::applySearch()
{
    m_searchText = m_fieldText.trimmed();
    m_searching = !m_searchText.isEmpty();
    m_results = m_searching ? filterAll(m_searchText) : QList<LocationFlatModel>();
    Q_EMIT changed();
}

QVariantList LocationFlatMenuState::crumbs() const
{
    QVariantList list;
    list.append(QVariantMap{{QStringLiteral("id"), QVariant::fromValue(nullptr)},
                            {QStringLiteral("title"), QStringLiteral("خانه")}});
    for (qint64 id : m_history) {
        // A history id without an item, such as a root that is not in the list, gets no crumb;
        // home already stands for it.
        if (m_byId.contains(id))
            list.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), m_byId.value(id).name}});
    }
    if (m_currentParentId != m_rootId && m_byId.contains(m_currentParentId))
        list.append(QVariantMap{{QStringLiteral("id"), m_currentParentId},
                                {QStringLiteral("title"), m_byId.value(m_currentParentId).name}});
    for (qsizetype i = 0; i < list.size(); ++i) {
        QVariantMap crumb = list[i].toMap();
        crumb.insert(QStringLiteral("isLast"), i == list.size() - 1);
        list[i] = crumb;
    }
    return list;
}

QVariantList LocationFlatMenuState::rows() const
{
    QVariantList list;
    if (canBack() && !m_searching)
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("back")}});
    list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("allIran")}});
    const QList<LocationFlatModel> places = m_searching ? m_results : currentChildren();
    for (const LocationFlatModel &place : places)
        list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("place")},
                                {QStringLiteral("id"), place.id},
                                {QStringLiteral("name"), place.name},
                                {QStringLiteral("hasChildren"), hasChildren(place)}});
    return list;
}

QString LocationFlatMenuState::tapPlace(qint64 id)
{
    if (!m_byId.contains(id))
        return QString();
    const LocationFlatModel place = m_byId.value(id);
    // A final choice changes no state, so a running search and its results stay as they are.
    if (!hasChildren(place))
        return QStringLiteral("select");
    if (m_searching) {
        // The levels walked before the search do not lead to the found place, so the history
        // starts empty and canBack() is false after a jump.
        m_history.clear();
        m_currentParentId = id;
        m_searching = false;
        m_searchText.clear();
        m_results.clear();
        Q_EMIT changed();
        return QStringLiteral("jump");
    }
    // Without this test, tapping the level already shown would put it in its own history, and
    // going back would appear to do nothing.
    if (id != m_currentParentId) {
        m_history.append(m_currentParentId);
        m_currentParentId = id;
        Q_EMIT changed();
    }
    return QStringLiteral("open");
}

void LocationFlatMenuState::goBack()
{
    if (m_history.isEmpty())
        return;
    m_currentParentId = m_history.takeLast();
    Q_EMIT changed();
}

void LocationFlatMenuState::tapCrumb(int index)
{
    const QVariantList list = crumbs();
    if (index < 0 || index >= list.size())
        return;
    const QVariant tapped = list[index].toMap().value(QStringLiteral("id"));
    const QVariant last = list.last().toMap().value(QStringLiteral("id"));
    // Home's id is null, and toLongLong() turns null into 0, so null is compared apart to keep
    // home distinct from a place with id 0.
    if (tapped.isNull() == last.isNull() && (tapped.isNull() || tapped.toLongLong() == last.toLongLong()))
        return;
    if (tapped.isNull()) {
        m_history.clear();
        m_currentParentId = m_rootId;
    } else {
        const qint64 id = tapped.toLongLong();
        m_currentParentId = id;
        // Cuts the tapped level and those after it. With history [0, 5] and current level 9,
        // tapping 5 leaves history [0] and current level 5.
        const qsizetype at = m_history.indexOf(id);
        if (at >= 0)
            m_history.resize(at);
    }
    Q_EMIT changed();
}

}  // namespace velmora::ads
