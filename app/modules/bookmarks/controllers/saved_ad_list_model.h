#pragma once

#include "modules/ads/models/ads_model.h"

#include <QAbstractListModel>
#include <QList>

namespace velmora::bookmarks {

// The saved ads as rows for the saved card, with the texts it shows worked out here.
class SavedAdListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        AdIdRole = Qt::UserRole + 1,
        TitleRole,       // the name, else "بدون عنوان"
        LocationsRole,
        PriceTextRole,   // cleanPrice
        ImageUrlRole,    // the trimmed address when http(s), else ""
        PublishedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<ads::AdModel> &items() const { return m_items; }
    int indexOf(qint64 id) const;
    // Both answer how many rows they added: a row already listed is not listed again
    // (ads::unlistedAds).
    int replaceAll(const QList<ads::AdModel> &items);
    int append(const QList<ads::AdModel> &items);
    void insert(int row, const ads::AdModel &item);
    void removeAt(int row);

    static QString displayTitle(const QString &name);
    // The price texts joined by " - " (or "قیمت توافقی" when none), without any bracket or
    // parenthesis or brace, trimmed. Digits stay as they came.
    static QString cleanPrice(const QStringList &price);
    static QString loadableImage(const std::optional<QString> &url);

Q_SIGNALS:
    void countChanged();

private:
    QList<ads::AdModel> m_items;
};

}  // namespace velmora::bookmarks
