#pragma once

#include "core/auth/auth_controller.h"
#include "core/platform/app_info_channel.h"
#include "core/platform/preferences_store.h"
#include "modules/settings/controllers/settings_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora::onboarding {

// The state and rules of the introduction screen: its five pages, the version line, the one
// update check after the first frame and the end of the introduction. The screen owns one;
// it dies with the screen, and with it the settings controller it created, so answers that
// arrive later are dropped.
class OnBoardingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(bool updateCheckStarted READ updateCheckStarted NOTIFY changed)
    Q_PROPERTY(velmora::settings::SettingsController *settingsController READ settingsController NOTIFY changed)
    // [{imageFile, image, title, body}] in page order.
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)
    // The session holder read at the end of the introduction (AppSession's when not set).
    Q_PROPERTY(velmora::AuthController *authController READ authController WRITE setAuthController NOTIFY authControllerChanged)

public:
    static const QString kSeenKey;          // "onboarding_seen"
    static const QString kImageFolder;      // "qrc:/assets/images/robots/"
    static const QString kFallbackVersionText;

    explicit OnBoardingController(QObject *parent = nullptr);
    ~OnBoardingController() override;

    QString versionText() const { return m_versionText; }
    bool updateCheckStarted() const { return m_updateCheckStarted; }
    settings::SettingsController *settingsController() const { return m_settings; }
    QVariantList pages() const;
    AuthController *authController() const;
    void setAuthController(AuthController *controller);

    // The width of a page's image for a screen of this size: 0.70 of the width below 700
    // high, else 0.78, kept within 260..340.
    Q_INVOKABLE static int imageWidthFor(qreal screenWidth, qreal screenHeight);
    // The build number of the platform's text: its integer, 0 when it is not one.
    static int buildNumberFrom(const QString &text);

    // Version line and update check; only the first call does anything.
    Q_INVOKABLE void initDataAndCheckUpdate();
    // Stores "onboarding_seen" and then announces the route to replace the screen with:
    // "/main" with a session, else "/login". Repeated presses while it runs are ignored.
    Q_INVOKABLE void onIntroEnd();
    // The screen is no longer shown: nothing more is announced.
    Q_INVOKABLE void dispose();

signals:
    void changed();
    void authControllerChanged();
    // After the update check found an offer while the screen is still shown.
    void updateOffered(bool forced);
    void introFinished(const QString &route);

private:
    void checkForUpdate(const std::optional<platform::AppInfo> &info);

    bool m_shown = true;
    bool m_updateCheckStarted = false;
    bool m_ending = false;
    QString m_versionText;
    QPointer<settings::SettingsController> m_settings;
    QPointer<AuthController> m_auth;
    platform::AppInfoChannel m_appInfo;
    platform::PreferencesStore m_preferences;
};

}  // namespace velmora::onboarding
