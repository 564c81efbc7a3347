#pragma once

#include <QString>

#include "engine_export.h"

class QWidget;

namespace velmora::engine {

class BinaryMessenger;

// What a plug-in gets to set itself up: the messenger for its channels and the widget its
// dialogs belong to.
class VELMORA_ENGINE_EXPORT PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual BinaryMessenger *messenger() const = 0;
    virtual QWidget *view() const = 0;
    virtual QString pluginClassName() const = 0;
};

// Hands each plug-in, by class name, the registrar it registers its channels with.
class VELMORA_ENGINE_EXPORT PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    virtual PluginRegistrar *registrarForPlugin(const QString &pluginClassName) = 0;
};

}  // namespace velmora::engine
