#pragma once

namespace velmora::bookmarks {

// Registers the saved-ads page (BookmarksPage) with the page registry.
void registerModule();

}  // namespace velmora::bookmarks
