#pragma once

#include <nlohmann/json.hpp>

namespace velmora::bookmarks {

// The answer of a saved-mark toggle: whether the ad is saved afterwards.
struct BookmarkToggleResponse
{
    bool bookmarked = false;

    // "data" must be an object, null or absent (a Type ApiException otherwise). Its "bookmarked":
    // a boolean as it is, a number true when it equals 1, anything else true only when its
    // text in lower case is "true" (absent, null and the text "1" are false).
    static BookmarkToggleResponse fromApiJson(const nlohmann::ordered_json &answer);
};

}  // namespace velmora::bookmarks
