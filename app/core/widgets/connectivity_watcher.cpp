/*
 * Passes on a connectivity event only when it changes what the view would read, taking the offline
 * rule from the platform channel.
 */
#include "core/widgets/connectivity_watcher.h"

#include "core/platform/connectivity_channel.h"
#include "core/platform/platform_messenger.h"
#include "engine/event_channel.h"

namespace velmora::widgets {

ConnectivityWatcher::ConnectivityWatcher(QObject *parent)
    : ConnectivityWatcher(platform::messenger(), parent)
{
}

ConnectivityWatcher::ConnectivityWatcher(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent)
{
    subscribe(messenger);
}

ConnectivityWatcher::~ConnectivityWatcher() = default;

bool ConnectivityWatcher::isOfflineEvent(const QStringList &kinds)
{
    return platform::ConnectivityChannel::isOffline(kinds);
}

void ConnectivityWatcher::subscribe(engine::BinaryMessenger *messenger)
{
    m_subscription = platform::ConnectivityChannel(messenger).onChanged(this, [this](const QStringList &kinds) {
        const bool offline = isOfflineEvent(kinds);
        // The kinds start as "wifi", so a first event of just "wifi" stays silent. The order
        // counts: the same entries in another order are a change.
        if (kinds == m_kinds && offline == m_offline)
            return;
        // Both values are stored before the signal, so a handler reading them gets the new pair.
        m_kinds = kinds;
        m_offline = offline;
        Q_EMIT changed();
    });
}

}  // namespace velmora::widgets
