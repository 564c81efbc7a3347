#include "settings_module.h"

#include "core/navigation/page_registry.h"

#include <QUrl>

namespace velmora::settings {

void registerModule()
{
    // The main navigation's fifth tab; the update dialog is a plain QML type of Velmora.Settings.
    navigation::PageRegistry::registerPage(QStringLiteral("SettingsPage"),
                                           QUrl(QStringLiteral("qrc:/Velmora/Settings/SettingsPage.qml")));
}

}  // namespace velmora::settings
