#pragma once

// Client of channel "velmora/secure_storage" (the system keychain):
//   "read"   {key}        -> text | null (absent)
//   "write"  {key, value} -> null
//   "delete" {key}        -> null (absent is fine)
// each with "unlock": true for a call the user just asked for (Unlock::Asked).
// Errors: "locked" (the keychain stays locked), "unavailable" (the desktop has no keychain
// service), "keychain" (message names the kind of failure, never the value), "bad_args".
// Events "velmora/secure_storage/events": {prompting: bool}, whether the keychain's unlock
// prompt is open.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"
#include "engine/event_channel.h"

#include <memory>

namespace velmora::platform {

class SecureStore {
public:
    explicit SecureStore(engine::BinaryMessenger *messenger = platform::messenger());

    // Whether a locked keychain shows its unlock prompt for a call after the user refused it
    // once: only for a call the user just asked for, so a refusal is not met by a prompt for
    // each call that follows.
    enum class Unlock { Once, Asked };

    // Callbacks run on a later turn and never after `context` is destroyed.
    void read(const QString &key, QObject *context,
              std::function<void(const PlatformResult<std::optional<QString>> &)> done,
              Unlock unlock = Unlock::Once) const;
    void write(const QString &key, const QString &value, QObject *context,
               std::function<void(const PlatformStatus &)> done = {}, Unlock unlock = Unlock::Once) const;
    void remove(const QString &key, QObject *context,
                std::function<void(const PlatformStatus &)> done = {}, Unlock unlock = Unlock::Once) const;

    // Calls `changed` with whether the unlock prompt is open (the current state when this is
    // the stream's first listener, then each change) while both the subscription and
    // `context` live.
    std::unique_ptr<engine::EventSubscription> onPrompting(QObject *context,
                                                           std::function<void(bool prompting)> changed) const;

    engine::BinaryMessenger *messenger() const { return m_messenger; }

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
