#pragma once

#include "modules/bookmarks/controllers/saved_ad_list_model.h"
#include "modules/bookmarks/data/bookmarks_repository.h"

#include <QJSValue>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora::bookmarks {

// The state of the saved-ads screen: the saved ads page by page (15 a page) and the removal
// of one ad from them. One per screen; it dies with the screen and later answers are dropped.
// One list load runs at a time: fetch while loading returns at once. Removals are optimistic
// and may overlap; a refused one puts its ad back, unless a row with that id is there again.
class BookmarksController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::bookmarks::SavedAdListModel *model READ model CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QVariantMap pagination READ paginationMap NOTIFY changed)

public:
    explicit BookmarksController(QObject *parent = nullptr);
    // Takes ownership of `repository`.
    explicit BookmarksController(BookmarksRepository *repository, QObject *parent = nullptr);

    SavedAdListModel *model() { return &m_items; }
    QList<ads::AdModel> items() const { return m_items.items(); }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }
    QVariantMap paginationMap() const;

    // Loads the first page again (refresh) or the next one; `done` runs when the load has
    // ended (at once when one is already running).
    void fetch(bool refresh, std::function<void()> done);
    Q_INVOKABLE void fetch(bool refresh) { fetch(refresh, nullptr); }
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void refresh() { fetch(true, nullptr); }
    // `done(removed)`: true when the ad left the saved list for good.
    void removeFromBookmarks(qint64 adId, std::function<void(bool removed)> done);
    Q_INVOKABLE void removeFromBookmarks(qint64 adId, const QJSValue &onDone);

Q_SIGNALS:
    void changed();
    // Each end of a list load (ends the pull-to-refresh indicator).
    void fetchEnded();

private:
    void notify() { Q_EMIT changed(); }

    BookmarksRepository *m_repository;
    SavedAdListModel m_items;
    bool m_isLoading = false;
    bool m_hasMore = true;
    int m_page = 1;
    std::optional<QString> m_error;
    std::optional<nlohmann::ordered_json> m_pagination;
};

}  // namespace velmora::bookmarks
