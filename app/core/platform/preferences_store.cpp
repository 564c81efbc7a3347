/*
 * Turns typed reads and writes of settings into method calls on one platform channel. Each method
 * packs the key, and in the setters the value, into a CBOR map and passes it to detail::call with
 * the caller's context, callback and a converter for the reply. No setting is cached here: the
 * object holds just a guarded pointer to the messenger, and results reach the caller through
 * `done`.
 */
#include "core/platform/preferences_store.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

namespace {

const QString kChannel = QStringLiteral("velmora/preferences");

QCborMap keyArgs(const QString &key)
{
    return QCborMap{{QStringLiteral("key"), key}};
}

// The CBOR type follows the setter's C++ argument: setBool with true sends a boolean, while
// setString with "true" sends text.
QCborMap keyValueArgs(const QString &key, const QCborValue &value)
{
    return QCborMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

// Converter for getBool's reply. Returning false rejects the reply's shape and leaves *out
// untouched; returning true accepts it, with or without a value.
bool optionalBool(const QCborValue &value, std::optional<bool> *out)
{
    // Null must be accepted before the type check, which would reject it. It yields an empty
    // optional, distinct from a stored false.
    if (value.isNull() || value.isUndefined()) {
        out->reset();
        return true;
    }
    if (!value.isBool())
        return false;
    *out = value.toBool();
    return true;
}

}  // namespace

// The default messenger is looked up when the store is built, not per call, so a store built
// before setMessenger keeps null.
PreferencesStore::PreferencesStore(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void PreferencesStore::getString(const QString &key, QObject *context,
                                 std::function<void(const PlatformResult<std::optional<QString>> &)> done) const
{
    detail::call<std::optional<QString>>(m_messenger, kChannel, QStringLiteral("getString"), keyArgs(key),
                                         context, std::move(done), detail::optionalText);
}

void PreferencesStore::setString(const QString &key, const QString &value, QObject *context,
                                 std::function<void(const PlatformStatus &)> done) const
{
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("setString"), keyValueArgs(key, value),
                                 context, std::move(done), detail::anyValue);
}

void PreferencesStore::getBool(const QString &key, QObject *context,
                               std::function<void(const PlatformResult<std::optional<bool>> &)> done) const
{
    detail::call<std::optional<bool>>(m_messenger, kChannel, QStringLiteral("getBool"), keyArgs(key), context,
                                      std::move(done), optionalBool);
}

void PreferencesStore::setBool(const QString &key, bool value, QObject *context,
                               std::function<void(const PlatformStatus &)> done) const
{
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("setBool"), keyValueArgs(key, value),
                                 context, std::move(done), detail::anyValue);
}

void PreferencesStore::remove(const QString &key, QObject *context,
                              std::function<void(const PlatformStatus &)> done) const
{
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("remove"), keyArgs(key), context,
                                 std::move(done), detail::anyValue);
}

void PreferencesStore::containsKey(const QString &key, QObject *context,
                                   std::function<void(const PlatformResult<bool> &)> done) const
{
    // Presence does not depend on type: a key holding text answers true here although getBool
    // gives an empty optional.
    detail::call<bool>(m_messenger, kChannel, QStringLiteral("containsKey"), keyArgs(key), context,
                       std::move(done), detail::boolean);
}

}  // namespace velmora::platform
