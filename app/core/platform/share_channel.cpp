/*
 * Asks the platform to share a text as a single channel call and hands the outcome to `done`.
 */
#include "core/platform/share_channel.h"

#include "core/platform/platform_call.h"

#include <QCborMap>

namespace velmora::platform {

ShareChannel::ShareChannel(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

void ShareChannel::share(const QString &text, const QString &subject, QObject *context,
                         std::function<void(const PlatformStatus &)> done) const
{
    // The text is not checked here: an empty one is still sent, and the channel answers it with
    // "bad_args".
    QCborMap args{{QStringLiteral("text"), text}};
    if (!subject.isEmpty())
        args.insert(QStringLiteral("subject"), subject);
    detail::call<std::monostate>(m_messenger, QStringLiteral("velmora/share"), QStringLiteral("share"), args,
                                 context, std::move(done), detail::anyValue);
}

}  // namespace velmora::platform
