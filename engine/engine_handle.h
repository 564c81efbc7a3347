#pragma once

#include "engine_export.h"

class QQmlEngine;
class QQuickView;

namespace velmora::engine {

class BinaryMessenger;

// What the engine hands the application library's entry point.
class VELMORA_ENGINE_EXPORT EngineHandle {
public:
    virtual ~EngineHandle() = default;
    virtual QQmlEngine *qmlEngine() const = 0;
    virtual QQuickView *quickView() const = 0;
    virtual BinaryMessenger *messenger() const = 0;
};

// The application library exports this symbol (C linkage); the engine resolves it by name.
using AppEntryPoint = int (*)(EngineHandle *engine);
inline constexpr const char *kAppEntrySymbol = "VelmoraAppMain";

}  // namespace velmora::engine
