#pragma once

#include <QString>

namespace velmora {

// Build settings, with the run-time override of the API host used by the demo and the tests.
struct AppConfig {
    // The service's API origin ("https://api.velmora.ir"); VELMORA_API_HOST in the
    // environment overrides the build setting.
    static QString apiHost();
    // The API base: the host followed by "/api/v1/".
    static QString apiBase();
    static QString webHost();
    static QString appDownloadUrl();
};

}  // namespace velmora
