/*
 * Keeps the browsing position, the search and the selection of a place picker over a tree of
 * locations. start builds the lookup tables and resets position and search, so it has to run
 * before taps and searches have places to work on. Taps either move m_currentParentId, with
 * m_history as the way back, or change m_selected and report the new value and label through
 * emitValue. rows and crumbs are worked out from that state at each call, and typed search text
 * takes effect only when the timer fires.
 */
#include "filter_location_field_state.h"

#include "filter_field_rules.h"

#include <QJSValue>
#include <QJsonDocument>

namespace velmora::ads {

namespace {

QVariant plainVariant(const QVariant &value)
{
    // Values from QML can come wrapped in a QJSValue; unwrapping them first lets the null, list
    // and map tests that follow see the real content.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

// A place given as the gadget or (in previews) as a map in the service's JSON form.
std::optional<LocationFlatModel> placeFromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<LocationFlatModel>())
        return value.value<LocationFlatModel>();
    const QVariant plain = plainVariant(value);
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QByteArray text = QJsonDocument::fromVariant(plain).toJson(QJsonDocument::Compact);
    try {
        return LocationFlatModel::fromJson(nlohmann::ordered_json::parse(text.toStdString()));
    } catch (...) {
        return std::nullopt;
    }
}

QVariantMap crumb(const QVariant &id, const QString &title)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
}

}  // namespace

FilterLocationFieldState::FilterLocationFieldState(QObject *parent) : QObject(parent)
{
    m_rootName = filterfield::kWholeCountryName;
    // Single shot together with a restart at each edit means the search runs once, after typing
    // has paused.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSearchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &FilterLocationFieldState::applySearch);
}

void FilterLocationFieldState::start(const QVariant &field, const QVariant &places,
                                     const QVariant &rootId, const QVariant &rootName,
                                     const QString &initialValue)
{
    QList<LocationFlatModel> list;
    for (const QVariant &item : plainVariant(places).toList()) {
        // Entries that are neither a gadget nor a readable map are skipped, and the rest of the
        // list is still used.
        if (const auto place = placeFromVariant(item))
            list.append(*place);
    }
    const QVariant id = plainVariant(rootId);
    const QVariant name = plainVariant(rootName);
    bool idOk = false;
    // idOk stays false for a null id and turns false for text that is no number. Both then pass no
    // root id, and the other start falls back to the whole country.
    const qint64 rootValue = id.isNull() ? 0 : id.toLongLong(&idOk);
    start(filterfield::fieldFromVariant(field).inputType, list,
          idOk ? std::optional<qint64>(rootValue) : std::nullopt,
          name.isNull() || !name.isValid() ? std::nullopt : std::optional<QString>(name.toString()),
          initialValue);
}

void FilterLocationFieldState::start(std::optional<QString> inputType,
                                     const QList<LocationFlatModel> &places,
                                     std::optional<qint64> rootId, std::optional<QString> rootName,
                                     const QString &initialValue)
{
    m_isMulti = filterfield::isLocationMulti(inputType);
    m_selected = filterfield::parseLocationSelection(initialValue);
    m_rootId = rootId.value_or(filterfield::kWholeCountryId);
    m_rootName = rootName.value_or(filterfield::kWholeCountryName);
    m_byId.clear();
    m_byIdOrder.clear();
    m_children.clear();
    QList<qint64> order;
    for (const LocationFlatModel &place : places) {
        // For places 5, 7 and again 5, the order stays 5, 7 while the data of the second 5 is
        // kept. m_children still receives both entries under their own parents.
        if (!m_byId.contains(place.id))
            order.append(place.id);
        m_byId.insert(place.id, place);  // a later place with the same id wins
        m_children[place.parentId].append(place);
    }
    // Filled only after the loop, so the search list gets the winning place for each id and not
    // the first one met.
    for (qint64 id : std::as_const(order))
        m_byIdOrder.append(m_byId.value(id));
    m_currentParentId = m_rootId;
    m_history.clear();
    m_fieldText.clear();
    m_searchText.clear();
    m_matches.clear();
    // A search still waiting from the earlier list must not fire on the new one.
    m_timer.stop();
    Q_EMIT changed();
    Q_EMIT selectionChanged();
    Q_EMIT trailMoved();
}

void FilterLocationFieldState::setSearchDelay(int ms)
{
    m_timer.setInterval(ms);
    Q_EMIT changed();
    Q_EMIT selectionChanged();
}

QVariantList FilterLocationFieldState::selectedIds() const
{
    QVariantList ids;
    for (qint64 id : m_selected)
        ids.append(id);
    return ids;
}

bool FilterLocationFieldState::isNavigable(const LocationFlatModel &place) const
{
    // The flag alone is not enough: a place marked as having children but with none in the list
    // would open an empty level, so it is toggled like a leaf instead.
    return place.hasChildren && !m_children.value(place.id).isEmpty();
}

QVariantList FilterLocationFieldState::crumbs() const
{
    QVariantList list;
    // The root crumb carries a null id, which tapCrumb takes as the order to return to the root.
    list.append(crumb(QVariant::fromValue(nullptr), m_rootName));
    for (qint64 id : m_history) {
        // The first crumb already stands for the root, also when the list holds its node.
        if (id != m_rootId && m_byId.contains(id))
            list.append(crumb(id, m_byId.value(id).name));
    }
    // The current place is not part of m_history and is added last. After a jump from the search
    // the history is empty, so the trail is just the root and this place.
    if (m_currentParentId != m_rootId && m_currentParentId != 0 && m_byId.contains(m_currentParentId))
        list.append(crumb(m_currentParentId, m_byId.value(m_currentParentId).name));
    for (qsizetype i = 0; i < list.size(); ++i) {
        // toMap returns a copy, so the changed map has to be written back into the list.
        QVariantMap item = list[i].toMap();
        item.insert(QStringLiteral("isLast"), i == list.size() - 1);
        list[i] = item;
    }
    return list;
}

QVariantList FilterLocationFieldState::rows() const
{
    const QString kind = QStringLiteral("kind");
    QVariantList list;
    if (!m_history.isEmpty() && !searching())
        list.append(QVariantMap{{kind, QStringLiteral("back")}});
    // Depends on the level alone, so a search begun at the root still shows the whole-country row
    // above its matches.
    if (m_currentParentId == m_rootId)
        list.append(QVariantMap{{kind, QStringLiteral("allIran")},
                                {QStringLiteral("id"), filterfield::kWholeCountryId},
                                {QStringLiteral("name"), m_rootName}});
    // The row acts on all leaves below the current level, so it is held back during a search,
    // whose matches can come from anywhere in the tree.
    if (m_isMulti && !searching() && !m_history.isEmpty())
        list.append(QVariantMap{{kind, QStringLiteral("selectAll")},
                                {QStringLiteral("name"), selectAllTitle()}});
    const QList<LocationFlatModel> places = searching() ? m_matches : m_children.value(m_currentParentId);
    for (const LocationFlatModel &place : places) {
        list.append(QVariantMap{{kind, QStringLiteral("place")},
                                {QStringLiteral("id"), place.id},
                                {QStringLiteral("name"), place.name},
                                {QStringLiteral("navigable"), isNavigable(place)}});
    }
    return list;
}

bool FilterLocationFieldState::allLeavesSelected() const
{
    // Without any leaves the loop finds nothing missing and the answer is true, which gives the
    // title its "حذف انتخاب" wording.
    const QSet<qint64> leaves = filterfield::collectLeafDescendants(m_currentParentId, m_children);
    for (qint64 id : leaves) {
        if (!m_selected.contains(id))
            return false;
    }
    return true;
}

QString FilterLocationFieldState::selectAllTitle() const
{
    const QString word = allLeavesSelected() ? QStringLiteral("حذف انتخاب") : QStringLiteral("انتخاب");
    // The current parent can be missing from the list, as when the root is only an id; the general
    // title is then used.
    const auto found = m_byId.constFind(m_currentParentId);
    const QString type = found == m_byId.constEnd() ? QString() : found->typeText();
    if (type == QLatin1String("city"))
        return word + QStringLiteral(" کل شهر ") + found->name;
    if (type == QLatin1String("province"))
        return word + QStringLiteral(" همه شهرهای ") + found->name;
    return word + QStringLiteral(" همه موارد");
}

QString FilterLocationFieldState::valueText() const
{
    return filterfield::locationValueText(m_selected, m_isMulti);
}

QString FilterLocationFieldState::label() const
{
    QHash<qint64, QString> names;
    for (auto it = m_byId.cbegin(); it != m_byId.cend(); ++it)
        names.insert(it.key(), it->name);
    return filterfield::locationLabel(m_selected, names);
}

void FilterLocationFieldState::emitValue()
{
    // Views that read the selection are notified before reported hands out the value and label.
    Q_EMIT selectionChanged();
    Q_EMIT reported(valueText(), label());
}

void FilterLocationFieldState::toggleLeaf(qint64 id)
{
    // The whole country and single places exclude each other; toggleAllIran keeps the same rule
    // from its side.
    m_selected.removeAll(filterfield::kWholeCountryId);
    if (m_selected.contains(id)) {
        m_selected.removeAll(id);
    } else {
        // With several places allowed, tapping 17 in 3, 17 leaves 3. With one place allowed,
        // tapping 17 while 3 is chosen replaces it, and tapping 17 again leaves nothing selected.
        if (!m_isMulti)
            m_selected.clear();
        m_selected.append(id);
    }
    emitValue();
}

void FilterLocationFieldState::toggleAllIran()
{
    if (m_selected.contains(filterfield::kWholeCountryId)) {
        m_selected.removeAll(filterfield::kWholeCountryId);
    } else {
        // Choosing the whole country drops every other place. Switching it off later does not
        // bring them back.
        m_selected.clear();
        m_selected.append(filterfield::kWholeCountryId);
    }
    emitValue();
}

void FilterLocationFieldState::toggleSelectAllInCurrent()
{
    // With leaves 3, 5, 9 and a selection of 5, 20, the first call adds the missing ones and gives
    // 5, 20, 3, 9. The second finds all leaves present and leaves only 20. Places outside this
    // level are not touched.
    const QSet<qint64> leaves = filterfield::collectLeafDescendants(m_currentParentId, m_children);
    const bool all = allLeavesSelected();
    m_selected.removeAll(filterfield::kWholeCountryId);
    if (all) {
        m_selected.removeIf([&leaves](qint64 id) { return leaves.contains(id); });
    } else {
        // Added in ascending order so the result does not depend on hashing.
        QList<qint64> sorted(leaves.cbegin(), leaves.cend());
        std::sort(sorted.begin(), sorted.end());
        for (qint64 id : std::as_const(sorted)) {
            if (!m_selected.contains(id))
                m_selected.append(id);
        }
    }
    emitValue();
}

QString FilterLocationFieldState::tapPlace(qint64 id)
{
    // An id that is not in the list counts as not navigable and is toggled like a leaf. The
    // returned word tells the caller which of the three things happened.
    const auto found = m_byId.constFind(id);
    if (found != m_byId.constEnd() && isNavigable(*found)) {
        if (searching()) {
            // A match can lie anywhere in the tree, so the levels walked before the search do not
            // lead to it and cannot serve as the way back.
            m_history.clear();
            m_currentParentId = id;
            m_searchText.clear();
            m_fieldText.clear();
            m_matches.clear();
            // Keeps an edit that is still waiting from running another search after the jump.
            m_timer.stop();
            Q_EMIT changed();
            Q_EMIT selectionChanged();
            Q_EMIT trailMoved();
            return QStringLiteral("jump");
        }
        // The old level has to be stored before it is overwritten, since goBack returns to the
        // last entry.
        m_history.append(m_currentParentId);
        m_currentParentId = id;
        Q_EMIT changed();
        Q_EMIT selectionChanged();
        Q_EMIT trailMoved();
        return QStringLiteral("open");
    }
    toggleLeaf(id);
    return QStringLiteral("toggle");
}

void FilterLocationFieldState::goBack()
{
    if (!m_history.isEmpty()) {
        m_currentParentId = m_history.takeLast();
        Q_EMIT changed();
        Q_EMIT selectionChanged();
    }
    // Emitted even when there was no level to go back to, unlike the other two signals.
    Q_EMIT trailMoved();
}

void FilterLocationFieldState::tapCrumb(const QVariant &id)
{
    const QVariant plain = plainVariant(id);
    if (plain.isNull() || !plain.isValid()) {
        m_history.clear();
        m_currentParentId = m_rootId;
    } else {
        const qint64 value = plain.toLongLong();
        m_currentParentId = value;
        // With history 1, 10 and current place 100, tapping crumb 10 makes 10 current and cuts the
        // history to 1, so going back next leads to 1. An id outside the history, such as the
        // current place's own crumb, leaves the history as it is.
        const qsizetype at = m_history.indexOf(value);
        if (at >= 0)
            m_history.resize(at);
    }
    Q_EMIT changed();
    Q_EMIT selectionChanged();
    Q_EMIT trailMoved();
}

void FilterLocationFieldState::onSearchChanged(const QString &fieldText)
{
    m_fieldText = fieldText;
    // Starting a running timer begins its interval anew, so quick typing keeps postponing
    // applySearch.
    m_timer.start();
}

void FilterLocationFieldState::applySearch()
{
    m_searchText = m_fieldText.trimmed();
    m_matches.clear();
    // Blank text leaves the matches empty. The browsing level is not touched by a search, so
    // clearing the text returns to the level where it began.
    if (!m_searchText.isEmpty()) {
        // Exactly as typed: letter case and letter forms count.
        for (const LocationFlatModel &place : std::as_const(m_byIdOrder)) {
            // Looks through the whole list and not only the current level, in the order the places
            // were given.
            if (place.name.contains(m_searchText))
                m_matches.append(place);
        }
    }
    Q_EMIT changed();
    Q_EMIT selectionChanged();
    Q_EMIT trailMoved();
}

}  // namespace velmora::ads
