/*
 * Holds the state of two pages, the user's own network and another user's profile, and fills it
 * from repository answers. A load raises its flag, notifies, asks the repository, and on the
 * answer stores the rows or the failure, lowers the flag, notifies again and runs the caller's
 * `ended`. After dispose() late answers change no list and emit nothing. Account loads also carry
 * a generation number that clearAccountData raises, so answers for an earlier account are dropped.
 * Deleting an own ad takes its row away first and puts it back when the service refuses.
 */
#include "follows_controller.h"

#include <QLoggingCategory>

#include <algorithm>

#include <memory>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcFollows, "velmora.follows", QtWarningMsg)
}  // namespace

namespace velmora::follows {

namespace {

const QString kNameKey = QStringLiteral("auth_user_name");
const QString kAvatarKey = QStringLiteral("auth_user_avatar");

int pageSizeOf(const PaginationModel &pagination)
{
    // Asks for the page size of the last answer again. The limit is applied in 64 bits, before the
    // narrowing to int: 5000 gives 1000, while 0 or less gives the default.
    return pagination.perPage > 0 ? int(qMin<qint64>(pagination.perPage, 1000))
                                  : FollowsController::kDefaultPageSize;
}

// Calls `done` once after `count` calls of the returned function.
std::function<void()> afterAll(int count, std::function<void()> done)
{
    // Shared, because each load holds its own copy of the returned function and they must count
    // down the same number: 3, 2, 1, then `done` at 0. A load whose answer is dropped does not
    // count down, so `done` stays unrun for that round.
    auto left = std::make_shared<int>(count);
    return [left, done = std::move(done)] {
        if (--*left == 0 && done)
            done();
    };
}

}  // namespace

FollowsController::FollowsController(QObject *parent)
    : FollowsController(new FollowsRepository, platform::messenger(), parent)
{
}

FollowsController::FollowsController(FollowsRepository *repository, engine::BinaryMessenger *messenger,
                                     QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_preferences(messenger),
      m_followingFeed(this),
      m_myAds(this),
      m_targetAds(this)
{
    // The QObject parent owns the repository from here on, whichever constructor brought it in.
    m_repository->setParent(this);
}

FollowsController::~FollowsController()
{
    // Silences notify() for whatever still runs while the members are torn down.
    m_disposed = true;
}

void FollowsController::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void FollowsController::dispose()
{
    m_disposed = true;
}

void FollowsController::clearAccountData()
{
    if (m_disposed)
        return;
    // Makes answers still on their way stale: each account load compares the number it captured
    // with this one. A stale answer returns before it lowers its loading flag, which is why the
    // flags are lowered by hand below. The profile page's state is not touched.
    ++m_accountGeneration;
    m_error.reset();
    m_myDisplayName = QStringLiteral("کاربر");
    m_myAvatarUrl.reset();
    m_followersCount = 0;
    m_followingsCount = 0;
    m_followers.clear();
    m_followings.clear();
    m_loadingCounts = false;
    m_followingFeed.replaceAll({});
    m_followingFeedPagination = PaginationModel::empty(kDefaultPageSize);
    m_loadingFollowingFeed = false;
    m_myAds.replaceAll({});
    m_myAdsPagination = PaginationModel::empty(kDefaultPageSize);
    m_loadingMyAds = false;
    m_deletedSinceLoad = 0;
    m_deletingAdIds.clear();
    m_countsFailure.reset();
    m_followingFeedFailure.reset();
    m_myAdsFailure.reset();
    notify();
}

void FollowsController::clearTargetError()
{
    // All loads share m_error, so a successful ads load would wipe the reason why the profile is
    // missing. While no profile is there, its own failure is put back instead; if it has none yet,
    // m_error ends up empty.
    if (m_targetUserId && !m_targetProfile)
        m_error = m_targetProfileError;
    else
        m_error.reset();
}

// ---- Read-outs ------------------------------------------------------------------------------

QString FollowsController::myAvatarUrl() const
{
    const QString url = m_myAvatarUrl.value_or(QString());
    // The stored address stays as it is; QML gets an empty text when it cannot be loaded.
    return isLoadableImageUrl(url) ? url : QString();
}

QVariantList FollowsController::followers() const
{
    QVariantList rows;
    for (const FollowUserItem &user : m_followers)
        rows.append(user.toVariant());
    return rows;
}

QVariantList FollowsController::followings() const
{
    QVariantList rows;
    for (const FollowUserItem &user : m_followings)
        rows.append(user.toVariant());
    return rows;
}

int FollowsController::myPostsCount() const
{
    // Without a usable total the loaded rows are counted. Otherwise the total is that of the last
    // load, so later deletions are taken off: 40 with 2 deleted gives 38, and never less than 0.
    if (m_myAdsPagination.total < 1)
        return m_myAds.count();
    return std::max(0, int(m_myAdsPagination.total) - m_deletedSinceLoad);
}

QVariantList FollowsController::deletingAdIdList() const
{
    QVariantList ids;
    for (qint64 id : m_deletingAdIds)
        ids.append(id);
    return ids;
}

QVariantMap FollowsController::targetProfileMap() const
{
    return m_targetProfile ? m_targetProfile->toVariant() : QVariantMap();
}

// ---- Network page -------------------------------------------------------------------------

void FollowsController::initMyPage()
{
    if (m_disposed)
        return;
    m_error.reset();
    const quint64 generation = m_accountGeneration;
    // The steps run in order: name, then picture, then the three loads together. Each step checks
    // the generation again, because the account may have changed while it waited.
    m_preferences.getString(kNameKey, this, [this, generation](const platform::PlatformResult<std::optional<QString>> &name) {
        if (m_disposed || generation != m_accountGeneration)
            return;
        // A failed or blank read leaves the name shown so far, so the page is never without one.
        // The picture below is handled the other way: a failed or blank read clears it.
        const QString stored = name.ok ? name.value.value_or(QString()).trimmed() : QString();
        if (!stored.isEmpty())
            m_myDisplayName = stored;
        notify();
        m_preferences.getString(kAvatarKey, this, [this, generation](const platform::PlatformResult<std::optional<QString>> &avatar) {
            if (m_disposed || generation != m_accountGeneration)
                return;
            const QString stored = avatar.ok ? avatar.value.value_or(QString()).trimmed() : QString();
            m_myAvatarUrl = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
            notify();
            // The three loads run `ended` on failure too, so myPageLoaded tells that they are
            // over, not that they succeeded.
            const auto ended = afterAll(3, [this] {
                if (!m_disposed)
                    Q_EMIT myPageLoaded();
            });
            refreshCounts(ended);
            refreshFollowingFeed(ended);
            refreshMyAds(ended);
        });
    });
}

void FollowsController::refreshCounts()
{
    refreshCounts(nullptr);
}

void FollowsController::refreshCounts(std::function<void()> ended)
{
    if (m_disposed)
        return;
    m_loadingCounts = true;
    notify();
    const quint64 generation = m_accountGeneration;
    // One after the other: the counts change together or not at all.
    m_repository->fetchFollowers(this, [this, ended, generation](const ApiResultOf<PagedItems<FollowUserItem>> &followers) {
        if (m_disposed || generation != m_accountGeneration)
            return;
        // Every accepted end of the two requests comes through here. The flag therefore stays up
        // from the first request to the end of the second, without a flicker between them.
        auto finish = [this, ended] {
            m_loadingCounts = false;
            notify();
            if (ended)
                ended();
        };
        if (!followers.ok()) {
            setError(followers.error());
            // Kept apart from m_error, which a success of another section clears; this section
            // still knows that its own last load failed.
            m_countsFailure = followers.error().userText();
            finish();
            return;
        }
        // The followers are copied into the capture, since the result is only a reference and need
        // not outlive this callback.
        m_repository->fetchFollowings(this, [this, followers = followers.value(), finish, generation](
                                                const ApiResultOf<PagedItems<FollowUserItem>> &followings) {
            if (m_disposed || generation != m_accountGeneration)
                return;
            if (followings.ok()) {
                // The counts are the service's totals, not the lengths of the lists, which may
                // hold just one page: 120 followers can come with 15 rows.
                m_followersCount = followers.pagination.total;
                m_followingsCount = followings.value().pagination.total;
                m_followers = followers.items;
                m_followings = followings.value().items;
                m_error.reset();
                m_countsFailure.reset();
            } else {
                // The counts and lists of the last good load stay on show beside the failure.
                setError(followings.error());
                m_countsFailure = followings.error().userText();
            }
            finish();
        });
    });
}

void FollowsController::refreshFollowingFeed()
{
    refreshFollowingFeed(nullptr);
}

void FollowsController::refreshFollowingFeed(std::function<void()> ended)
{
    if (m_disposed)
        return;
    m_loadingFollowingFeed = true;
    notify();
    m_repository->fetchFollowingFeed(pageSizeOf(m_followingFeedPagination), this,
                                     [this, ended, generation = m_accountGeneration](const ApiResultOf<PagedItems<AdCardModel>> &result) {
        if (m_disposed || generation != m_accountGeneration)
            return;
        if (result.ok()) {
            // The feed is replaced as a whole, and only on success, so a failed refresh leaves the
            // old cards in place.
            m_followingFeed.replaceAll(result.value().items);
            m_followingFeedPagination = result.value().pagination;
            m_error.reset();
            m_followingFeedFailure.reset();
        } else {
            setError(result.error());
            m_followingFeedFailure = result.error().userText();
        }
        m_loadingFollowingFeed = false;
        notify();
        if (ended)
            ended();
    });
}

void FollowsController::refreshMyAds()
{
    refreshMyAds(nullptr);
}

void FollowsController::refreshMyAds(std::function<void()> ended)
{
    if (m_disposed)
        return;
    m_loadingMyAds = true;
    notify();
    // "me" goes where the profile page passes a user id. The first page is always asked for, as
    // the answer replaces the list.
    m_repository->fetchAds(1, pageSizeOf(m_myAdsPagination), QStringLiteral("me"), this,
                           [this, ended, generation = m_accountGeneration](const ApiResultOf<PagedItems<AdCardModel>> &result) {
        if (m_disposed || generation != m_accountGeneration)
            return;
        if (result.ok()) {
            m_myAds.replaceAll(result.value().items);
            m_myAdsPagination = result.value().pagination;
            // Tells a deletion still on its way that the list was reloaded since it began. The new
            // total replaces the one the deletions were counted against, so their count starts
            // again at 0.
            ++m_myAdsLoads;
            m_deletedSinceLoad = 0;
            m_error.reset();
            m_myAdsFailure.reset();
        } else {
            setError(result.error());
            m_myAdsFailure = result.error().userText();
        }
        m_loadingMyAds = false;
        notify();
        if (ended)
            ended();
    });
}

void FollowsController::softDeleteMyAd(qint64 adId, const QJSValue &onDone)
{
    softDeleteMyAd(adId, [onDone](DeleteOutcome outcome, const std::optional<ApiException> &failure) {
        if (!onDone.isCallable())
            return;
        QJSValue callback = onDone;
        // Ignored and Refused both reach QML as false. The second argument tells them apart: an
        // ignored call passes an empty text, a refused one the text of its failure.
        const QJSValue called = callback.call({QJSValue(outcome == DeleteOutcome::Deleted),
                                               QJSValue(failure ? failure->toString() : QString())});
        if (called.isError())
            qCWarning(lcFollows, "[follows] the deletion callback failed");
    });
}

void FollowsController::softDeleteMyAd(qint64 adId, DeleteDone done)
{
    if (m_disposed)
        return;
    // An invalid id, or an ad whose deletion is already on its way, ends at once without
    // a second request, and is no deletion; the running deletion reports its own outcome.
    if (adId <= 0 || m_deletingAdIds.contains(adId)) {
        if (done)
            done(DeleteOutcome::Ignored, std::nullopt);
        return;
    }
    m_error.reset();
    // An ad outside the loaded rows gives -1; it is still sent for deletion, but there is nothing
    // to take away or put back.
    const int row = m_myAds.indexOf(adId);
    std::optional<AdCardModel> removed;
    if (row >= 0) {
        // Copied before the removal, since the list then no longer holds it. On a refusal it
        // returns to its old row or to the end of a shorter list: row 4 becomes 2 when two ads are
        // left.
        removed = m_myAds.items().at(row);
        m_myAds.removeAt(row);
    }
    // Entered before the request starts, so that a second tap on the same ad meets the check
    // above.
    m_deletingAdIds.insert(adId);
    notify();

    m_repository->softDestroyAd(adId, this, [this, adId, row, removed, done, generation = m_accountGeneration,
                                             loads = m_myAdsLoads](const ApiResultOf<SoftDeleteResult> &result) {
        // Comes before the early returns, so that no outcome leaves the id blocked for a later
        // try.
        m_deletingAdIds.remove(adId);
        if (m_disposed)
            return;
        if (generation != m_accountGeneration) {
            // The list is another account's now: it gets nothing back, but the caller learns
            // what became of the ad it asked about.
            if (done)
                done(result.ok() ? DeleteOutcome::Deleted : DeleteOutcome::Refused,
                     result.ok() ? std::nullopt : std::optional<ApiException>(result.error()));
            return;
        }
        if (result.ok()) {
            // The count loses the ad once: it was in the list the deletion started from, or a
            // reload that landed meanwhile still listed it (it leaves that list now); a reload
            // without it already counted it out.
            const int reloadedRow = m_myAds.indexOf(adId);
            // Take a total of 10. Without a reload the count goes to 1 and 9 is shown. A reload
            // that still lists the ad brings 10 again, so it is counted as well: 9. A reload
            // without it brings 9 already, and counting it again would show 8.
            if (loads == m_myAdsLoads || reloadedRow >= 0)
                ++m_deletedSinceLoad;
            if (loads != m_myAdsLoads && reloadedRow >= 0)
                m_myAds.removeAt(reloadedRow);
            m_error.reset();
            notify();
            if (done)
                done(DeleteOutcome::Deleted, std::nullopt);
            return;
        }
        // Put back only when a reload has not brought the ad back meanwhile.
        if (removed && m_myAds.indexOf(adId) < 0)
            m_myAds.insert(qBound(0, row, m_myAds.count()), *removed);
        setError(result.error());
        notify();
        if (done)
            done(DeleteOutcome::Refused, result.error());
    });
}

// ---- Profile page ---------------------------------------------------------------------------

void FollowsController::initUserProfile(qint64 userId)
{
    if (m_disposed)
        return;
    // The new id is set and the former user's data dropped before the first notify(), so the page
    // does not show one user's ads under another's id.
    m_targetUserId = userId;
    m_targetProfile.reset();
    m_targetProfileError.reset();
    m_targetAds.replaceAll({});
    m_error.reset();
    m_targetAdsPagination = PaginationModel::empty(kDefaultPageSize);
    notify();
    // Both loads run `ended` whether they succeed or fail, so userProfileLoaded comes after the
    // later of the two.
    const auto ended = afterAll(2, [this] {
        if (!m_disposed)
            Q_EMIT userProfileLoaded();
    });
    refreshTargetProfile(ended);
    refreshTargetAds(ended);
}

void FollowsController::refreshTargetProfile()
{
    refreshTargetProfile(nullptr);
}

void FollowsController::refreshTargetProfile(std::function<void()> ended)
{
    // Runs `ended` even though nothing was asked, so a caller waiting for several loads is not
    // left hanging.
    if (m_disposed || !m_targetUserId) {
        if (ended)
            ended();
        return;
    }
    m_loadingTargetProfile = true;
    notify();
    m_repository->fetchProfile(*m_targetUserId, this, [this, ended](const ApiResultOf<FollowProfileModel> &result) {
        if (m_disposed)
            return;
        if (result.ok()) {
            m_targetProfile = result.value();
            m_targetProfileError.reset();
            m_error.reset();
        } else {
            setError(result.error());
            // A copy for clearTargetError, which brings it back when a later success would
            // otherwise empty m_error.
            m_targetProfileError = m_error;
        }
        m_loadingTargetProfile = false;
        notify();
        if (ended)
            ended();
    });
}

void FollowsController::refreshTargetAds()
{
    refreshTargetAds(nullptr);
}

void FollowsController::refreshTargetAds(std::function<void()> ended)
{
    if (m_disposed || !m_targetUserId) {
        // With no user set there is nothing to load, but the signal is still sent, so that a
        // refresh indicator waiting for it can end.
        if (!m_disposed)
            Q_EMIT targetAdsRefreshed();
        if (ended)
            ended();
        return;
    }
    m_loadingTargetAds = true;
    notify();
    m_repository->fetchAds(1, pageSizeOf(m_targetAdsPagination), QString::number(*m_targetUserId), this,
                           [this, ended](const ApiResultOf<PagedItems<AdCardModel>> &result) {
        if (m_disposed)
            return;
        if (result.ok()) {
            m_targetAds.replaceAll(result.value().items);
            m_targetAdsPagination = result.value().pagination;
            // Not a plain reset: ads that load well say nothing about a profile that failed.
            clearTargetError();
        } else {
            setError(result.error());
        }
        m_loadingTargetAds = false;
        notify();
        Q_EMIT targetAdsRefreshed();
        if (ended)
            ended();
    });
}

void FollowsController::loadMoreTargetAds()
{
    // One further page at a time, and none during a reload, which replaces the list and the page
    // number this request would build on.
    if (m_disposed || !m_targetUserId || m_loadingTargetAds || m_loadingMoreTargetAds)
        return;
    // Page 2 of 3 asks for page 3; page 3 of 3 asks for nothing.
    if (m_targetAdsPagination.currentPage >= m_targetAdsPagination.lastPage)
        return;
    m_loadingMoreTargetAds = true;
    notify();
    // Keeps the page size of the pages before. Another size would move the borders: with 15 a
    // page, page 2 starts at the 16th ad, with 20 at the 21st.
    m_repository->fetchAds(int(m_targetAdsPagination.currentPage + 1), pageSizeOf(m_targetAdsPagination),
                           QString::number(*m_targetUserId), this,
                           [this](const ApiResultOf<PagedItems<AdCardModel>> &result) {
        if (m_disposed)
            return;
        if (result.ok()) {
            m_targetAds.append(result.value().items);
            // Moves on only with a good answer, so after a failure the next call asks for the same
            // page again.
            m_targetAdsPagination = result.value().pagination;
            clearTargetError();
        } else {
            setError(result.error());
        }
        m_loadingMoreTargetAds = false;
        notify();
    });
}

void FollowsController::toggleFollowTarget()
{
    if (m_disposed || !m_targetUserId)
        return;
    // Unlike the deletion this is not optimistic: the profile changes only once the service has
    // answered with the new state, and a refusal leaves it as it was.
    m_repository->toggleFollow(*m_targetUserId, this, [this](const ApiResultOf<bool> &result) {
        if (m_disposed)
            return;
        if (!result.ok()) {
            setError(result.error());
            notify();
            return;
        }
        const bool following = result.value();
        if (m_targetProfile) {
            // The count is adjusted here without loading the profile again: 41 becomes 42 on a
            // follow and 40 on an unfollow. The bounds keep an unfollow at 0 from giving -1.
            const qint64 followers = qBound<qint64>(0, m_targetProfile->followers + (following ? 1 : -1), kMaxFollowers);
            m_targetProfile = m_targetProfile->copyWith(followers, following);
        }
        clearTargetError();
        notify();
    });
}

}  // namespace velmora::follows
