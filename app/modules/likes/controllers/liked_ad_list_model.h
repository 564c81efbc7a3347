#pragma once

#include "modules/ads/models/ads_model.h"

#include <QAbstractListModel>
#include <QList>

namespace velmora::likes {

// The likes as rows for the like card and its sheet, with the texts they show worked out here.
class LikedAdListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        AdIdRole = Qt::UserRole + 1,
        NameRole,        // as sent (the sheet shows it unchanged)
        TitleRole,       // the name, else "بدون عنوان"
        LocationsRole,
        PriceTextRole,   // priceText
        ImageUrlRole,    // the trimmed address when http(s), else ""
        LikerIdRole,     // the id of the user who liked the ad; 0 or less for none
        LikerNameRole,   // the card's: the name, else "کاربر مهمان"
        SheetLikerRole,  // the sheet's: the name, else "نام موجود نیست"
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<ads::AdModel> &items() const { return m_items; }
    // Both answer how many rows they added: a row already listed is not listed again
    // (ads::unlistedAds).
    int replaceAll(const QList<ads::AdModel> &items);
    int append(const QList<ads::AdModel> &items);

    // One row as a map with the role names as keys (the sheet outlives the row).
    Q_INVOKABLE QVariantMap get(int row) const;

    static QString displayTitle(const QString &name);
    // The price texts joined by " - " (or "قیمت توافقی" when none), without brackets,
    // parentheses or braces, trimmed, with the ASCII digits written as Persian digits.
    static QString priceText(const QStringList &price);
    static QString loadableImage(const std::optional<QString> &url);

Q_SIGNALS:
    void countChanged();

private:
    QList<ads::AdModel> m_items;
};

}  // namespace velmora::likes
