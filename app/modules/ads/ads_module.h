#pragma once

namespace velmora::ads {

// Registers the ads pages (AdsPage, the main navigation's first tab) with the page registry.
void registerModule();

}  // namespace velmora::ads
