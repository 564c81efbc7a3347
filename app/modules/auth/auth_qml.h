#pragma once

// The C++ pieces of Velmora.Auth that live outside the module, as QML sees them.

#include "core/auth/auth_guard.h"

#include <QQmlEngine>

// `AuthGuard.ensureLoggedIn(page, reason, function (ok) { ... })`.
struct AuthGuardForeign {
    Q_GADGET
    QML_FOREIGN(velmora::AuthGuard)
    QML_NAMED_ELEMENT(AuthGuard)
    QML_SINGLETON
public:
    static velmora::AuthGuard *create(QQmlEngine *, QJSEngine *)
    {
        auto *guard = velmora::AuthGuard::instance();
        QJSEngine::setObjectOwnership(guard, QJSEngine::CppOwnership);
        return guard;
    }
};
