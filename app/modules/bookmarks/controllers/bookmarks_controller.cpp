#include "bookmarks_controller.h"

#include "modules/ads/models/listed_ads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcBookmarks, "velmora.bookmarks", QtWarningMsg)
}  // namespace

namespace velmora::bookmarks {

using nlohmann::ordered_json;

namespace {

// An integer of the pagination block: a whole JSON number, or none.
std::optional<qint64> intOf(const std::optional<ordered_json> &block, const char *key)
{
    if (!block || !block->is_object() || !block->contains(key))
        return std::nullopt;
    const ordered_json &value = block->at(key);
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float() && value.get<double>() == double(qint64(value.get<double>())))
        return qint64(value.get<double>());
    return std::nullopt;
}

}  // namespace

BookmarksController::BookmarksController(QObject *parent)
    : BookmarksController(new BookmarksRepository, parent)
{
}

BookmarksController::BookmarksController(BookmarksRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository), m_items(this)
{
    m_repository->setParent(this);
}

QVariantMap BookmarksController::paginationMap() const
{
    if (!m_pagination)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(m_pagination->dump())).object().toVariantMap();
}

void BookmarksController::fetch(bool refresh, std::function<void()> done)
{
    if (m_isLoading) {
        if (done)
            done();
        return;
    }
    m_isLoading = true;
    if (refresh) {
        m_page = 1;
        m_hasMore = true;
        m_error.reset();
        m_pagination.reset();
        m_items.replaceAll({});
    }
    // Also for a further page: the list's end shows that it loads.
    notify();
    const int asked = m_page;
    m_repository->fetchBookmarkedAds(asked, this, [this, asked, done](const ApiResultOf<QList<ads::AdModel>> &result) {
        if (result.ok()) {
            m_pagination = m_repository->pagination();
            const QList<ads::AdModel> &ads = result.value();
            const qint64 current = intOf(m_pagination, "current_page").value_or(asked);
            const qint64 last = intOf(m_pagination, "last_page").value_or(current);
            const int added = asked == 1 ? m_items.replaceAll(ads) : m_items.append(ads);
            // A page at or past the last that adds no row ends the paging: a service may
            // answer a page past the end with the last page again, its time texts moved on,
            // and every scroll at the list's end would ask for it again.
            m_hasMore = velmora::ads::pagingGoesOn(current, last, ads.size(), added, BookmarksRepository::kPageSize);
            m_page = int(current + 1);
            m_error.reset();
        } else {
            m_error = result.error().toString();
        }
        m_isLoading = false;
        notify();
        Q_EMIT fetchEnded();
        if (done)
            done();
    });
}

void BookmarksController::loadMore()
{
    if (m_hasMore && !m_isLoading)
        fetch(false, nullptr);
}

void BookmarksController::removeFromBookmarks(qint64 adId, std::function<void(bool)> done)
{
    const int row = m_items.indexOf(adId);
    if (row < 0) {
        // Later, like every other outcome.
        QMetaObject::invokeMethod(this, [done] { if (done) done(false); }, Qt::QueuedConnection);
        return;
    }
    const ads::AdModel removed = m_items.items().at(row);
    m_items.removeAt(row);
    notify();
    // Back at its place (or at the end of a shorter list), unless a reload brought it back.
    auto putBack = [this, row, removed] {
        if (m_items.indexOf(removed.id) < 0)
            m_items.insert(qMin(row, m_items.count()), removed);
    };
    m_repository->toggleAdBookmark(adId, this, [this, done, putBack](const ApiResultOf<BookmarkToggleResponse> &result) {
        if (result.ok() && !result.value().bookmarked) {
            if (done)
                done(true);
            return;
        }
        putBack();
        if (!result.ok())
            m_error = result.error().toString();
        notify();
        if (done)
            done(false);
    });
}

void BookmarksController::removeFromBookmarks(qint64 adId, const QJSValue &onDone)
{
    removeFromBookmarks(adId, [onDone](bool removed) {
        if (!onDone.isCallable())
            return;
        QJSValue callback = onDone;
        if (callback.call({QJSValue(removed)}).isError())
            qCWarning(lcBookmarks, "[bookmarks] the removal callback failed");
    });
}

}  // namespace velmora::bookmarks
