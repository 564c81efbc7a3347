#pragma once

// A paged list from a service that answers a page past the last with the last page again
// (it clamps the page number) instead of an empty page.

#include "fake_service.h"

#include <QUrlQuery>

#include <algorithm>

namespace velmora::testing {

// Routes GET `path` of `service` to `total` made-up ads, 15 a page, ids from 7001 on. A page
// past the last gets the last page's ads again; its block names the page it sent
// (`namesAskedPage` false) or the page that was asked (true).
inline void routeClampingPages(fake::FakeService &service, const QString &path, int total, bool namesAskedPage)
{
    static constexpr int kPerPage = 15;
    service.route(QStringLiteral("GET"), path,
                  [total, namesAskedPage](const fake::RecordedRequest &request, const QStringList &) {
                      const int last = std::max(1, (total + kPerPage - 1) / kPerPage);
                      const int asked = std::max(1, request.query().queryItemValue(QStringLiteral("page")).toInt());
                      const int sent = std::min(asked, last);
                      nlohmann::ordered_json data = nlohmann::ordered_json::array();
                      for (int i = (sent - 1) * kPerPage; i < std::min(total, sent * kPerPage); ++i)
                          data.push_back({{"id", 7001 + i},
                                          {"name", "آگهی " + std::to_string(i + 1)},
                                          {"price", {"100"}}});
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
