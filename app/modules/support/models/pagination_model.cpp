/*
 * Reads a list's page position from JSON, with both page numbers defaulting to 1.
 */
#include "pagination_model.h"

#include "support_reading.h"

namespace velmora::support {

namespace r = reading;

PaginationModel PaginationModel::fromJson(const nlohmann::ordered_json &json)
{
    PaginationModel pagination;
    // The two totals are checked but not stored; they must be numbers for the reading to succeed.
    r::requireNumber(json, "total");
    r::requireNumber(json, "per_page");
    pagination.currentPage = r::number(json, "current_page", 1);
    pagination.lastPage = r::number(json, "last_page", 1);
    return pagination;
}

}  // namespace velmora::support
