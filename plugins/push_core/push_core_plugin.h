#pragma once

// Channel "velmora/push_core": set-up of the push service ("initializeApp", ...).
// The desktop client has no push service, so every method answers the error
//   code "unsupported", message "push messaging is not configured for this platform".
// The application treats that as "no push on this device" and carries on.

namespace velmora::engine {
class PluginRegistrar;
}

class PushCorePlugin {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);
};
