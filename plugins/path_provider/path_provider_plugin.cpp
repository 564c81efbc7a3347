/*
 * Answers requests for standard folders with a path. Each call is looked up by method name,
 * resolved through QStandardPaths, and the folder is created first where the lookup says so. No
 * state is kept between calls, so a path is worked out afresh each time.
 */
#include "plugins/path_provider/path_provider_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QDir>
#include <QStandardPaths>

#include <optional>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

namespace {

struct Place {
    QStandardPaths::StandardLocation location;
    bool create;  // our own folders are made on first use; shared ones are the user's
};

// Kept apart from the handler so that an unknown method, which gives nullopt, is told apart from a
// known place that has no path on this system.
std::optional<Place> placeFor(const QString &method)
{
    if (method == QLatin1String("getTemporaryDirectory"))
        return Place{QStandardPaths::TempLocation, false};
    if (method == QLatin1String("getApplicationSupportDirectory"))
        return Place{QStandardPaths::AppDataLocation, true};
    if (method == QLatin1String("getApplicationDocumentsDirectory"))
        return Place{QStandardPaths::DocumentsLocation, false};
    if (method == QLatin1String("getApplicationCacheDirectory"))
        return Place{QStandardPaths::CacheLocation, true};
    return std::nullopt;
}

}  // namespace

void PathProviderPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    MethodChannel(registrar->messenger(), QStringLiteral("velmora/path_provider"),
                  BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &call, const MethodResponder &responder) {
            const auto place = placeFor(call.method);
            if (!place) {
                responder.notImplemented();
                return;
            }
            const QString path = QStandardPaths::writableLocation(place->location);
            // Checked before mkpath, so an empty path is neither created nor answered as if it
            // were a folder.
            if (path.isEmpty()) {
                responder.success(QCborValue(nullptr));
                return;
            }
            // mkpath also makes missing parents and leaves an existing folder as it is, so
            // repeating it on each call does no harm.
            if (place->create)
                QDir().mkpath(path);
            responder.success(path);
        });
}
