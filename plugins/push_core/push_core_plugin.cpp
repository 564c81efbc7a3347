/*
 * Installs a stateless handler that gives one fixed error to each call, whatever its method or
 * arguments.
 */
#include "plugins/push_core/push_core_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void PushCorePlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    MethodChannel(registrar->messenger(), QStringLiteral("velmora/push_core"),
                  BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &, const MethodResponder &responder) {
            // An error with a code rather than notImplemented, so the caller can tell missing push
            // support from an unknown method.
            responder.error(QStringLiteral("unsupported"),
                            QStringLiteral("push messaging is not configured for this platform"));
        });
}
