#pragma once

#include "core/platform/preferences_store.h"

#include <QObject>
#include <QString>

#include <functional>

namespace velmora {

// The guest id: a random (version 4) UUID made once and kept in the preferences under
// "guest_user_id".
class GuestUserManager
{
public:
    // Gives the stored id (an empty stored text counts as stored), or makes, stores and gives
    // a new one. When the preferences cannot be read or written the id still comes: a new one
    // for this run. One that could not be read is not written either, so a stored id is never
    // replaced. `done` runs on a later turn while `context` lives.
    static void getOrCreateUserId(QObject *context, std::function<void(const QString &id)> done,
                                  const platform::PreferencesStore &store = platform::PreferencesStore());
};

}  // namespace velmora
