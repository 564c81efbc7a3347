// Endpoints of the fake service, one file per app module (routes/<module>_routes.cpp).
#pragma once

namespace fake {

class FakeService;

// Called by the FakeService constructor. A module adds its register function here and its
// source file to FAKE_ROUTE_SOURCES in fake_service/CMakeLists.txt.
void registerAllRoutes(FakeService &service);

} // namespace fake
