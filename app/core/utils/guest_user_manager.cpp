#include "guest_user_manager.h"

#include <QUuid>

namespace velmora {

namespace {

const QString kGuestUserIdKey = QStringLiteral("guest_user_id");

}  // namespace

void GuestUserManager::getOrCreateUserId(QObject *context,
                                         std::function<void(const QString &)> done,
                                         const platform::PreferencesStore &store)
{
    store.getString(kGuestUserIdKey, context,
                    [context, done = std::move(done), store](const auto &result) {
                        if (result.ok && result.value)
                            return done(*result.value);
                        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                        // A store that could not be read may still hold an id: this run makes
                        // do with a new one and leaves the stored one as it is.
                        if (!result.ok)
                            return done(id);
                        store.setString(kGuestUserIdKey, id, context,
                                        [done, id](const platform::PlatformStatus &) { done(id); });
                    });
}

}  // namespace velmora
