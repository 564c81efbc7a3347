#pragma once

#include "core/auth/auth_controller.h"
#include "core/platform/app_info_channel.h"
#include "core/platform/link_opener_channel.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/share_channel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora::settings {

class SettingsController;

// What the settings page does outside its views: the start-up check (profile refresh,
// application information, settings information), opening the list's links with the scheme
// their entry needs, sharing the application, the clipboard, and noticing that another user
// signed in. One per page; it dies with the page, and with it every pending step.
//
// The session token is compared here and never handed to QML.
class SettingsPageActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The session holder to watch; the page hands it AppSession.authController.
    Q_PROPERTY(velmora::AuthController *authController READ authController WRITE setAuthController
                   NOTIFY authControllerChanged)

public:
    explicit SettingsPageActions(QObject *parent = nullptr);
    // For tests: the platform channels on a messenger of the caller's choice.
    explicit SettingsPageActions(engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    AuthController *authController() const { return m_auth; }
    void setAuthController(AuthController *controller);

    // The start-up check: with `syncProfile`, a silent profile refresh first (its failures
    // are ignored); then the application's version and build (build 0 and "" when they cannot
    // be read or the build is not a number), then the settings information for "macos" with
    // the locale's language tag. Ends with `checkFinished(id, hasUpdate)`; answers the id.
    Q_INVOKABLE int runCheck(velmora::settings::SettingsController *controller, bool force,
                             bool syncProfile);

    // Hands `address` to the link opener when it opens with the scheme of `linkKind` ("web",
    // "mailto", "tel"); answers whether it did. Everything else does nothing.
    Q_INVOKABLE bool launch(const QString &address, const QString &linkKind);

    // Opens the system share sheet with the text and subject; the outcome is not awaited.
    Q_INVOKABLE void share(const QString &text, const QString &subject);

    Q_INVOKABLE void copyToClipboard(const QString &text);

    // The language tag of the application's locale ("fa").
    static QString localeTag();
    // The build text as an integer; 0 when it is not one.
    static int parseBuild(const QString &text);

signals:
    void authControllerChanged();
    void checkFinished(int id, bool hasUpdate);
    // Someone signed in, or the session now holds another non-empty token; not on sign-out.
    void sessionUserChanged();

private:
    void onSessionChanged();
    std::optional<QString> currentToken() const;

    platform::LinkOpenerChannel m_opener;
    platform::ShareChannel m_share;
    platform::AppInfoChannel m_appInfo;
    QPointer<AuthController> m_auth;
    QMetaObject::Connection m_authConnection;
    QString m_lastToken;
    int m_nextCheckId = 1;
};

}  // namespace velmora::settings
