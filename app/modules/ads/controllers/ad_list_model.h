#pragma once

#include "modules/ads/models/ads_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace velmora::ads {

// The loaded ads as list rows. Appending a page inserts rows at the end, so the view keeps
// its scroll position; a reload removes the rows and inserts the new ones. An ad already
// listed is not listed again (unlistedAds: the same id above 0; pages shift when ads are
// added on the service meanwhile). Each row also carries what its card shows,
// worked out here (prices, rental lines, the badges that fit, a picture address that may
// be loaded), so the card holds no rules of its own.
class AdListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        AdRole = Qt::UserRole + 1,  // the card's values (see card())
        AdIdRole,
        RecordRole,                 // the AdModel itself
    };

    // The badges drawn on the picture before the "+N" chip takes over.
    static constexpr int kVisibleBadges = 2;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<AdModel> &items() const { return m_items; }
    // Both answer how many rows they added.
    int replaceAll(const QList<AdModel> &items);
    int append(const QList<AdModel> &items);
    void clear() { replaceAll({}); }

    // What one card shows, as a map the view reads: id, name, imageUrl, mainPrice,
    // furtherPrices, isRental, depositLine, rentLine, shopName, timeText, placeText,
    // badges (the shown ones), extraBadgeCount, allBadges, isPinned.
    static QVariantMap card(const AdModel &ad);

    // The prices worth showing: those whose trimmed text is not empty, in order.
    static QStringList usablePrices(const AdModel &ad);
    // The first usable price, or "قیمت نامشخص".
    static QString mainPrice(const AdModel &ad);
    // Only http and https addresses are loaded; anything else gives "" (the placeholder).
    static QString loadableImageUrl(const std::optional<QString> &address);

Q_SIGNALS:
    void countChanged();

private:
    QList<AdModel> m_items;
};

}  // namespace velmora::ads
