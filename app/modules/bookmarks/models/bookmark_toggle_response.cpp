/*
 * Reads the toggle's answer starting from "not bookmarked": a missing level returns that default
 * early, and a "data" of the wrong shape throws.
 */
#include "bookmark_toggle_response.h"

#include "core/services/api_service.h"

#include <QString>

namespace velmora::bookmarks {

using nlohmann::ordered_json;

BookmarkToggleResponse BookmarkToggleResponse::fromApiJson(const ordered_json &answer)
{
    BookmarkToggleResponse response;
    if (!answer.is_object() || !answer.contains("data"))
        return response;
    const ordered_json &data = answer.at("data");
    // Tested before the object check, because null is no object either and would throw there.
    if (data.is_null())
        return response;
    if (!data.is_object())
        throw ApiException(QStringLiteral("Invalid answer: \"data\" is not an object."), ApiException::Kind::Type);
    if (!data.contains("bookmarked"))
        return response;
    const ordered_json &value = data.at("bookmarked");
    // The number 1 gives true and 2 false; the text "TRUE" gives true. An array or object is
    // compared by its JSON text, which starts with a bracket or brace and so gives false.
    if (value.is_boolean())
        response.bookmarked = value.get<bool>();
    else if (value.is_number())
        response.bookmarked = value.get<double>() == 1.0;
    else if (value.is_string())
        response.bookmarked = QString::fromStdString(value.get<std::string>()).toLower() == QLatin1String("true");
    else
        response.bookmarked = !value.is_null() && QString::fromStdString(value.dump()).toLower() == QLatin1String("true");
    return response;
}

}  // namespace velmora::bookmarks
