#pragma once

namespace velmora::engine {
class PluginRegistry;
}

// Registers every platform plug-in with the engine, each once, in a fixed order.
void RegisterGeneratedPlugins(velmora::engine::PluginRegistry *registry);
