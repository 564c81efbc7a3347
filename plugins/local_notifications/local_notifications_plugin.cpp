/*
 * Installs a handler that turns down each call without looking at its method or arguments.
 */
#include "plugins/local_notifications/local_notifications_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void LocalNotificationsPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    // The handler captures nothing, so no plug-in object has to be created or kept alive for it.
    MethodChannel(registrar->messenger(), QStringLiteral("velmora/local_notifications"),
                  BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &, const MethodResponder &responder) {
            responder.notImplemented();
        });
}
