#pragma once

#include "modules/likes/controllers/liked_ad_list_model.h"
#include "modules/likes/data/likes_repository.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora::likes {

// The state of the likes screen: the likes on the user's ads page by page (15 a page). One
// per screen; it dies with the screen and later answers are dropped. One load runs at a time:
// fetch while loading returns at once.
class LikesController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(velmora::likes::LikedAdListModel *model READ model CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)

public:
    explicit LikesController(QObject *parent = nullptr);
    // Takes ownership of `repository`.
    explicit LikesController(LikesRepository *repository, QObject *parent = nullptr);

    LikedAdListModel *model() { return &m_items; }
    QList<ads::AdModel> items() const { return m_items.items(); }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<nlohmann::ordered_json> &pagination() const { return m_pagination; }

    // Loads the first page again (refresh) or the next one; `done` runs when the load has
    // ended (at once when one is already running).
    void fetch(bool refresh, std::function<void()> done);
    Q_INVOKABLE void fetch(bool refresh) { fetch(refresh, nullptr); }
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void refresh() { fetch(true, nullptr); }

Q_SIGNALS:
    void changed();
    // Each end of a list load (ends the pull-to-refresh indicator).
    void fetchEnded();

private:
    LikesRepository *m_repository;
    LikedAdListModel m_items;
    bool m_isLoading = false;
    bool m_hasMore = true;
    int m_page = 1;
    std::optional<QString> m_error;
    std::optional<nlohmann::ordered_json> m_pagination;
};

}  // namespace velmora::likes
