#pragma once

// Client of channel "velmora/app_info":
//   "getInfo" -> {appName, packageName, version, buildNumber} (all texts)

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "core/platform/platform_messenger.h"
#include "core/platform/platform_result.h"

namespace velmora::platform {

struct AppInfo {
    QString appName;
    QString packageName;
    QString version;      // "1.0.0"
    QString buildNumber;  // "1"
};

class AppInfoChannel {
public:
    explicit AppInfoChannel(engine::BinaryMessenger *messenger = platform::messenger());

    // `done` runs on a later turn, never after `context` is destroyed.
    void getInfo(QObject *context, std::function<void(const PlatformResult<AppInfo> &)> done) const;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace velmora::platform
