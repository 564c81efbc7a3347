/*
 * Keeps the session holder and the start route for the whole process; the setters store a new
 * value before they signal it, so a handler that reads the property back sees the new one.
 */
#include "core/navigation/app_session.h"

#include "core/auth/auth_controller.h"

namespace velmora::navigation {

AppSession::AppSession(QObject *parent) : QObject(parent) {}

AppSession *AppSession::instance()
{
    static auto *session = new AppSession;
    return session;
}

void AppSession::setAuthController(AuthController *controller)
{
    // Setting the same controller again neither calls watchSession() a second time nor signals.
    if (m_authController == controller)
        return;
    m_authController = controller;
    // The application's one session is the one every request is watched for.
    if (controller)
        controller->watchSession();
    Q_EMIT authControllerChanged();
}

void AppSession::setInitialRoute(const QString &route)
{
    if (m_initialRoute == route)
        return;
    m_initialRoute = route;
    Q_EMIT initialRouteChanged();
}

}  // namespace velmora::navigation
