#pragma once

// Channel "velmora/local_notifications": Showing local notifications is not available in the desktop client, so every
// method answers "not implemented" and the application falls back to its own behaviour.

namespace velmora::engine {
class PluginRegistrar;
}

class LocalNotificationsPlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);
};
