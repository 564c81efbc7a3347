#pragma once

namespace velmora::ads {

// Registers the ads pages (AdsPage, the main navigation's first tab; AdDetailPage with `adId`;
// FullScreenGalleryPage with `images` and `initialIndex`) with the page registry.
void registerModule();

}  // namespace velmora::ads
