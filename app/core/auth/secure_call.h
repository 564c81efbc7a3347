#pragma once

#include "core/platform/secure_store.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora::secure_call {

// Every call the application makes to the secure store (the system keyring) goes through
// here, bounded by limit(): how long a user waits on a keyring that does not answer before
// being told so. The secure storage plug-in bounds each of its jobs too, with a longer limit
// of its own, only so that a keyring that never answers cannot hold the jobs queued behind
// one: the caller always gives up first, and tells the user in its own words. Neither bound
// counts the time the keyring's unlock prompt is open, which is the user's time (the plug-in
// gives the prompt a bound of its own, about two minutes), except for a caller that must not
// wait on the user (Options::waitForPrompt).

// The failure code of a call that ran out of its bound.
inline const QString kTimeoutCode = QStringLiteral("timeout");

using Read = platform::PlatformResult<std::optional<QString>>;
using Status = platform::PlatformStatus;

// Process-wide; tests shorten it.
std::chrono::milliseconds &limit();

struct Options
{
    // Whether the call waits for the user at the keyring's unlock prompt, the prompt's time
    // not counted in the bound; false for a call that goes on without the user (start-up,
    // whose window must not stay empty behind the prompt; the ads list's city).
    bool waitForPrompt = true;
    // Unlock::Asked for a call that something the user just did makes: a locked keyring
    // shows its prompt again even after the user refused it once.
    platform::SecureStore::Unlock unlock = platform::SecureStore::Unlock::Once;
};

// `done` gets the store's answer, or a kTimeoutCode failure once the bound has passed; an
// answer that comes after that goes to `late` instead (when given). Nothing runs once
// `context` is gone.
void read(const platform::SecureStore &store, const QString &key, QObject *context,
          std::function<void(const Read &)> done, Options options = {},
          std::function<void(const Read &)> late = {});
void write(const platform::SecureStore &store, const QString &key, const QString &value,
           QObject *context, std::function<void(const Status &)> done, Options options = {},
           std::function<void(const Status &)> late = {});
void remove(const platform::SecureStore &store, const QString &key, QObject *context,
            std::function<void(const Status &)> done, Options options = {},
            std::function<void(const Status &)> late = {});

}  // namespace velmora::secure_call
