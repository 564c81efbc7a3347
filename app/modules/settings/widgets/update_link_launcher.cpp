/*
 * Checks an update address and hands it, trimmed and percent-encoded, to the link opener; launch
 * leaves every refusal to isOpenable.
 */
#include "update_link_launcher.h"

#include <QUrl>

namespace velmora::settings {

UpdateLinkLauncher::UpdateLinkLauncher(QObject *parent) : QObject(parent) {}

bool UpdateLinkLauncher::isOpenable(const QString &address)
{
    if (address.trimmed().isEmpty())
        return false;
    const QUrl url(address.trimmed());
    // Text without a scheme, such as "store/app", parses as a relative URL and is refused here.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool UpdateLinkLauncher::launch(const QString &address)
{
    if (!isOpenable(address))
        return false;
    m_opener.launch(QUrl(address.trimmed()).toString(QUrl::FullyEncoded), this);
    return true;
}

}  // namespace velmora::settings
