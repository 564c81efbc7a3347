#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "binary_messenger.h"
#include "codec.h"

namespace velmora::engine {

// Answers one method call exactly once. Copies share the call: the first answer wins and
// later ones are ignored. A responder dropped without answering answers "not implemented".
class VELMORA_ENGINE_EXPORT MethodResponder {
public:
    explicit MethodResponder(BinaryMessenger::Reply reply);

    void success(const QCborValue &value = {}) const;
    void error(const QString &code, const QString &message, const QCborValue &details = {}) const;
    void notImplemented() const;
    void respond(const MethodResult &result) const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// A named channel of method calls. The application side calls `invokeMethod`; the platform
// side installs a handler with `setMethodCallHandler`.
class VELMORA_ENGINE_EXPORT MethodChannel {
public:
    using ResultCallback = std::function<void(const MethodResult &result)>;
    using CallHandler = std::function<void(const MethodCall &call, const MethodResponder &responder)>;

    MethodChannel(BinaryMessenger *messenger, QString name,
                  BinaryMessenger::Side side = BinaryMessenger::Side::App);

    const QString &name() const { return m_name; }

    // Calls `method` on the other side. `callback` runs on a later turn with the answer,
    // and only while `context` is alive (a null context means no such guard).
    void invokeMethod(const QString &method, const QCborValue &arguments, QObject *context,
                      ResultCallback callback = {}) const;

    // Installs the handler of this channel on this channel's side.
    void setMethodCallHandler(CallHandler handler) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
    BinaryMessenger::Side m_side;
};

}  // namespace velmora::engine
