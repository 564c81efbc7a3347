/*
 * Answers one channel call, "getInfo", with a map of four texts compiled into the program. The
 * handler captures nothing, so no plug-in object has to exist or be kept alive for it.
 */
#include "plugins/app_info/app_info_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QCborMap>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void AppInfoPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    MethodChannel(registrar->messenger(), QStringLiteral("velmora/app_info"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &call, const MethodResponder &responder) {
            if (call.method != QLatin1String("getInfo")) {
                responder.notImplemented();
                return;
            }
            QCborMap info;
            // QStringLiteral accepts string literals only, so the build must define these macros
            // with their quotes; the build number therefore travels as text too.
            info.insert(QStringLiteral("appName"), QStringLiteral(VELMORA_APP_NAME));
            info.insert(QStringLiteral("packageName"), QStringLiteral(VELMORA_PACKAGE_NAME));
            info.insert(QStringLiteral("version"), QStringLiteral(VELMORA_APP_VERSION));
            info.insert(QStringLiteral("buildNumber"), QStringLiteral(VELMORA_APP_BUILD_NUMBER));
            responder.success(info);
        });
}
