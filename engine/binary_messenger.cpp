/*
 * Routes each message to the handler that the opposite side registered under the channel name. One
 * queued call runs the handler and a second brings its answer back to the sender. The handler is
 * looked up when the first queued call runs, so one installed or removed after the send still
 * counts.
 */
#include "binary_messenger.h"

#include <QPointer>

namespace velmora::engine {

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

void BinaryMessenger::send(Side from, const QString &channel, const QByteArray &message, Reply reply)
{
    const Side to = from == Side::App ? Side::Platform : Side::App;
    // A handler may keep its reply and call it much later; this pointer turns null with the
    // messenger, which makes such a late call do nothing.
    QPointer<BinaryMessenger> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, to, channel, message, reply]() {
            if (!self)
                return;
            // Replies also travel on a later turn, and only while the messenger lives.
            Reply deferred = [self, reply](const QByteArray &answer) {
                if (!reply || !self)
                    return;
                QMetaObject::invokeMethod(
                    self.data(), [reply, answer]() { reply(answer); }, Qt::QueuedConnection);
            };
            const auto &handlers = to == Side::App ? self->m_appHandlers : self->m_platformHandlers;
            const auto it = handlers.constFind(channel);
            if (it == handlers.constEnd() || !it.value()) {
                // StandardCodec::decodeResult reads these empty bytes as NotImplemented.
                deferred(QByteArray());
                return;
            }
            // Copy: the handler may replace itself while it runs.
            const Handler handler = it.value();
            handler(message, deferred);
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::setMessageHandler(Side side, const QString &channel, Handler handler)
{
    auto &handlers = side == Side::App ? m_appHandlers : m_platformHandlers;
    // An empty handler is never stored, so hasHandler can go by the key alone.
    if (handler)
        handlers.insert(channel, std::move(handler));
    else
        handlers.remove(channel);
}

bool BinaryMessenger::hasHandler(Side side, const QString &channel) const
{
    const auto &handlers = side == Side::App ? m_appHandlers : m_platformHandlers;
    return handlers.contains(channel);
}

}  // namespace velmora::engine
