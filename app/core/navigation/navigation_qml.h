/*
 * Lets QML use two process-wide C++ objects as singletons: each struct stands in for a class
 * declared elsewhere, and its create() hands the engine the existing instance instead of building
 * a new one.
 */
#pragma once

#include "core/navigation/app_session.h"
#include "core/navigation/page_registry.h"
#include "core/auth/auth_controller.h"

#include <QQmlEngine>

// Makes the process-wide page table the `PageRegistry` singleton of Velmora.Navigation.
struct PageRegistryForeign {
    Q_GADGET
    QML_FOREIGN(velmora::navigation::PageRegistry)
    QML_NAMED_ELEMENT(PageRegistry)
    QML_SINGLETON
public:
    static velmora::navigation::PageRegistry *create(QQmlEngine *, QJSEngine *)
    {
        auto *registry = velmora::navigation::PageRegistry::instance();
        // Without this the engine would own the singleton and delete it on its own destruction,
        // while C++ still holds the pointer.
        QJSEngine::setObjectOwnership(registry, QJSEngine::CppOwnership);
        return registry;
    }
};

// `AppSession.authController`: the one session holder, for every page.
struct AppSessionForeign {
    Q_GADGET
    QML_FOREIGN(velmora::navigation::AppSession)
    QML_NAMED_ELEMENT(AppSession)
    QML_SINGLETON
public:
    static velmora::navigation::AppSession *create(QQmlEngine *, QJSEngine *)
    {
        auto *session = velmora::navigation::AppSession::instance();
        QJSEngine::setObjectOwnership(session, QJSEngine::CppOwnership);
        return session;
    }
};
