/*
 * Runs the settings page's check, hands links and shared text to the platform, and reports a
 * change of user. A check goes through queued or callback steps and ends in checkFinished with the
 * id that runCheck returned, so callers match answers by id. Session changes are noticed by
 * comparing the trimmed token with the last one kept.
 */
#include "settings_page_actions.h"

#include "core/auth/auth_controller.h"
#include "modules/settings/controllers/settings_controller.h"
#include "modules/settings/controllers/settings_list_rules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QUrl>

namespace velmora::settings {

SettingsPageActions::SettingsPageActions(QObject *parent)
    : SettingsPageActions(platform::messenger(), parent)
{
}

SettingsPageActions::SettingsPageActions(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent), m_opener(messenger), m_share(messenger), m_appInfo(messenger)
{
}

void SettingsPageActions::setAuthController(AuthController *controller)
{
    if (m_auth == controller)
        return;
    // Dropped before the holder is replaced, so the old one can no longer trigger
    // onSessionChanged.
    if (m_authConnection)
        disconnect(m_authConnection);
    m_auth = controller;
    // Takes the new holder's token as the starting point, so a user who is already signed in is
    // not reported as a new one.
    m_lastToken = currentToken().value_or(QString());
    if (m_auth) {
        m_authConnection = connect(m_auth, &AuthController::changed, this,
                                   &SettingsPageActions::onSessionChanged);
    }
    emit authControllerChanged();
}

std::optional<QString> SettingsPageActions::currentToken() const
{
    if (!m_auth)
        return std::nullopt;
    const std::optional<QString> token = m_auth->apiToken();
    // A blank token counts as signed out, just like a missing one.
    if (!token || token->trimmed().isEmpty())
        return std::nullopt;
    return token->trimmed();
}

void SettingsPageActions::onSessionChanged()
{
    const QString token = currentToken().value_or(QString());
    // Ignores changes of the session that leave the token as it was.
    if (token == m_lastToken)
        return;
    m_lastToken = token;
    // A sign-out asks for nothing: the page shows its signed-out form from what it has.
    if (!token.isEmpty())
        emit sessionUserChanged();
}

QString SettingsPageActions::localeTag()
{
    const QString tag = QLocale().bcp47Name();
    // The language alone, as the service keys its texts ("fa", not "fa-IR").
    return tag.section(QLatin1Char('-'), 0, 0);
}

int SettingsPageActions::parseBuild(const QString &text)
{
    bool ok = false;
    // The whole text must be a number: " 42 " gives 42, "1.2" gives 0.
    const int build = text.trimmed().toInt(&ok);
    return ok ? build : 0;
}

int SettingsPageActions::runCheck(SettingsController *controller, bool force, bool syncProfile)
{
    const int id = m_nextCheckId++;
    // Cleared by Qt if the controller is destroyed, which can happen before the callbacks below
    // run.
    QPointer<SettingsController> settings(controller);
    if (!settings) {
        // Queued so that the caller has the id before the signal arrives.
        QMetaObject::invokeMethod(this, [this, id] { emit checkFinished(id, false); },
                                  Qt::QueuedConnection);
        return id;
    }
    // The profile refresh runs beside the rest: the session holder gives no word of its end,
    // and its outcome changes nothing that the settings request sends.
    if (syncProfile && m_auth)
        m_auth->syncProfileSilent();

    m_appInfo.getInfo(this, [this, id, settings, force](const platform::PlatformResult<platform::AppInfo> &info) {
        const QString version = info.ok ? info.value.version : QString();
        const int build = info.ok ? parseBuild(info.value.buildNumber) : 0;
        if (!settings) {
            emit checkFinished(id, false);
            return;
        }
        settings->loadInformation(build, QStringLiteral("macos"), version, force, localeTag(), this,
                                  [this, id, settings](const SettingsController::Information &) {
                                      // Reports an update only if the controller still exists and
                                      // is active.
                                      emit checkFinished(id, settings && settings->isActive()
                                                                 && settings->hasUpdate());
                                  });
    });
    return id;
}

bool SettingsPageActions::launch(const QString &address, const QString &linkKind)
{
    const std::optional<listrules::LinkKind> kind = listrules::linkKindFromName(linkKind);
    if (!kind || !listrules::isOpenableFor(address, *kind))
        return false;
    // Trimmed and parsed just as in isOpenableFor, so the address launched is the one tested;
    // "tel:+98 21" goes out as "tel:+98%2021".
    m_opener.launch(QUrl(address.trimmed()).toString(QUrl::FullyEncoded), this);
    return true;
}

void SettingsPageActions::share(const QString &text, const QString &subject)
{
    m_share.share(text, subject, this);
}

void SettingsPageActions::copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

}  // namespace velmora::settings
