#include "settings_module.h"

namespace velmora::settings {

void registerModule()
{
    // The settings page registers here ("SettingsPage", qrc:/Velmora/Settings/SettingsPage.qml)
    // once it is built; the update dialog is a plain QML type of Velmora.Settings.
}

}  // namespace velmora::settings
