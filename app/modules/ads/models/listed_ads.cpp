/*
 * Keeps a paged list of ads free of repeated rows and decides whether to ask for another page.
 * Both filtering passes reduce a row to one text key.
 */
#include "listed_ads.h"

#include <QSet>

namespace velmora::ads {

namespace {

// The identity of a row as text; empty when it has none.
QString identityOf(const AdModel &ad, RowIdentity identity)
{
    if (ad.id <= 0)
        return {};
    const QString adKey = QString::number(ad.id);
    if (identity == RowIdentity::Ad)
        return adKey;
    if (ad.ownerId > 0)
        return adKey + QLatin1Char('/') + QString::number(ad.ownerId);
    // The "name:" mark keeps the two forms apart: for ad 12, user id 7 gives "12/7", but a user
    // named "7" gives "12/name:7".
    return adKey + QStringLiteral("/name:") + ad.ownerName;
}

}  // namespace

QList<AdModel> unlistedAds(const QList<AdModel> &listed, const QList<AdModel> &page, RowIdentity identity)
{
    QSet<QString> seen;
    seen.reserve(listed.size() + page.size());
    for (const AdModel &ad : listed) {
        const QString key = identityOf(ad, identity);
        if (!key.isEmpty())
            seen.insert(key);
    }
    QList<AdModel> fresh;
    fresh.reserve(page.size());
    for (const AdModel &ad : page) {
        const QString key = identityOf(ad, identity);
        if (!key.isEmpty()) {
            if (seen.contains(key))
                continue;
            // Recorded at once, so a second copy later in the same page is dropped too.
            seen.insert(key);
        }
        fresh.append(ad);
    }
    return fresh;
}

bool pagingGoesOn(qint64 currentPage, qint64 lastPage, qsizetype received, qsizetype added,
                  qsizetype fullPage)
{
    if (added == 0 && currentPage >= lastPage)
        return false;
    // With a full page of 20, page 3 of 3 bringing 20 rows, 4 of them new, goes on; with 12 rows
    // it ends.
    return currentPage < lastPage || received == fullPage;
}

}  // namespace velmora::ads
