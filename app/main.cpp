#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "l10n/app_localizations.h"
#include "modules/feature_modules.h"
#include "routes/app_startup.h"

#include "engine/binary_messenger.h"
#include "engine/engine_handle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

// The shell's QML modules linked into App (feature modules import theirs in the generated
// feature_modules.cpp).
Q_IMPORT_QML_PLUGIN(Velmora_RoutesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)

extern "C" Q_DECL_EXPORT int VelmoraAppMain(velmora::engine::EngineHandle *engine)
{
    // Step 1: the platform channels, before any platform call.
    velmora::platform::setMessenger(engine->messenger());

    // The look, fixed before any QML loads: Material, Persian locale, the installed Persian face.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QLocale::setDefault(velmora::l10n::appLocale());
    // Every linked feature module registers the pages other modules open by type name; a
    // page no module registered opens as a placeholder bearing its type name.
    velmora::registerFeatureModules();
    QQuickView *view = engine->quickView();
    // The root view and the first page load on the engine's loader thread from here on,
    // while the faces are registered and the session is read.
    velmora::routes::prepareRootView(view);
    velmora::theme::registerAppFonts();
    // Qt's own dialogs (the image file chooser) in Persian; off the start-up path, installed
    // as soon as the event loop runs.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { velmora::l10n::installToolkitTranslations(velmora::l10n::appLocale()); });

    // Steps 2 to 7 chain through callbacks; the root view appears once the session is restored.
    velmora::routes::runStartUp(view, [view](const QString &route, velmora::AuthController *auth) {
        velmora::routes::showRootView(view, route, auth);
    });
    // While the session is read from the secure store, the UI thread would only wait.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { velmora::theme::warmAppFonts(); });
    return 0;
}
