/*
 * Reads the paging block of a follows list, with one shared reader behind both entry points, which
 * differ only in the default page size.
 */
#include "pagination_model.h"

#include "follows_reading.h"

namespace velmora::follows {

namespace r = reading;

namespace {

PaginationModel read(const nlohmann::ordered_json &json, qint64 defaultPerPage)
{
    PaginationModel pagination;
    pagination.total = r::number(json, "total", 0);
    pagination.perPage = r::number(json, "per_page", defaultPerPage);
    // Pages count from 1, so a block without page keys reads as page 1 of 1.
    pagination.currentPage = r::number(json, "current_page", 1);
    pagination.lastPage = r::number(json, "last_page", 1);
    return pagination;
}

}  // namespace

PaginationModel PaginationModel::fromJson(const nlohmann::ordered_json &json)
{
    return read(json, 0);
}

PaginationModel PaginationModel::fromAltJson(const nlohmann::ordered_json &json)
{
    return read(json, 12);
}

PaginationModel PaginationModel::empty(qint64 pageSize)
{
    // Filled by position, so it depends on the order in which the struct declares its fields.
    return {0, pageSize, 1, 1};
}

}  // namespace velmora::follows
