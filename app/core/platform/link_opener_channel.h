#pragma once

// Client of channel "velmora/link_opener" (links open in an outside application):
//   "canLaunch" {url} -> bool (false for links that would be refused)
//   "launch"    {url} -> true
// Only http/https links with a host and mailto/tel/sms links are opened.
// Errors: "refused" (any other link), "launch_failed", "bad_args".

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"

namespace velmora::platform {

class LinkOpenerChannel {
public:
    explicit LinkOpenerChannel(engine::BinaryMessenger *messenger = platform::messenger());

    // Callbacks run on a later turn and never after `context` is destroyed.
    void launch(const QString &url, QObject *context, std::function<void(const PlatformStatus &)> done = {}) const;
    void canLaunch(const QString &url, QObject *context, std::function<void(const PlatformResult<bool> &)> done) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
