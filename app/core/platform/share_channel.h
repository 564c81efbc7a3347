#pragma once

// Client of channel "velmora/share":
//   "share" {text, subject?} -> null once the share window is showing
// Errors: "bad_args" (empty text).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"

namespace velmora::platform {

class ShareChannel {
public:
    explicit ShareChannel(engine::BinaryMessenger *messenger = platform::messenger());

    // An empty subject is left out. `done` runs on a later turn, never after `context` is gone.
    void share(const QString &text, const QString &subject, QObject *context,
               std::function<void(const PlatformStatus &)> done = {}) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
