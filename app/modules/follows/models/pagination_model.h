#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace velmora::follows {

// Where a page of a follows list stands. Separate from the support module's record of the
// same name: the two read their answers by different rules.
struct PaginationModel
{
    qint64 total = 0;
    qint64 perPage = 0;
    qint64 currentPage = 1;
    qint64 lastPage = 1;

    // Ad lists: per_page defaults to 0.
    static PaginationModel fromJson(const nlohmann::ordered_json &json);
    // Follower and following lists: per_page defaults to 12.
    static PaginationModel fromAltJson(const nlohmann::ordered_json &json);
    // Starting values before any answer.
    static PaginationModel empty(qint64 pageSize);

    bool operator==(const PaginationModel &) const = default;
};

}  // namespace velmora::follows
