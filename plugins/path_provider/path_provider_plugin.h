#pragma once

// Channel "velmora/path_provider" (no arguments; each answers a text path, or null when the
// platform has no such place). Other methods answer "not implemented".
//   "getTemporaryDirectory"            -> QStandardPaths TempLocation
//   "getApplicationSupportDirectory"   -> AppDataLocation (created when missing)
//   "getApplicationDocumentsDirectory" -> DocumentsLocation
//   "getApplicationCacheDirectory"     -> CacheLocation (created when missing)

namespace velmora::engine {
class PluginRegistrar;
}

class PathProviderPlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);
};
