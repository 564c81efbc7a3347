/*
 * Connects the plug-ins to the engine: for each one it asks the registry for a registrar under the
 * plug-in's name and hands that to the class's static registerWithRegistrar.
 * MainWindow::awakeFromNib calls it with its new view controller, once that is the window's
 * central widget.
 */
#include "generated_plugin_registrant.h"

#include "engine/plugin_registry.h"
#include "plugins/plugins.h"

// The registry is used without a check, so it must not be null.
void RegisterGeneratedPlugins(velmora::engine::PluginRegistry *registry)
{
    // The name is a plain string the compiler does not compare with the class: when a plug-in is
    // renamed, change both here.
    ConnectivityPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("ConnectivityPlugin")));
    FileChooserPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("FileChooserPlugin")));
    PushCorePlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("PushCorePlugin")));
    PushMessagingPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("PushMessagingPlugin")));
    LocalNotificationsPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("LocalNotificationsPlugin")));
    SecureStoragePlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    TextToSpeechPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("TextToSpeechPlugin")));
    AppInfoPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("AppInfoPlugin")));
    PathProviderPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("PathProviderPlugin")));
    PhotoLibraryPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("PhotoLibraryPlugin")));
    SharePlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("SharePlugin")));
    PreferencesPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("PreferencesPlugin")));
    LinkOpenerPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("LinkOpenerPlugin")));
    VideoPlayerPlugin::registerWithRegistrar(registry->registrarForPlugin(QStringLiteral("VideoPlayerPlugin")));
}
