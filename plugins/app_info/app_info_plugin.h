#pragma once

// Channel "velmora/app_info"
//   "getInfo" -> {appName: text, packageName: text, version: text ("1.0.0"),
//                 buildNumber: text ("1")}
// The values are fixed when the client is built (project version and the
// VELMORA_BUILD_NUMBER cache setting).

namespace velmora::engine {
class PluginRegistrar;
}

class AppInfoPlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);
};
