/*
 * Presents an optional back tile, the controller's categories and an optional "همه" tile as one
 * flat list of rows. The rows come from m_categories, a copy that takeCategories refreshes when
 * the controller emits levelChanged or is exchanged, while the two flags each add or remove a
 * single row. data tells the three kinds apart by position alone, so rowCount, categoryRow and the
 * row numbers announced by the setters must agree on the same order.
 */
#include "category_tile_model.h"

#include "ads_controller.h"

namespace velmora::ads {

int CategoryTileModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_categories.size()) + (m_showBack ? 1 : 0) + (m_showAll ? 1 : 0);
}

QVariantMap CategoryTileModel::get(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const QModelIndex at = index(row);
    return {{QStringLiteral("kind"), data(at, KindRole)},
            {QStringLiteral("id"), data(at, TileIdRole)},
            {QStringLiteral("name"), data(at, NameRole)},
            {QStringLiteral("icon"), data(at, IconRole)}};
}

QVariant CategoryTileModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= rowCount())
        return {};
    if (m_showBack && row == 0) {
        switch (role) {
        case KindRole: return QStringLiteral("back");
        case TileIdRole: return kBackId;
        case NameRole: return QStringLiteral("برگشت");
        case IconRole: return QStringList();
        default: return {};
        }
    }
    // With the back tile and 3 categories, row 3 gives 2, the last category, and row 4 gives 3,
    // which is past the list and so the "همه" tile. rowCount admits that row only while m_showAll
    // is set.
    const int at = categoryRow(row);
    if (at >= m_categories.size()) {
        switch (role) {
        case KindRole: return QStringLiteral("all");
        case TileIdRole: return kAllId;
        case NameRole: return QStringLiteral("همه");
        case IconRole: return QStringList();
        default: return {};
        }
    }
    const CategoryModel &category = m_categories.at(at);
    switch (role) {
    case KindRole: return QStringLiteral("category");
    case TileIdRole: return category.id;
    case NameRole: return category.name;
    case IconRole: return category.icon;
    default: return {};
    }
}

QHash<int, QByteArray> CategoryTileModel::roleNames() const
{
    return {{KindRole, "kind"}, {TileIdRole, "tileId"}, {NameRole, "name"}, {IconRole, "icon"}};
}

void CategoryTileModel::setController(AdsController *controller)
{
    if (m_controller == controller)
        return;
    // Without this the former controller's levelChanged would go on triggering takeCategories.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &AdsController::levelChanged, this, &CategoryTileModel::takeCategories);
    takeCategories();
    Q_EMIT controllerChanged();
}

void CategoryTileModel::takeCategories()
{
    const QList<CategoryModel> categories = m_controller ? m_controller->categories() : QList<CategoryModel>();
    // The same level again changes nothing: no tile is rebuilt under a finger.
    if (categories == m_categories)
        return;
    beginResetModel();
    m_categories = categories;
    endResetModel();
    Q_EMIT countChanged();
}

void CategoryTileModel::setShowBack(bool show)
{
    if (m_showBack == show)
        return;
    if (show) {
        // The flag flips between the begin and end calls, because views expect rowCount to change
        // exactly there.
        beginInsertRows({}, 0, 0);
        m_showBack = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        m_showBack = false;
        endRemoveRows();
    }
    Q_EMIT showBackChanged();
    Q_EMIT countChanged();
}

void CategoryTileModel::setShowAll(bool show)
{
    if (m_showAll == show)
        return;
    // m_showAll is left out of the sum, so the same row number serves for inserting and for
    // removing the tile.
    const int row = int(m_categories.size()) + (m_showBack ? 1 : 0);
    if (show) {
        beginInsertRows({}, row, row);
        m_showAll = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_showAll = false;
        endRemoveRows();
    }
    Q_EMIT showAllChanged();
    Q_EMIT countChanged();
}

}  // namespace velmora::ads
