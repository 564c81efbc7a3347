#pragma once

namespace velmora::support {

// Registers the support pages (SupportListPage, SupportThreadPage, CreateTicketPage) with
// the page registry.
void registerModule();

}  // namespace velmora::support
