/*
 * Builds the service addresses from build-time macros; only the API host can be overridden, read
 * from the environment on each call.
 */
#include "app_config.h"

#include <QByteArray>

namespace velmora {

namespace {

QString withoutTrailingSlash(QString text)
{
    // Removes repeated slashes too: "host//" becomes "host", so apiBase() yields "host/api/v1/".
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

}  // namespace

QString AppConfig::apiHost()
{
    const QByteArray overridden = qgetenv("VELMORA_API_HOST");
    // An empty variable counts as unset.
    if (!overridden.isEmpty())
        return withoutTrailingSlash(QString::fromUtf8(overridden));
    return withoutTrailingSlash(QStringLiteral(VELMORA_API_HOST));
}

QString AppConfig::apiBase()
{
    return apiHost() + QStringLiteral("/api/v1/");
}

QString AppConfig::webHost()
{
    return withoutTrailingSlash(QStringLiteral(VELMORA_WEB_HOST));
}

QString AppConfig::appDownloadUrl()
{
    // Returned verbatim, trailing slash included.
    return QStringLiteral(VELMORA_APP_DOWNLOAD_URL);
}

}  // namespace velmora
