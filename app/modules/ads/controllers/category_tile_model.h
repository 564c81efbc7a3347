#pragma once

#include "modules/ads/models/category_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora::ads {

class AdsController;

// The tiles of the category grid as list rows, for a view that builds only the tiles in sight:
// the back tile (when shown), one tile per category of the level the controller holds, and
// "همه" (when shown). The rows are replaced only when the level's categories change, read
// straight from the controller, so a level of thousands of categories is not copied into the
// views at every notification of the controller.
class CategoryTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::ads::AdsController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool showBack READ showBack WRITE setShowBack NOTIFY showBackChanged)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The ids of the back and "همه" tiles.
    static constexpr qint64 kBackId = -1;
    static constexpr qint64 kAllId = -999;

    enum Role { KindRole = Qt::UserRole + 1, TileIdRole, NameRole, IconRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    AdsController *controller() const { return m_controller; }
    void setController(AdsController *controller);
    bool showBack() const { return m_showBack; }
    void setShowBack(bool show);
    bool showAll() const { return m_showAll; }
    void setShowAll(bool show);
    int count() const { return rowCount(); }

    // {kind, id, name, icon} of a row; empty out of range.
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void controllerChanged();
    void showBackChanged();
    void showAllChanged();
    void countChanged();

private:
    void takeCategories();
    int categoryRow(int row) const { return row - (m_showBack ? 1 : 0); }

    QPointer<AdsController> m_controller;
    QList<CategoryModel> m_categories;
    bool m_showBack = false;
    bool m_showAll = false;
};

}  // namespace velmora::ads
