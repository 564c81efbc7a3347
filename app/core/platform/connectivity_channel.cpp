/*
 * Reads the kinds of connection in use, once through check() or continuously through onChanged().
 * Both decode with the same text list reader, but a malformed answer reaches the caller of check()
 * as a failure, while a malformed event is dropped.
 */
#include "core/platform/connectivity_channel.h"

#include "core/platform/platform_call.h"

namespace velmora::platform {

ConnectivityChannel::ConnectivityChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

bool ConnectivityChannel::isOffline(const QStringList &kinds)
{
    for (const QString &kind : kinds) {
        if (kind != QLatin1String("none"))
            return false;
    }
    // An empty list counts as offline too; {"none", "wifi"} is online, since one other kind is
    // enough.
    return true;
}

void ConnectivityChannel::check(QObject *context,
                                std::function<void(const PlatformResult<QStringList> &)> done) const
{
    detail::call<QStringList>(m_messenger, QStringLiteral("velmora/connectivity"), QStringLiteral("check"), {},
                              context, std::move(done), detail::textList);
}

std::unique_ptr<engine::EventSubscription>
ConnectivityChannel::onChanged(QObject *context, std::function<void(const QStringList &)> changed) const
{
    return engine::EventChannel(m_messenger, QStringLiteral("velmora/connectivity/events"))
        .listen(context, [changed = std::move(changed)](const QCborValue &event) {
            QStringList kinds;
            if (changed && detail::textList(event, &kinds))
                changed(kinds);
        });
}

}  // namespace velmora::platform
