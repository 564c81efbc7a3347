#include "core/platform/secure_store.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

namespace {
const QString kChannel = QStringLiteral("velmora/secure_storage");
}

SecureStore::SecureStore(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void SecureStore::read(const QString &key, QObject *context,
                       std::function<void(const PlatformResult<std::optional<QString>> &)> done) const
{
    detail::call<std::optional<QString>>(m_messenger, kChannel, QStringLiteral("read"),
                                         QCborMap{{QStringLiteral("key"), key}}, context, std::move(done),
                                         detail::optionalText);
}

void SecureStore::write(const QString &key, const QString &value, QObject *context,
                        std::function<void(const PlatformStatus &)> done) const
{
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("write"),
                                 QCborMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}},
                                 context, std::move(done), detail::anyValue);
}

void SecureStore::remove(const QString &key, QObject *context,
                         std::function<void(const PlatformStatus &)> done) const
{
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("delete"),
                                 QCborMap{{QStringLiteral("key"), key}}, context, std::move(done),
                                 detail::anyValue);
}

}  // namespace velmora::platform
