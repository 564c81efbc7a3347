#include "likes_controller.h"

#include "modules/ads/models/listed_ads.h"

namespace velmora::likes {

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

LikesController::LikesController(QObject *parent) : LikesController(new LikesRepository, parent) {}

LikesController::LikesController(LikesRepository *repository, QObject *parent)
    : QObject(parent), m_repository(repository), m_items(this)
{
    m_repository->setParent(this);
}

void LikesController::fetch(bool refresh, std::function<void()> done)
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
    Q_EMIT changed();
    const int asked = m_page;
    m_repository->fetchLikedAds(asked, this, [this, asked, done](const ApiResultOf<QList<ads::AdModel>> &result) {
        if (result.ok()) {
            m_pagination = m_repository->pagination();
            const QList<ads::AdModel> &ads = result.value();
            const qint64 current = intOf(m_pagination, "current_page").value_or(asked);
            const qint64 last = intOf(m_pagination, "last_page").value_or(current);
            const int added = asked == 1 ? m_items.replaceAll(ads) : m_items.append(ads);
            // A page at or past the last that adds no row ends the paging: a service may
            // answer a page past the end with the last page again, its time texts moved on,
            // and every scroll at the list's end would ask for it again.
            m_hasMore = velmora::ads::pagingGoesOn(current, last, ads.size(), added, LikesRepository::kPageSize);
            m_page = int(current + 1);
            m_error.reset();
        } else {
            m_error = result.error().toString();
        }
        m_isLoading = false;
        Q_EMIT changed();
        Q_EMIT fetchEnded();
        if (done)
            done();
    });
}

void LikesController::loadMore()
{
    if (m_hasMore && !m_isLoading)
        fetch(false, nullptr);
}

}  // namespace velmora::likes
