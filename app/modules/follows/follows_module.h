#pragma once

namespace velmora::follows {

// Registers the follows pages (UserProfilePage, FollowsPage) with the page registry.
void registerModule();

}  // namespace velmora::follows
