#pragma once

#include "modules/follows/models/ad_card_model.h"

#include <QAbstractListModel>
#include <QList>

namespace velmora::follows {

// A follows ad list as rows for the cards. Each row carries what the card shows, worked out
// by AdCardModel: title, place, owner, price lines, picture address, status pill.
class AdCardListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        AdIdRole = Qt::UserRole + 1,
        TitleRole,
        PlaceRole,
        OwnerRole,
        PricesRole,       // list of texts, at least one
        ImageUrlRole,     // an http(s) address, or ""
        StatusLabelRole,
        StatusColorRole,
        StatusIconRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<AdCardModel> &items() const { return m_items; }
    // The row of the first ad with this id, or -1.
    int indexOf(qint64 id) const;

    void replaceAll(const QList<AdCardModel> &items);
    void append(const QList<AdCardModel> &items);
    void insert(int row, const AdCardModel &item);
    void removeAt(int row);

    // One row as a map with the role names as keys (for a sheet that outlives the row).
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<AdCardModel> m_items;
};

}  // namespace velmora::follows
