#pragma once

namespace velmora::settings {

// Registers the settings module's pages with the page registry.
void registerModule();

}  // namespace velmora::settings
