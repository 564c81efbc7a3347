#pragma once

#include <QObject>
#include <QPointer>

namespace velmora {
class AuthController;
}

namespace velmora::navigation {

// Hands the one session holder to every page: QML reads `AppSession.authController`
// (Velmora.Navigation). Start-up sets it before the first page is built; it stays set until
// the process ends.
class AppSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(velmora::AuthController *authController READ authController NOTIFY authControllerChanged)
    Q_PROPERTY(QString initialRoute READ initialRoute NOTIFY initialRouteChanged)
public:
    static AppSession *instance();

    AuthController *authController() const { return m_authController; }
    void setAuthController(AuthController *controller);

    QString initialRoute() const { return m_initialRoute; }
    void setInitialRoute(const QString &route);

Q_SIGNALS:
    void authControllerChanged();
    void initialRouteChanged();

private:
    explicit AppSession(QObject *parent = nullptr);
    QPointer<AuthController> m_authController;
    QString m_initialRoute = QStringLiteral("/");
};

}  // namespace velmora::navigation
