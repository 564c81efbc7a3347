#pragma once

// Client of channel "velmora/preferences" (non-secret settings, typed):
//   "getString" {key} -> text | null     "setString" {key, value: text} -> null
//   "getBool"   {key} -> bool | null     "setBool"   {key, value: bool} -> null
//   "remove"    {key} -> null            "containsKey" {key} -> bool
// A key holds one value of one type; reading it as the other type gives null.
// Errors: "preferences" (the file could not be written), "bad_args".

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"

namespace velmora::platform {

class PreferencesStore {
public:
    explicit PreferencesStore(engine::BinaryMessenger *messenger = platform::messenger());

    // Callbacks run on a later turn and never after `context` is destroyed.
    void getString(const QString &key, QObject *context,
                   std::function<void(const PlatformResult<std::optional<QString>> &)> done) const;
    void setString(const QString &key, const QString &value, QObject *context,
                   std::function<void(const PlatformStatus &)> done = {}) const;
    void getBool(const QString &key, QObject *context,
                 std::function<void(const PlatformResult<std::optional<bool>> &)> done) const;
    void setBool(const QString &key, bool value, QObject *context,
                 std::function<void(const PlatformStatus &)> done = {}) const;
    void remove(const QString &key, QObject *context,
                std::function<void(const PlatformStatus &)> done = {}) const;
    void containsKey(const QString &key, QObject *context,
                     std::function<void(const PlatformResult<bool> &)> done) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
