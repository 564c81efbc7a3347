#pragma once

// Channel "velmora/video_player": Native video playback is not available in the desktop client, so every
// method answers "not implemented" and the application falls back to its own behaviour.

namespace velmora::engine {
class PluginRegistrar;
}

class VideoPlayerPlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);
};
