/*
 * Registers a handler on the video channel that answers each call "not implemented" without
 * looking at the method or its arguments.
 */
#include "plugins/video_player/video_player_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void VideoPlayerPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    MethodChannel(registrar->messenger(), QStringLiteral("velmora/video_player"),
                  BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &, const MethodResponder &responder) {
            // Nothing is captured, so the handler needs no plugin object.
            responder.notImplemented();
        });
}
