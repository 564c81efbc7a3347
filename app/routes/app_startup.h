#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QQuickView;

namespace velmora {
class AuthController;
}

namespace velmora::routes {

// The application's start-up, in its fixed order: push set-up (skipped: not configured on
// this platform), guest id, the session holder restored from storage, the initial route.
// The first page waits only for what it needs: the guest id is made or read alongside the
// session restore, and `done` runs once the session is restored, with the initial route and
// the session holder (a child of `owner`). Text-to-speech, which only the notification
// dialog uses, is set up by showRootView once the first page is on screen.
// Nothing blocks: the steps chain through callbacks on the UI event loop.
void runStartUp(QObject *owner, std::function<void(const QString &initialRoute, AuthController *auth)> done);

// Starts loading the root view and the first page on the QML engine's loader thread, so
// that the time start-up waits for the session is used to read them; showRootView then only
// builds them. Sets what loading needs: the import path and the picture clients.
void prepareRootView(QQuickView *view);

// Shows the root view on `view` with the route and session holder of start-up, and sets up
// text-to-speech after the view's first frame.
void showRootView(QQuickView *view, const QString &initialRoute, AuthController *auth);

// The "[Main] ..." line that ends start-up.
QString startUpSummary(const QString &initialRoute, bool isLoggedIn);

}  // namespace velmora::routes
