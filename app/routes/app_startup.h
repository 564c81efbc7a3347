#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QQuickView;

namespace velmora {
class AuthController;
}

namespace velmora::routes {

// The application's start-up, in its fixed order; each step waits for the one before:
//   push set-up (skipped: not configured on this platform), guest id, text-to-speech,
//   the session holder restored from storage, the initial route.
// Nothing blocks: the steps chain through callbacks on the UI event loop. `done` receives
// the initial route and the restored session holder (a child of `owner`).
void runStartUp(QObject *owner, std::function<void(const QString &initialRoute, AuthController *auth)> done);

// Shows the root view on `view` with the route and session holder of start-up.
void showRootView(QQuickView *view, const QString &initialRoute, AuthController *auth);

// The "[Main] ..." line that ends start-up.
QString startUpSummary(const QString &initialRoute, bool isLoggedIn);

}  // namespace velmora::routes
