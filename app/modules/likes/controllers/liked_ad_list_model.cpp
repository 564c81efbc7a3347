/*
 * Holds the liked ads as a flat list and serves their display texts by role. A first page comes in
 * through replaceAll and further pages through append; both let ads::unlistedAds pick the rows to
 * keep and return how many were added. Texts are worked out when data is called, not stored, so
 * the rows stay as received. get collects the same roles into a map.
 */
#include "liked_ad_list_model.h"

#include "modules/ads/models/listed_ads.h"

#include "core/utils/digit_helpers.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace velmora::likes {

int LikedAdListModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent has none to report.
    return parent.isValid() ? 0 : int(m_items.size());
}

QString LikedAdListModel::displayTitle(const QString &name)
{
    // Only a blank name is replaced; another name is returned untrimmed.
    return name.trimmed().isEmpty() ? QStringLiteral("بدون عنوان") : name;
}

QString LikedAdListModel::priceText(const QStringList &price)
{
    QString text = price.isEmpty() ? QStringLiteral("قیمت توافقی") : price.join(QStringLiteral(" - "));
    static const QRegularExpression brackets(QStringLiteral("[\\[\\](){}]"));
    // Brackets go after joining and before trimming, since removing them can bare spaces at the
    // ends: ["[ 100 ]", "200"] becomes " 100  - 200" and then starts at the first digit.
    text.remove(brackets);
    return toPersianDigits(text.trimmed());
}

QString LikedAdListModel::loadableImage(const std::optional<QString> &url)
{
    const QString trimmed = url.value_or(QString()).trimmed();
    const QString scheme = QUrl(trimmed).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? trimmed : QString();
}

QVariant LikedAdListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ads::AdModel &ad = m_items.at(index.row());
    switch (role) {
    case AdIdRole: return ad.id;
    case NameRole: return ad.name;
    case TitleRole: return displayTitle(ad.name);
    case LocationsRole: return ad.locations;
    case PriceTextRole: return priceText(ad.price);
    case ImageUrlRole: return loadableImage(ad.imageUrl);
    case LikerIdRole: return ad.ownerId;
    case LikerNameRole: return ad.ownerName.isEmpty() ? QStringLiteral("کاربر مهمان") : ad.ownerName;
    case SheetLikerRole: return ad.ownerName.isEmpty() ? QStringLiteral("نام موجود نیست") : ad.ownerName;
    default: return {};
    }
}

QHash<int, QByteArray> LikedAdListModel::roleNames() const
{
    return {{AdIdRole, "adId"},         {NameRole, "name"},         {TitleRole, "title"},
            {LocationsRole, "locations"}, {PriceTextRole, "priceText"}, {ImageUrlRole, "imageUrl"},
            {LikerIdRole, "likerId"},   {LikerNameRole, "likerName"}, {SheetLikerRole, "sheetLikerName"}};
}

QVariantMap LikedAdListModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_items.size())
        return map;
    const QHash<int, QByteArray> names = roleNames();
    // Walks roleNames, so a role added there and in data reaches this map without a change here.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

int LikedAdListModel::replaceAll(const QList<ads::AdModel> &items)
{
    // The rows may change only between the begin and end calls, which tell attached views to drop
    // what they know of the old rows.
    beginResetModel();
    m_items = ads::unlistedAds({}, items, ads::RowIdentity::Like);
    endResetModel();
    Q_EMIT countChanged();
    return int(m_items.size());
}

int LikedAdListModel::append(const QList<ads::AdModel> &items)
{
    const QList<ads::AdModel> fresh = ads::unlistedAds(m_items, items, ads::RowIdentity::Like);
    // An empty insert has no valid row range, and countChanged would announce nothing new. The 0
    // tells the caller that the page brought no new row.
    if (fresh.isEmpty())
        return 0;
    // The range is inclusive and needs the size before the append: 20 rows and 5 fresh ones give
    // 20 to 24.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + fresh.size() - 1));
    m_items.append(fresh);
    endInsertRows();
    Q_EMIT countChanged();
    return int(fresh.size());
}

}  // namespace velmora::likes
