/*
 * Passes reads, writes and deletions of secrets to the keychain's platform channel, and reports
 * its unlock prompt through a separate event stream. The three calls build their arguments in one
 * helper, so the unlock choice travels the same way in each, and their outcome comes back through
 * `done`. No secret is kept in the object, which stores only the messenger pointer.
 */
#include "core/platform/secure_store.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

namespace {

const QString kChannel = QStringLiteral("velmora/secure_storage");

QCborMap arguments(const QString &key, SecureStore::Unlock unlock)
{
    QCborMap args{{QStringLiteral("key"), key}};
    // The entry is left out for Once rather than sent as false: a read with Once carries {key}
    // alone, with Asked {key, unlock: true}.
    if (unlock == SecureStore::Unlock::Asked)
        args.insert(QStringLiteral("unlock"), true);
    return args;
}

}  // namespace

SecureStore::SecureStore(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void SecureStore::read(const QString &key, QObject *context,
                       std::function<void(const PlatformResult<std::optional<QString>> &)> done,
                       Unlock unlock) const
{
    detail::call<std::optional<QString>>(m_messenger, kChannel, QStringLiteral("read"), arguments(key, unlock),
                                         context, std::move(done), detail::optionalText);
}

void SecureStore::write(const QString &key, const QString &value, QObject *context,
                        std::function<void(const PlatformStatus &)> done, Unlock unlock) const
{
    QCborMap args = arguments(key, unlock);
    args.insert(QStringLiteral("value"), value);
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("write"), args, context,
                                 std::move(done), detail::anyValue);
}

void SecureStore::remove(const QString &key, QObject *context,
                         std::function<void(const PlatformStatus &)> done, Unlock unlock) const
{
    // The channel calls this "delete", which is a reserved word in C++, hence the method's
    // different name.
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("delete"), arguments(key, unlock),
                                 context, std::move(done), detail::anyValue);
}

std::unique_ptr<engine::EventSubscription> SecureStore::onPrompting(QObject *context,
                                                                    std::function<void(bool)> changed) const
{
    return engine::EventChannel(m_messenger, kChannel + QStringLiteral("/events"))
        .listen(context, [changed = std::move(changed)](const QCborValue &event) {
            // An event that is no map, or lacks a boolean "prompting", counts as false, meaning
            // the prompt is closed.
            changed(event.toMap().value(QStringLiteral("prompting")).toBool(false));
        });
}

}  // namespace velmora::platform
