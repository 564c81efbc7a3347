#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace velmora::support {

// Where a page of the conversation list stands. Separate from the follows module's record of
// the same name: the two read their answers by different rules.
struct PaginationModel
{
    qint64 currentPage = 1;
    qint64 lastPage = 1;

    bool hasMore() const { return currentPage < lastPage; }

    static PaginationModel fromJson(const nlohmann::ordered_json &json);
};

}  // namespace velmora::support
