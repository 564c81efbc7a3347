#pragma once

// A paged list from a service that answers a page past the last with the last page again
// (it clamps the page number) instead of an empty page.

#include "fake_service.h"

#include <QUrlQuery>

#include <algorithm>
#include <iterator>
#include <memory>

namespace velmora::testing {

// Routes GET `path` of `service` to `total` made-up ads, 15 a page, ids from 7001 on (each
// liked by a user of its own, for a likes list). A page past the last gets the last page's ads
// again; its block names the page it sent (`namesAskedPage` false) or the page that was asked
// (true). With `timeTextsMove`, each answer is given a moment later than the one before: the
// rows' relative time texts move on ("لحظاتی پیش", then "۱ دقیقه پیش", ...), as a real
// service's do between two scrolls.
inline void routeClampingPages(fake::FakeService &service, const QString &path, int total, bool namesAskedPage,
                               bool timeTextsMove = false)
{
    static constexpr int kPerPage = 15;
    auto answers = std::make_shared<int>(0);
    service.route(QStringLiteral("GET"), path,
                  [total, namesAskedPage, timeTextsMove, answers](const fake::RecordedRequest &request, const QStringList &) {
                      const int last = std::max(1, (total + kPerPage - 1) / kPerPage);
                      const int asked = std::max(1, request.query().queryItemValue(QStringLiteral("page")).toInt());
                      const int sent = std::min(asked, last);
                      static const char *const kTimes[] = {"لحظاتی پیش", "۱ دقیقه پیش", "۲ دقیقه پیش",
                                                           "۳ دقیقه پیش", "۴ دقیقه پیش", "۵ دقیقه پیش",
                                                           "۶ دقیقه پیش", "۷ دقیقه پیش", "۸ دقیقه پیش",
                                                           "۹ دقیقه پیش"};
                      const int moment = timeTextsMove ? std::min((*answers)++, int(std::size(kTimes)) - 1) : 0;
                      const std::string timeText = kTimes[moment];
                      nlohmann::ordered_json data = nlohmann::ordered_json::array();
                      for (int i = (sent - 1) * kPerPage; i < std::min(total, sent * kPerPage); ++i)
                          data.push_back({{"id", 7001 + i},
                                          {"name", "آگهی " + std::to_string(i + 1)},
                                          {"price", {"100"}},
                                          {"published_at_human", timeText},
                                          {"owner_id", 501 + i},
                                          {"owner_name", "کاربر " + std::to_string(i + 1)}});
                      fake::Answer answer;
                      answer.json = {{"succeed", true},
                                     {"data", std::move(data)},
                                     {"pagination",
                                      {{"current_page", namesAskedPage ? asked : sent},
                                       {"last_page", last},
                                       {"per_page", kPerPage},
                                       {"total", total}}}};
                      return answer;
                  });
}

}  // namespace velmora::testing
