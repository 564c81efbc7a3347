#pragma once

#include "modules/ads/models/ads_model.h"

#include <QList>

namespace velmora::ads {

// What makes a row of a paged list of ads the same row in a later answer. The service's pages
// shift while the user scrolls (an ad added on the service moves every later one down a
// page), and a service may answer a page past the last with the last page again; meanwhile
// the relative time texts of the rows move on ("لحظاتی پیش", then "۱ دقیقه پیش"). So a row is
// known by its identity, never by the whole record:
// - an ad (the ads list, the saved list) by its id;
// - a like (the likes list: one row per like, the ad's owner fields naming who liked it) by
//   the ad's id and the id of the user who liked it (that user's name when the id is missing).
// A row without an id above 0 has no identity and is always listed.
enum class RowIdentity { Ad, Like };

// The ads of `page` that are not listed yet: neither among `listed` nor earlier in `page`.
QList<AdModel> unlistedAds(const QList<AdModel> &listed, const QList<AdModel> &page,
                           RowIdentity identity = RowIdentity::Ad);

// Whether the paging of a list goes on after a further page: a page at or past the last that
// adds no row (empty, or only rows already listed: the last page again) ends it; otherwise
// more may come while the block names a later page or the page came full.
bool pagingGoesOn(qint64 currentPage, qint64 lastPage, qsizetype received, qsizetype added,
                  qsizetype fullPage);

}  // namespace velmora::ads
