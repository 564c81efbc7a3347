/*
 * Builds a running follows screen for one test or screenshot: Env supplies the fake service and
 * stores, PageStackHost the window and page stack. The constructor's order matters: the service
 * address and messenger are set first, then the token is stored, the session restored from it and
 * handed to AppSession, and the view is created last so that its pages find all of this ready. The
 * destructor undoes it from the view backwards.
 */
#pragma once

// Hosts the follows pages as the application does: the root stack of Velmora.Navigation with
// the session holder signed in (or out) against the fake service.

#include "core/auth/auth_controller.h"
#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/platform/platform_messenger.h"
#include "core/theme/app_fonts.h"
#include "support/item_lookup.h"
#include "support/page_stack_host.h"
#include "modules/follows/follows_module.h"
#include "follows_test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins are linked in and registered through these references; without them the
// engine could not resolve the imports.
Q_IMPORT_QML_PLUGIN(Velmora_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_FollowsPlugin)

namespace followstest {

using velmora::testing::findItem;

inline QList<QObject *> findAll(QObject *root, const QString &name)
{
    return velmora::testing::findAllNamed(root, name);
}

struct ViewEnv : Env, velmora::testing::PageStackHost
{
    // Env is the first base, so the service already listens when the host is built. The QML text
    // gives the host openSheet and counters for its two callbacks.
    explicit ViewEnv(bool signedIn = true)
        : PageStackHost(QStringLiteral(R"(import Velmora.Follows)"), QStringLiteral(R"(
    property var sheet: null
    property int sheetsClosed: 0
    property int refreshes: 0
    function openSheet(host, title, users, loading) {
        sheet = FollowSheets.showFollowUsersListSheet(host, title, users, loading,
                                                      function () { refreshes += 1 },
                                                      function () { sheetsClosed += 1 })
        return sheet
    }
)"))
    {
        // Style, fonts and module belong to the process, while several ViewEnv may follow one
        // another in it. The style has to be set before any control loads.
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            QQuickStyle::setStyle(QStringLiteral("Material"));
            velmora::theme::registerAppFonts();
            velmora::follows::registerModule();
        }
        // Set anew for each ViewEnv, since each starts its own service.
        qputenv("VELMORA_API_HOST", service->origin().toUtf8());
        velmora::platform::setMessenger(messenger.get());
        if (signedIn)
            signIn();
        auth = std::make_unique<velmora::AuthController>(api(), messenger.get());
        bool restored = false;
        auth->restoreSessionFromStorage(auth.get(), [&restored] { restored = true; });
        velmora::testing::waitUntil([&] { return restored; });
        velmora::navigation::AppSession::instance()->setAuthController(auth.get());

        createView();
    }

    ~ViewEnv()
    {
        // The view goes first, as its pages may still use the session; AppSession then drops its
        // pointer before the auth member is destroyed.
        destroyView();
        velmora::navigation::AppSession::instance()->setAuthController(nullptr);
    }

    std::unique_ptr<velmora::AuthController> auth;
};

}  // namespace followstest
