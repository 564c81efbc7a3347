#pragma once

#include "core/platform/preferences_store.h"
#include "modules/follows/controllers/ad_card_list_model.h"
#include "modules/follows/data/follows_repository.h"

#include <QJSValue>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora::follows {

// The state of one follows screen: either the signed-in user's network page (own name and
// avatar, follower and following counts and lists, the followed users' feed, the own ads)
// or one other user's profile page (profile, follow toggle, that user's ads page by page).
// Each page makes its own; it dies with the page, and answers still on the way are dropped.
//
// Operations never fail to their caller: a failure becomes `error`, the text form
// "Exception: <message>", and the earlier data stays; the next success clears it. Reloads
// take no busy guard: called again while running they start again and the answer that
// arrives last wins. Only loadMoreTargetAds refuses to overlap an ads load, and a deletion
// of an ad already being deleted is ignored.
class FollowsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Network page.
    Q_PROPERTY(QString myDisplayName READ myDisplayName NOTIFY changed)
    Q_PROPERTY(QString myAvatarUrl READ myAvatarUrl NOTIFY changed)  // http(s) or ""
    Q_PROPERTY(int followersCount READ followersCount NOTIFY changed)
    Q_PROPERTY(int followingsCount READ followingsCount NOTIFY changed)
    // Rows for the follow list sheet: {id, name, handle, avatar}; a copy, so an open sheet
    // keeps what it was given.
    Q_PROPERTY(QVariantList followers READ followers NOTIFY changed)
    Q_PROPERTY(QVariantList followings READ followings NOTIFY changed)
    Q_PROPERTY(bool loadingCounts READ loadingCounts NOTIFY changed)
    Q_PROPERTY(velmora::follows::AdCardListModel *followingFeed READ followingFeed CONSTANT)
    Q_PROPERTY(bool loadingFollowingFeed READ loadingFollowingFeed NOTIFY changed)
    Q_PROPERTY(velmora::follows::AdCardListModel *myAds READ myAds CONSTANT)
    Q_PROPERTY(bool loadingMyAds READ loadingMyAds NOTIFY changed)
    Q_PROPERTY(int myAdsTotal READ myAdsTotal NOTIFY changed)
    // The header's posts count: the own-ads total when 1 or more, else the loaded count.
    Q_PROPERTY(int myPostsCount READ myPostsCount NOTIFY changed)
    Q_PROPERTY(QVariantList deletingAdIds READ deletingAdIdList NOTIFY changed)
    // Whether the last load of the counts, the feed or the own ads failed, and what to tell
    // the user besides that (empty when the failure has no text fit to show); each clears
    // on its own next success, so a tab never passes a failure off as an empty list.
    Q_PROPERTY(bool countsFailed READ countsFailed NOTIFY changed)
    Q_PROPERTY(bool followingFeedFailed READ followingFeedFailed NOTIFY changed)
    Q_PROPERTY(bool myAdsFailed READ myAdsFailed NOTIFY changed)
    Q_PROPERTY(QString countsFailure READ countsFailure NOTIFY changed)
    Q_PROPERTY(QString followingFeedFailure READ followingFeedFailure NOTIFY changed)
    Q_PROPERTY(QString myAdsFailure READ myAdsFailure NOTIFY changed)
    // Profile page.
    Q_PROPERTY(qint64 targetUserId READ targetUserIdOrZero NOTIFY changed)
    Q_PROPERTY(bool hasTargetProfile READ hasTargetProfile NOTIFY changed)
    // {id, name, username, avatarUrl (http(s) or ""), followers, followings, postsCount,
    // isMe, isFollowing}; empty without a profile. While the profile could not be loaded,
    // `error` keeps that failure (a sign-in request, say) even when the ads arrive.
    Q_PROPERTY(QVariantMap targetProfile READ targetProfileMap NOTIFY changed)
    Q_PROPERTY(bool loadingTargetProfile READ loadingTargetProfile NOTIFY changed)
    Q_PROPERTY(velmora::follows::AdCardListModel *targetAds READ targetAds CONSTANT)
    Q_PROPERTY(bool loadingTargetAds READ loadingTargetAds NOTIFY changed)
    Q_PROPERTY(bool loadingMoreTargetAds READ loadingMoreTargetAds NOTIFY changed)
    Q_PROPERTY(bool targetAdsHasMore READ targetAdsHasMore NOTIFY changed)

public:
    static constexpr int kDefaultPageSize = 15;
    static constexpr qint64 kMaxFollowers = qint64(1) << 30;

    explicit FollowsController(QObject *parent = nullptr);
    // Takes ownership of `repository`; `messenger` reaches the preferences store.
    FollowsController(FollowsRepository *repository, engine::BinaryMessenger *messenger,
                      QObject *parent = nullptr);
    ~FollowsController() override;

    QString error() const { return m_error.value_or(QString()); }
    const std::optional<QString> &errorText() const { return m_error; }
    QString myDisplayName() const { return m_myDisplayName; }
    QString myAvatarUrl() const;
    const std::optional<QString> &myAvatar() const { return m_myAvatarUrl; }
    int followersCount() const { return int(m_followersCount); }
    int followingsCount() const { return int(m_followingsCount); }
    QVariantList followers() const;
    QVariantList followings() const;
    const QList<FollowUserItem> &followerItems() const { return m_followers; }
    const QList<FollowUserItem> &followingItems() const { return m_followings; }
    bool loadingCounts() const { return m_loadingCounts; }
    AdCardListModel *followingFeed() { return &m_followingFeed; }
    const PaginationModel &followingFeedPagination() const { return m_followingFeedPagination; }
    bool loadingFollowingFeed() const { return m_loadingFollowingFeed; }
    AdCardListModel *myAds() { return &m_myAds; }
    const PaginationModel &myAdsPagination() const { return m_myAdsPagination; }
    bool loadingMyAds() const { return m_loadingMyAds; }
    int myAdsTotal() const { return int(m_myAdsPagination.total); }
    int myPostsCount() const;
    const QSet<qint64> &deletingAdIds() const { return m_deletingAdIds; }
    bool countsFailed() const { return m_countsFailure.has_value(); }
    bool followingFeedFailed() const { return m_followingFeedFailure.has_value(); }
    bool myAdsFailed() const { return m_myAdsFailure.has_value(); }
    QString countsFailure() const { return m_countsFailure.value_or(QString()); }
    QString followingFeedFailure() const { return m_followingFeedFailure.value_or(QString()); }
    QString myAdsFailure() const { return m_myAdsFailure.value_or(QString()); }
    QVariantList deletingAdIdList() const;
    std::optional<qint64> targetUserId() const { return m_targetUserId; }
    qint64 targetUserIdOrZero() const { return m_targetUserId.value_or(0); }
    bool hasTargetProfile() const { return m_targetProfile.has_value(); }
    const std::optional<FollowProfileModel> &targetProfile() const { return m_targetProfile; }
    QVariantMap targetProfileMap() const;
    bool loadingTargetProfile() const { return m_loadingTargetProfile; }
    AdCardListModel *targetAds() { return &m_targetAds; }
    const PaginationModel &targetAdsPagination() const { return m_targetAdsPagination; }
    bool loadingTargetAds() const { return m_loadingTargetAds; }
    bool loadingMoreTargetAds() const { return m_loadingMoreTargetAds; }
    bool targetAdsHasMore() const { return m_targetAdsPagination.currentPage < m_targetAdsPagination.lastPage; }
    bool isDisposed() const { return m_disposed; }

    // Own name and avatar from the preferences, then counts, feed and own ads together;
    // myPageLoaded() when all three have ended.
    Q_INVOKABLE void initMyPage();
    Q_INVOKABLE void refreshCounts();
    Q_INVOKABLE void refreshFollowingFeed();
    Q_INVOKABLE void refreshMyAds();
    // How a deletion ended: the service deleted the ad, refused (with its failure), or the
    // call was ignored without a request (an id of 0 or below, or the ad's deletion already
    // on its way, which reports its own outcome).
    enum class DeleteOutcome { Deleted, Refused, Ignored };
    using DeleteDone = std::function<void(DeleteOutcome outcome, const std::optional<ApiException> &failure)>;

    // Optimistic soft deletion: the ad leaves myAds at once and comes back at its place
    // when the service refuses. `onDone(ok, errorText)` (QML) runs at the end, ok only for
    // a deletion the service made; an ignored one gives false and no text. Nothing runs
    // after dispose.
    Q_INVOKABLE void softDeleteMyAd(qint64 adId, const QJSValue &onDone = QJSValue());
    void softDeleteMyAd(qint64 adId, DeleteDone done);

    // Sets the profile's user, clears the earlier one and loads profile and first ads page
    // together; userProfileLoaded() when both have ended.
    Q_INVOKABLE void initUserProfile(qint64 userId);
    Q_INVOKABLE void refreshTargetProfile();
    Q_INVOKABLE void refreshTargetAds();
    Q_INVOKABLE void loadMoreTargetAds();
    Q_INVOKABLE void toggleFollowTarget();

    // Ends the instance: later answers change nothing and notify nobody.
    Q_INVOKABLE void dispose();

    // The session changed hands: everything of the network page goes back to its start
    // ("کاربر", no avatar, zero counts, empty lists, nothing loading) at once, and answers
    // asked for before are dropped (a deletion still reports its outcome, but puts nothing
    // back). A profile page's state is left as it is.
    Q_INVOKABLE void clearAccountData();

Q_SIGNALS:
    void changed();
    void myPageLoaded();
    void userProfileLoaded();
    // Each end of refreshTargetAds (ends the pull-to-refresh indicator).
    void targetAdsRefreshed();

private:
    void notify();
    void setError(const ApiException &failure) { m_error = failure.toString(); }
    // After a success of the profile page: the profile's own failure stays while there is
    // no profile; otherwise no error.
    void clearTargetError();
    void refreshCounts(std::function<void()> ended);
    void refreshFollowingFeed(std::function<void()> ended);
    void refreshMyAds(std::function<void()> ended);
    void refreshTargetProfile(std::function<void()> ended);
    void refreshTargetAds(std::function<void()> ended);

    FollowsRepository *m_repository;
    platform::PreferencesStore m_preferences;
    bool m_disposed = false;
    std::optional<QString> m_error;

    QString m_myDisplayName = QStringLiteral("کاربر");
    std::optional<QString> m_myAvatarUrl;
    qint64 m_followersCount = 0;
    qint64 m_followingsCount = 0;
    QList<FollowUserItem> m_followers;
    QList<FollowUserItem> m_followings;
    bool m_loadingCounts = false;
    AdCardListModel m_followingFeed;
    PaginationModel m_followingFeedPagination = PaginationModel::empty(kDefaultPageSize);
    bool m_loadingFollowingFeed = false;
    AdCardListModel m_myAds;
    PaginationModel m_myAdsPagination = PaginationModel::empty(kDefaultPageSize);
    bool m_loadingMyAds = false;
    // Own-ads answers stored so far, and deletions the service accepted since the last one:
    // the posts count is the last answer's total less those.
    quint64 m_myAdsLoads = 0;
    int m_deletedSinceLoad = 0;
    QSet<qint64> m_deletingAdIds;
    std::optional<QString> m_countsFailure;
    std::optional<QString> m_followingFeedFailure;
    std::optional<QString> m_myAdsFailure;

    // Bumped by clearAccountData: answers of the network page asked for before are dropped.
    quint64 m_accountGeneration = 0;

    std::optional<qint64> m_targetUserId;
    std::optional<FollowProfileModel> m_targetProfile;
    std::optional<QString> m_targetProfileError;
    bool m_loadingTargetProfile = false;
    AdCardListModel m_targetAds;
    PaginationModel m_targetAdsPagination = PaginationModel::empty(kDefaultPageSize);
    bool m_loadingTargetAds = false;
    bool m_loadingMoreTargetAds = false;
};

}  // namespace velmora::follows
