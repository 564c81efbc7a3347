// The ad of a detail page: its load, the owner's other ads and the like and save toggles.
#include "ads_controller.h"
#include "modules/ads/ads_logging.h"

#include "modules/ads/controllers/ad_detail_rules.h"


#include <algorithm>

namespace velmora::ads {

using nlohmann::ordered_json;

namespace {

// An absent text becomes a variant holding a null pointer, which QML reads as null, so it stays
// distinct from a text that is present but empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

}  // namespace

// Raises the detail signal first and the controller's general one after it. The load and toggle
// steps below call it after each change to the selected ad, its error or its busy flags.
void AdsController::notifyDetail()
{
    Q_EMIT detailChanged();
    notify();
}

// A call made while a load runs is dropped, even for a different id. The ad held before stays
// selected until the answer comes, and a failed load leaves it in place next to the new error
// text.
void AdsController::loadAdDetails(qint64 id)
{
    if (m_isLoadingDetails)
        return;
    m_isLoadingDetails = true;
    m_detailsError.reset();
    notifyDetail();

    m_repository->fetchAdDetails(id, this, [this](const ApiResultOf<AdDetails> &result) {
        if (result.ok()) {
            m_selectedAd = result.value();
            m_detailsError.reset();
            const qint64 ownerId = m_selectedAd->owner.id;
            // An owner id of zero or below starts no list load and leaves m_userId as it was.
            if (ownerId > 0) {
                // A detail page lists the owner's ads from the whole country, in any category.
                m_userId = ownerId;
                fetchAds(true);
            }
        } else {
            m_detailsError = extractMessageFromError(result.error());
        }
        // The flag goes down before the signals, so a listener that starts another load from one
        // of them is not turned away by the guard at the top.
        m_isLoadingDetails = false;
        notifyDetail();
        // Raised after success and failure alike; m_detailsError tells the two apart.
        Q_EMIT detailsLoadFinished();
    });
}

void AdsController::toggleLikeOnSelectedAd()
{
    runToggle(true);
}

void AdsController::toggleBookmarkOnSelectedAd()
{
    runToggle(false);
}

// The argument picks the busy flag, the repository call, the mark to change and the failure
// signal. Each mark has its own flag, so a like and a bookmark may run together, while a second
// press on the same one is dropped until its answer arrives.
void AdsController::runToggle(bool like)
{
    // A reference, so setting it below sets the member itself.
    bool &busy = like ? m_isTogglingLike : m_isTogglingBookmark;
    if (!m_selectedAd || busy)
        return;
    busy = true;
    // Counts starts of both kinds. It lets a re-read of the marks notice that a toggle began after
    // it was sent.
    ++m_toggleRuns;
    notifyDetail();

    // The id is copied at the start because the selected ad may be replaced before the answer; a
    // failure must ask again about the ad that was toggled.
    auto done = [this, like, adId = m_selectedAd->id](const ApiResultOf<bool> &result) {
        bool &flag = like ? m_isTogglingLike : m_isTogglingBookmark;
        std::optional<QString> failure;
        if (result.ok()) {
            // The ad may have been reloaded meanwhile: the answer marks the ad held now.
            if (m_selectedAd) {
                // The new mark is the service's answer, not a local flip of the old one. The
                // arguments are bookmarked, then liked, and nullopt stands for the mark this
                // toggle did not touch.
                const ViewerState state = like
                                              ? m_selectedAd->viewerState.copyWith(std::nullopt, result.value())
                                              : m_selectedAd->viewerState.copyWith(result.value(), std::nullopt);
                m_selectedAd = m_selectedAd->copyWith(state);
            }
        } else {
            failure = extractMessageFromError(result.error());
            qCDebug(lcAds).noquote() << (like ? QStringLiteral("[AdsController] toggleLike error: ")
                                        : QStringLiteral("[AdsController] toggleBookmark error: "))
                                      + *failure;
            showMarksAsTheServiceHolds(adId);
        }
        flag = false;
        notifyDetail();
        // The failure signal comes last, when the flag is already down, so its handler can start
        // the same toggle again.
        if (failure) {
            const QString textForm = ApiException(*failure).toString();
            if (like)
                Q_EMIT likeToggleFailed(textForm);
            else
                Q_EMIT bookmarkToggleFailed(textForm);
        }
    };
    if (like)
        m_repository->toggleLike(m_selectedAd->id, this, done);
    else
        m_repository->toggleBookmark(m_selectedAd->id, this, done);
}

void AdsController::showMarksAsTheServiceHolds(qint64 adId)
{
    // A failed toggle may still have flipped the mark (its answer lost on the way back): the
    // ad's marks are asked again. A toggle started meanwhile has the last word.
    const quint64 run = m_toggleRuns;
    m_repository->fetchAdDetails(adId, this, [this, adId, run](const ApiResultOf<AdDetails> &result) {
        // A failed re-read is dropped without a message. If a toggle fails while the counter is 4
        // and another starts, the counter becomes 5 and this answer is ignored, as it may predate
        // the newer toggle. It is also ignored once another ad is selected.
        if (!result.ok() || run != m_toggleRuns || !m_selectedAd || m_selectedAd->id != adId)
            return;
        const ViewerState &held = result.value().viewerState;
        // Just the two marks are taken from the fresh answer; its other fields are not copied.
        m_selectedAd = m_selectedAd->copyWith(
            m_selectedAd->viewerState.copyWith(held.bookmarked, held.liked));
        notifyDetail();
    });
}

// Counts among the ads now held in m_ads. With ids 7, 9 and 12, a current id of 9 gives 2, and an
// id not in the list gives 3.
int AdsController::otherAdsCount(qint64 currentAdId) const
{
    return int(std::count_if(m_ads.items().begin(), m_ads.items().end(),
                             [currentAdId](const AdModel &ad) { return ad.id != currentAdId; }));
}

QVariant AdsController::selectedAdValue() const
{
    if (!m_selectedAd)
        return QVariant::fromValue(nullptr);
    return adDetailsToVariant(*m_selectedAd);
}

// Builds the plain map that QML reads. The keys are strings the compiler can't check: after a
// rename here, a binding to the old key reads undefined.
QVariantMap AdsController::adDetailsToVariant(const AdDetails &ad)
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), ad.id);
    map.insert(QStringLiteral("name"), ad.name);
    map.insert(QStringLiteral("description"), ad.description);
    map.insert(QStringLiteral("displayDescription"), detailDescriptionText(ad.description));
    map.insert(QStringLiteral("categoryId"), ad.categoryId);
    map.insert(QStringLiteral("categoryName"), ad.categoryName);
    map.insert(QStringLiteral("createdAt"), ad.createdAt);
    map.insert(QStringLiteral("createdAtHuman"), ad.createdAtHuman);
    map.insert(QStringLiteral("locationText"), ad.locationText);
    map.insert(QStringLiteral("areaName"), optionalText(ad.areaName));
    map.insert(QStringLiteral("shopName"), ad.shopName);
    map.insert(QStringLiteral("webUrl"), ad.webUrl);
    map.insert(QStringLiteral("fullUrl"), ad.fullUrl);
    map.insert(QStringLiteral("tags"), ad.tags);

    const PriceBlock price = buildPriceSection(ad.price);
    map.insert(QStringLiteral("price"),
               QVariantMap{{QStringLiteral("negotiated"), price.negotiated},
                           {QStringLiteral("mainLine"), price.mainLine},
                           {QStringLiteral("struckReal"), price.struckReal},
                           {QStringLiteral("discountChip"), price.discountChip},
                           {QStringLiteral("depositLine"), price.depositLine}});

    // An absent mobile becomes an empty text rather than null, and the display form is made from
    // the same trimmed text.
    const QString mobile = ad.owner.mobile.value_or(QString()).trimmed();
    map.insert(QStringLiteral("owner"),
               QVariantMap{{QStringLiteral("id"), ad.owner.id},
                           {QStringLiteral("name"), ad.owner.name},
                           {QStringLiteral("mobile"), mobile},
                           {QStringLiteral("mobileDisplay"), mobileDisplayText(mobile)},
                           {QStringLiteral("avatar"),
                            AdListModel::loadableImageUrl(ad.owner.avatar
                                                              ? std::optional<QString>(ad.owner.avatar->trimmed())
                                                              : std::nullopt)}});
    map.insert(QStringLiteral("viewerState"),
               QVariantMap{{QStringLiteral("liked"), ad.viewerState.liked},
                           {QStringLiteral("bookmarked"), ad.viewerState.bookmarked},
                           {QStringLiteral("isAuthenticated"), ad.viewerState.isAuthenticated}});

    QVariantList gallery;
    const QList<AdGalleryItem> ordered = orderedImages(ad.gallery);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const AdGalleryItem &item = ordered.at(i);
        // The hero tag joins the image id and its place in the ordered list, so a repeated id
        // still gives distinct tags: id 31 at places 0 and 2 gives ad_image_31_0 and
        // ad_image_31_2.
        gallery.append(QVariantMap{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("title"), optionalText(item.title)},
            {QStringLiteral("url"), AdListModel::loadableImageUrl(item.url)},
            {QStringLiteral("fullUrl"), AdListModel::loadableImageUrl(resolveFullImageUrl(item.url))},
            {QStringLiteral("main"), item.main},
            {QStringLiteral("heroTag"), QStringLiteral("ad_image_%1_%2").arg(item.id).arg(i)}});
    }
    map.insert(QStringLiteral("gallery"), gallery);

    QVariantList rows;
    for (const AttributeRow &row : attributeRows(ad.attributesGrouped)) {
        // Lines are nested inside their row, and a row without lines is still added, with an empty
        // list.
        QVariantList lines;
        for (const AttributeLine &line : row.lines)
            lines.append(QVariantMap{{QStringLiteral("label"), line.label},
                                     {QStringLiteral("text"), line.text},
                                     {QStringLiteral("isLink"), line.isLink}});
        rows.append(QVariantMap{{QStringLiteral("label"), row.label},
                                {QStringLiteral("type"), row.type},
                                {QStringLiteral("lines"), lines}});
    }
    map.insert(QStringLiteral("attributeRows"), rows);
    return map;
}

}  // namespace velmora::ads
