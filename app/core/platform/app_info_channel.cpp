/*
 * Asks the platform side for the application's names and version and turns the answer into an
 * AppInfo. getInfo() passes the decoder below to the shared call helper, which reports a rejected
 * value as a "bad_reply" failure.
 */
#include "core/platform/app_info_channel.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

namespace {

// version and buildNumber are what the application shows; the names are optional.
bool appInfo(const QCborValue &value, AppInfo *out)
{
    // toMap() on a value that is no map gives an empty map, so these lookups can precede the
    // isMap() check.
    const QCborMap map = value.toMap();
    const QCborValue version = map.value(QStringLiteral("version"));
    const QCborValue build = map.value(QStringLiteral("buildNumber"));
    if (!value.isMap() || !version.isString() || !build.isString())
        return false;
    // A missing or non-text name becomes an empty string.
    out->appName = map.value(QStringLiteral("appName")).toString();
    out->packageName = map.value(QStringLiteral("packageName")).toString();
    out->version = version.toString();
    out->buildNumber = build.toString();
    return true;
}

}  // namespace

AppInfoChannel::AppInfoChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void AppInfoChannel::getInfo(QObject *context, std::function<void(const PlatformResult<AppInfo> &)> done) const
{
    detail::call<AppInfo>(m_messenger, QStringLiteral("velmora/app_info"), QStringLiteral("getInfo"), {}, context,
                          std::move(done), appInfo);
}

}  // namespace velmora::platform
