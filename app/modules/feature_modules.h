#pragma once

namespace velmora {

// Registers every linked feature module's pages with the page registry. Called once at
// start-up, before the first page is built.
void registerFeatureModules();

}  // namespace velmora
