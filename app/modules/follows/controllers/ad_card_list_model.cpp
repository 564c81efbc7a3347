/*
 * Serves a list of ad cards to QML views, row by row and role by role. The rows are stored as
 * given, and data() asks the card for each text when a view wants it. The four changing methods
 * announce their range before touching the list and emit countChanged after it, so views and the
 * count property stay in step. get() builds its map from the same roles, so it agrees with what a
 * delegate sees.
 */
#include "ad_card_list_model.h"

namespace velmora::follows {

int AdCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant AdCardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const AdCardModel &ad = m_items.at(index.row());
    switch (role) {
    case AdIdRole:
        return ad.id;
    case TitleRole:
        return ad.displayTitle();
    case PlaceRole:
        return ad.displayPlace();
    case OwnerRole:
        return ad.displayOwner();
    case PricesRole:
        return ad.extractPrices();
    case ImageUrlRole:
        return ad.safeImageUrl();
    case StatusLabelRole:
        // Label, colour and icon come from the same two fields through the same function, so the
        // three parts of the pill match.
        return AdCardModel::statusMeta(ad.status, ad.verified).label;
    case StatusColorRole:
        return AdCardModel::statusMeta(ad.status, ad.verified).color;
    case StatusIconRole:
        return AdCardModel::statusMeta(ad.status, ad.verified).icon;
    default:
        return {};
    }
}

QHash<int, QByteArray> AdCardListModel::roleNames() const
{
    return {{AdIdRole, "adId"},
            {TitleRole, "title"},
            {PlaceRole, "place"},
            {OwnerRole, "owner"},
            {PricesRole, "prices"},
            {ImageUrlRole, "imageUrl"},
            {StatusLabelRole, "statusLabel"},
            {StatusColorRole, "statusColor"},
            {StatusIconRole, "statusIcon"}};
}

int AdCardListModel::indexOf(qint64 id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

void AdCardListModel::replaceAll(const QList<AdCardModel> &items)
{
    beginResetModel();
    // Taken as they are, repeats included; with a repeated id, indexOf finds the upper row.
    m_items = items;
    endResetModel();
    Q_EMIT countChanged();
}

void AdCardListModel::append(const QList<AdCardModel> &items)
{
    // An empty range cannot be announced: with 5 rows it would run from 5 to 4.
    if (items.isEmpty())
        return;
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
    Q_EMIT countChanged();
}

void AdCardListModel::insert(int row, const AdCardModel &item)
{
    // A row equal to the size is allowed and means the end. In a list of 3, row 7 becomes 3 and
    // row -1 becomes 0.
    row = qBound(0, row, int(m_items.size()));
    beginInsertRows({}, row, row);
    m_items.insert(row, item);
    endInsertRows();
    Q_EMIT countChanged();
}

void AdCardListModel::removeAt(int row)
{
    // A row outside the list is ignored without a signal, so a caller may pass on the -1 of
    // indexOf.
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

QVariantMap AdCardListModel::get(int row) const
{
    QVariantMap map;
    // A row outside the list gives an empty map, not one with empty values.
    if (row < 0 || row >= m_items.size())
        return map;
    const auto roles = roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

}  // namespace velmora::follows
