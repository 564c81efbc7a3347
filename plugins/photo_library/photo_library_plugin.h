#pragma once

// Channel "velmora/photo_library": Saving to a photo library is not available in the desktop client, so every
// method answers "not implemented" and the application falls back to its own behaviour.

namespace velmora::engine {
class PluginRegistrar;
}

class PhotoLibraryPlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);
};
