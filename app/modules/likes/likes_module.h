#pragma once

namespace velmora::likes {

// Registers the likes page (LikesPage) with the page registry.
void registerModule();

}  // namespace velmora::likes
