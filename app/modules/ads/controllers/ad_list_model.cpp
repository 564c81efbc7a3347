/*
 * Serves listed ads to a view as one flat list, with each row available as a ready-made card map,
 * an id or the whole record. replaceAll and append pass incoming ads through unlistedAds first,
 * then change m_items between the matching begin and end calls and report how many rows they
 * added. The price and image helpers are static and work on a single ad, and card combines them
 * with the badge and text rules, so the view gets display texts instead of raw fields.
 */
#include "ad_list_model.h"

#include "modules/ads/models/listed_ads.h"

#include <QUrl>

namespace velmora::ads {

namespace {

const QString kNoPrice = QStringLiteral("قیمت نامشخص");

QVariantMap badgeMap(const AdBadge &badge)
{
    return {{QStringLiteral("label"), badge.label},
            {QStringLiteral("textColor"), badge.textQColor()},
            {QStringLiteral("backgroundColor"), badge.backgroundQColor()}};
}

}  // namespace

int AdListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant AdListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const AdModel &ad = m_items.at(index.row());
    switch (role) {
    case AdRole:
        // The map is built anew on each read of this role and is not cached.
        return card(ad);
    case AdIdRole:
        return ad.id;
    case RecordRole:
        return QVariant::fromValue(ad);
    default:
        return {};
    }
}

QHash<int, QByteArray> AdListModel::roleNames() const
{
    return {{AdRole, "ad"}, {AdIdRole, "adId"}, {RecordRole, "record"}};
}

int AdListModel::replaceAll(const QList<AdModel> &items)
{
    if (m_items.isEmpty() && items.isEmpty())
        return 0;
    // Rows removed and inserted rather than a reset: the view then also drops the rows it
    // is still building ahead of the scroll position instead of losing track of them.
    if (!m_items.isEmpty()) {
        // The last row is inclusive, hence size - 1; the check above keeps an empty list from
        // announcing a range that ends at -1.
        beginRemoveRows({}, 0, int(m_items.size()) - 1);
        m_items.clear();
        endRemoveRows();
    }
    const QList<AdModel> fresh = unlistedAds({}, items);
    if (!fresh.isEmpty()) {
        beginInsertRows({}, 0, int(fresh.size()) - 1);
        m_items = fresh;
        endInsertRows();
    }
    // This is emitted even when the new list is as long as the old one; only the case of both
    // being empty returns without a signal.
    Q_EMIT countChanged();
    return int(fresh.size());
}

int AdListModel::append(const QList<AdModel> &items)
{
    const QList<AdModel> fresh = unlistedAds(m_items, items);
    // Nothing new means no row signals at all, and the 0 tells the caller that the list did not
    // grow.
    if (fresh.isEmpty())
        return 0;
    // The position is taken before the list grows. With 20 rows and 5 fresh ads, rows 20 to 24 are
    // announced.
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_items += fresh;
    endInsertRows();
    Q_EMIT countChanged();
    return int(fresh.size());
}

QStringList AdListModel::usablePrices(const AdModel &ad)
{
    QStringList prices;
    for (const QString &price : ad.price) {
        // Trimming serves only the test; the price is kept as it was given.
        if (!price.trimmed().isEmpty())
            prices.append(price);
    }
    return prices;
}

QString AdListModel::mainPrice(const AdModel &ad)
{
    const QStringList prices = usablePrices(ad);
    return prices.isEmpty() ? kNoPrice : prices.first();
}

QString AdListModel::loadableImageUrl(const std::optional<QString> &address)
{
    if (!address)
        return {};
    const QUrl url(address->trimmed());
    const QString scheme = url.scheme().toLower();
    // A relative address such as "/img/a.jpg" has no host and gives "", as does a scheme other
    // than http or https.
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QVariantMap AdListModel::card(const AdModel &ad)
{
    const QStringList prices = usablePrices(ad);
    // This is the rule of mainPrice, repeated on the list already filtered here; the two must stay
    // in step.
    const QString main = prices.isEmpty() ? kNoPrice : prices.first();
    const bool rental = ad.mortgage && !ad.mortgage->isEmpty();

    QStringList further;
    // Counting starts at 1 because the first price is the main one. Prices 10, 12 and 15 give "•
    // 12   • 15" after joining; a rental card leaves this text empty.
    for (qsizetype i = 1; i < prices.size(); ++i)
        further.append(QStringLiteral("• ") + prices.at(i));

    QVariantList shown;
    QVariantList all;
    for (const AdBadge &badge : ad.badges)
        all.append(badgeMap(badge));
    // All of them when they fit; otherwise the first ones and a "+N" chip for the rest.
    const int shownCount = all.size() <= kVisibleBadges ? int(all.size()) : kVisibleBadges;
    // With two badges more than kVisibleBadges, the first kVisibleBadges are shown and
    // extraBadgeCount is 2; allBadges still carries the full list.
    shown = all.mid(0, shownCount);

    // The keys are plain strings that readers look up by name, so renaming one here gives no
    // compile error. Blank shop, time and place texts are turned into "", so one emptiness test
    // covers both cases.
    return {
        {QStringLiteral("id"), ad.id},
        {QStringLiteral("name"), ad.name},
        {QStringLiteral("imageUrl"), loadableImageUrl(ad.imageUrl)},
        {QStringLiteral("mainPrice"), main},
        {QStringLiteral("furtherPrices"), rental ? QString() : further.join(QStringLiteral("   "))},
        {QStringLiteral("isRental"), rental},
        {QStringLiteral("depositLine"),
         rental ? QStringLiteral("ودیعه: ") + *ad.mortgage + QStringLiteral(" تومان") : QString()},
        {QStringLiteral("rentLine"), rental ? QStringLiteral("اجاره: ") + main : QString()},
        {QStringLiteral("shopName"), ad.shopName.trimmed().isEmpty() ? QString() : ad.shopName},
        {QStringLiteral("timeText"),
         ad.publishedAtHuman.trimmed().isEmpty() ? QString() : ad.publishedAtHuman},
        {QStringLiteral("placeText"), ad.locations.trimmed().isEmpty() ? QString() : ad.locations},
        {QStringLiteral("badges"), shown},
        {QStringLiteral("extraBadgeCount"), int(all.size()) - shownCount},
        {QStringLiteral("allBadges"), all},
        {QStringLiteral("isPinned"), ad.isPinned},
    };
}

}  // namespace velmora::ads
