#pragma once

// Client of channel "velmora/connectivity":
//   "check" -> array of texts among "wifi", "ethernet", "mobile", "vpn", "other", "none"
// Events "velmora/connectivity/events": the same arrays; the current one right after
// listening, then one per change.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"
#include "engine/event_channel.h"

namespace velmora::platform {

class ConnectivityChannel {
public:
    explicit ConnectivityChannel(engine::BinaryMessenger *messenger = platform::messenger());

    // True when the list says there is no connection at all.
    static bool isOffline(const QStringList &kinds);

    // `done` runs on a later turn, never after `context` is destroyed.
    void check(QObject *context, std::function<void(const PlatformResult<QStringList> &)> done) const;

    // Calls `changed` with each list while both the subscription and `context` live.
    std::unique_ptr<engine::EventSubscription> onChanged(QObject *context,
                                                         std::function<void(const QStringList &)> changed) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
