/*
 * Builds the settings information request and reduces its answer to one JSON object.
 * fetchInformation reads the stored session token first, passes it with the caller's arguments
 * through informationPath, sends the GET and hands on either an error or the "data" object. Both
 * asynchronous steps end in the same deliver closure, so the check on the context object applies
 * to each outcome.
 */
#include "settings_repository.h"

#include "settings_query_encoding.h"

#include "core/auth/session_watch.h"

#include <QPointer>
#include <QStringList>

namespace velmora::settings {

using nlohmann::ordered_json;

SettingsRepository::SettingsRepository(ApiService api, engine::BinaryMessenger *messenger,
                                       QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_storage(messenger)
{
}

QString SettingsRepository::informationPath(int build, const std::optional<QString> &locale,
                                            const QString &platform, const QString &version,
                                            const QString &token)
{
    // Parameters keep the order of the add calls: platform " android ", build 12, version "1.2",
    // no locale and no token give
    // "frontend/settings/information?platform=android&build=12&version=1.2".
    QStringList params;
    // Only the value is encoded, since the names are plain literals. A "&" or "=" inside a value
    // therefore cannot start another parameter.
    auto add = [&params](const char *name, const QString &value) {
        params.append(QLatin1String(name) + QLatin1Char('=') + encodeUriComponent(value));
    };
    add("platform", platform.trimmed());
    add("build", QString::number(build));
    if (const QString trimmedVersion = version.trimmed(); !trimmedVersion.isEmpty())
        add("version", trimmedVersion);
    if (locale) {
        if (const QString trimmedLocale = locale->trimmed(); !trimmedLocale.isEmpty())
            add("locale", trimmedLocale);
    }
    // The token is tested as given, without trimming; fetchInformation trims it beforehand, so a
    // blank stored token is left out too.
    if (!token.isEmpty())
        add("api_token", token);
    return QLatin1String(kInformationPath) + QLatin1Char('?') + params.join(QLatin1Char('&'));
}

void SettingsRepository::fetchInformation(int build, const std::optional<QString> &locale,
                                          const QString &platform, const QString &version,
                                          QObject *context, InformationCallback done)
{
    // QPointer becomes null when the context object is destroyed, which lets a late answer be
    // dropped instead of reaching a dead receiver.
    QPointer<QObject> receiver(context);
    auto deliver = [receiver, done = std::move(done)](const ApiResultOf<ordered_json> &result) {
        if (receiver && done)
            done(result);
    };
    // A guest's failed read leaves the token out, like a missing one: the update check and the
    // links need no session. A signed-in user's is a failure with a Persian text: the
    // statistics asked for without the token would pass for theirs.
    SessionWatch::readToken(
        m_storage, this,
        [this, build, locale, platform, version, deliver](const SessionWatch::TokenResult &stored) {
            if (!stored.ok())
                return deliver(stored.error());
            const QString token = stored.value().value_or(QString()).trimmed();
            m_api.get(informationPath(build, locale, platform, version, token), this,
                      [deliver](const ApiResult &answer) {
                          if (!answer.ok())
                              return deliver(answer.error());
                          const ordered_json &body = answer.value();
                          const auto data = body.find("data");
                          // A missing, null or non-object "data" becomes an empty object, so a
                          // successful callback can count on receiving an object.
                          deliver(data != body.end() && data->is_object() ? *data
                                                                          : ordered_json::object());
                      });
        });
}

}  // namespace velmora::settings
