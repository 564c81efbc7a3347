#pragma once

// Client of channel "velmora/secure_storage" (the system keychain):
//   "read"   {key}        -> text | null (absent)
//   "write"  {key, value} -> null
//   "delete" {key}        -> null (absent is fine)
// Errors: "keychain" (message names the kind of failure, never the value), "bad_args".

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"

namespace velmora::platform {

class SecureStore {
public:
    explicit SecureStore(engine::BinaryMessenger *messenger = platform::messenger());

    // Callbacks run on a later turn and never after `context` is destroyed.
    void read(const QString &key, QObject *context,
              std::function<void(const PlatformResult<std::optional<QString>> &)> done) const;
    void write(const QString &key, const QString &value, QObject *context,
               std::function<void(const PlatformStatus &)> done = {}) const;
    void remove(const QString &key, QObject *context,
                std::function<void(const PlatformStatus &)> done = {}) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
