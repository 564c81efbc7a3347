/*
 * Keeps a list of ads and works out their display texts on demand: data() picks the row and sends
 * title, price and picture through the static helpers, while the stored ads stay as they arrived.
 * Changes to the list go through replaceAll, append, insert and removeAt, which wrap them in the
 * begin and end calls that attached views rely on and then emit countChanged.
 */
#include "saved_ad_list_model.h"

#include "modules/ads/models/listed_ads.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace velmora::bookmarks {

int SavedAdListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and a row has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QString SavedAdListModel::displayTitle(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("بدون عنوان") : name;
}

QString SavedAdListModel::cleanPrice(const QStringList &price)
{
    // The prices "[100]" and "200" first become "[100] - 200", then "100 - 200" once the brackets
    // are gone.
    QString text = price.isEmpty() ? QStringLiteral("قیمت توافقی") : price.join(QStringLiteral(" - "));
    static const QRegularExpression brackets(QStringLiteral("[\\[\\](){}]"));
    text.remove(brackets);
    return text.trimmed();
}

QString SavedAdListModel::loadableImage(const std::optional<QString> &url)
{
    const QString trimmed = url.value_or(QString()).trimmed();
    const QString scheme = QUrl(trimmed).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? trimmed : QString();
}

QVariant SavedAdListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ads::AdModel &ad = m_items.at(index.row());
    switch (role) {
    case AdIdRole: return ad.id;
    case TitleRole: return displayTitle(ad.name);
    case LocationsRole: return ad.locations;
    case PriceTextRole: return cleanPrice(ad.price);
    case ImageUrlRole: return loadableImage(ad.imageUrl);
    case PublishedRole: return ad.publishedAtHuman;
    default: return {};
    }
}

QHash<int, QByteArray> SavedAdListModel::roleNames() const
{
    return {{AdIdRole, "adId"},         {TitleRole, "title"},       {LocationsRole, "locations"},
            {PriceTextRole, "priceText"}, {ImageUrlRole, "imageUrl"}, {PublishedRole, "publishedAtHuman"}};
}

int SavedAdListModel::indexOf(qint64 id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

int SavedAdListModel::replaceAll(const QList<ads::AdModel> &items)
{
    beginResetModel();
    // The empty first list stands for "nothing listed yet": the old rows are being thrown away and
    // must not hold back an ad that comes again.
    m_items = ads::unlistedAds({}, items, ads::RowIdentity::Ad);
    endResetModel();
    Q_EMIT countChanged();
    return int(m_items.size());
}

int SavedAdListModel::append(const QList<ads::AdModel> &items)
{
    const QList<ads::AdModel> fresh = ads::unlistedAds(m_items, items, ads::RowIdentity::Ad);
    // Without a fresh row the range below would end before it begins, which beginInsertRows does
    // not allow.
    if (fresh.isEmpty())
        return 0;
    // Both ends are inclusive: 15 rows and 3 fresh ones give 15 to 17.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + fresh.size() - 1));
    m_items.append(fresh);
    endInsertRows();
    Q_EMIT countChanged();
    return int(fresh.size());
}

void SavedAdListModel::insert(int row, const ads::AdModel &item)
{
    row = qBound(0, row, int(m_items.size()));
    beginInsertRows({}, row, row);
    m_items.insert(row, item);
    endInsertRows();
    Q_EMIT countChanged();
}

void SavedAdListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

}  // namespace velmora::bookmarks
