/*
 * Sends method calls over a messenger and answers those that arrive. invokeMethod() encodes the
 * call and wraps the callback so that the reply bytes are decoded before it runs; on the other
 * side the handler set by setMethodCallHandler() decodes the call and gets a MethodResponder for
 * its answer. The responder's copies share one State, which lets a handler keep a copy and answer
 * later.
 */
#include "method_channel.h"

#include <QCoreApplication>

namespace velmora::engine {

struct MethodResponder::State {
    BinaryMessenger::Reply reply;
    bool answered = false;

    ~State()
    {
        // Runs when the last copy of the responder goes. Empty bytes mean "not implemented" on the
        // wire, so the caller still gets an answer.
        if (!answered && reply)
            reply(QByteArray());
    }
};

MethodResponder::MethodResponder(BinaryMessenger::Reply reply) : m_state(std::make_shared<State>())
{
    m_state->reply = std::move(reply);
}

void MethodResponder::respond(const MethodResult &result) const
{
    if (m_state->answered)
        return;
    // Set before the reply is sent, so an answer given from inside the reply is ignored too.
    m_state->answered = true;
    if (m_state->reply)
        m_state->reply(StandardCodec::encodeResult(result));
}

void MethodResponder::success(const QCborValue &value) const
{
    respond(MethodResult::success(value));
}

void MethodResponder::error(const QString &code, const QString &message, const QCborValue &details) const
{
    respond(MethodResult::error(code, message, details));
}

void MethodResponder::notImplemented() const
{
    respond(MethodResult::notImplemented());
}

bool MethodResponder::answered() const
{
    return m_state->answered;
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name, BinaryMessenger::Side side)
    : m_messenger(messenger), m_name(std::move(name)), m_side(side)
{
}

void MethodChannel::invokeMethod(const QString &method, const QCborValue &arguments, QObject *context,
                                 ResultCallback callback) const
{
    if (!m_messenger) {
        if (callback) {
            QPointer<QObject> guard(context);
            // A null guard alone could mean either no context or a dead one; this flag tells
            // which.
            const bool guarded = context != nullptr;
            // Without a messenger there is nobody to answer: say so on a later turn.
            QMetaObject::invokeMethod(
                context ? context : QCoreApplication::instance(),
                [guard, guarded, callback]() {
                    if (guarded && !guard)
                        return;
                    callback(MethodResult::error(QStringLiteral("no_messenger"),
                                                 QStringLiteral("platform channels are not available")));
                },
                Qt::QueuedConnection);
        }
        return;
    }
    const QByteArray message = StandardCodec::encodeMethodCall({method, arguments});
    BinaryMessenger::Reply reply;
    if (callback) {
        QPointer<QObject> guard(context);
        const bool guarded = context != nullptr;
        reply = [guard, guarded, callback](const QByteArray &bytes) {
            if (guarded && !guard)
                return;
            callback(StandardCodec::decodeResult(bytes));
        };
    }
    m_messenger->send(m_side, m_name, message, reply);
}

void MethodChannel::setMethodCallHandler(CallHandler handler) const
{
    if (!m_messenger)
        return;
    // An empty handler is passed on as an empty function, since the wrapper below would throw when
    // it called one.
    if (!handler) {
        m_messenger->setMessageHandler(m_side, m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_side, m_name, [handler](const QByteArray &message, BinaryMessenger::Reply reply) {
            MethodCall call;
            // Made before decoding, so that a malformed call can be answered too. It takes over
            // the reply, and a handler that returns without answering or keeping a copy makes it
            // answer "not implemented".
            MethodResponder responder(std::move(reply));
            if (!StandardCodec::decodeMethodCall(message, &call)) {
                responder.error(QStringLiteral("codec"), QStringLiteral("malformed method call"));
                return;
            }
            handler(call, responder);
        });
}

}  // namespace velmora::engine
