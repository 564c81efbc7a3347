/*
 * Asks the platform side to open a link, or whether it would open one. The URL is passed on
 * unchecked, so a refusal comes back as the answer to the call.
 */
#include "core/platform/link_opener_channel.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

namespace {
const QString kChannel = QStringLiteral("velmora/link_opener");
}

LinkOpenerChannel::LinkOpenerChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void LinkOpenerChannel::launch(const QString &url, QObject *context,
                               std::function<void(const PlatformStatus &)> done) const
{
    // Any value in a successful answer will do; only an error or an unimplemented method makes
    // this fail.
    detail::call<std::monostate>(m_messenger, kChannel, QStringLiteral("launch"),
                                 QCborMap{{QStringLiteral("url"), url}}, context, std::move(done),
                                 detail::anyValue);
}

void LinkOpenerChannel::canLaunch(const QString &url, QObject *context,
                                  std::function<void(const PlatformResult<bool> &)> done) const
{
    // Only a real boolean is accepted; an integer 1 becomes a "bad_reply" failure.
    detail::call<bool>(m_messenger, kChannel, QStringLiteral("canLaunch"), QCborMap{{QStringLiteral("url"), url}},
                       context, std::move(done), detail::boolean);
}

}  // namespace velmora::platform
