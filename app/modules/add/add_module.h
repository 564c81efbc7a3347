#pragma once

namespace velmora::add {

// Registers the posting wizard page (AddPage) with the page registry.
void registerModule();

}  // namespace velmora::add
