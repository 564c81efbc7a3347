#pragma once

namespace velmora::onboarding {

// Registers the introduction screen, the page of the route "/", with the page registry.
void registerModule();

}  // namespace velmora::onboarding
