#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "binary_messenger.h"
#include "codec.h"

namespace velmora::engine {

// The platform's end of a stream: sends events to whoever listens on the application side.
class VELMORA_ENGINE_EXPORT EventSink {
public:
    EventSink(BinaryMessenger *messenger, QString channel);
    void success(const QCborValue &event) const;
    void error(const QString &code, const QString &message, const QCborValue &details = {}) const;
    void endOfStream() const;

private:
    void send(const StreamEvent &event) const;
    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
};

// A live subscription on the application side. Destroying it (or calling cancel) stops
// delivery to its callbacks; when the last subscription of a channel goes, the platform is
// told to stop its stream.
class VELMORA_ENGINE_EXPORT EventSubscription {
public:
    virtual ~EventSubscription() = default;
    virtual void cancel() = 0;
};

// A named stream of events from a plug-in. The platform side installs a stream handler;
// the application side listens. Several application-side listeners share one platform
// stream ("listen" is sent once, "cancel" when the last listener leaves).
class VELMORA_ENGINE_EXPORT EventChannel {
public:
    using ListenHandler = std::function<void(const QCborValue &arguments, const EventSink &sink)>;
    using CancelHandler = std::function<void(const QCborValue &arguments)>;
    using EventCallback = std::function<void(const QCborValue &event)>;
    using ErrorCallback = std::function<void(const QString &code, const QString &message)>;

    EventChannel(BinaryMessenger *messenger, QString name);

    const QString &name() const { return m_name; }

    // Platform side.
    void setStreamHandler(ListenHandler onListen, CancelHandler onCancel = {}) const;

    // Application side. Callbacks run only while `context` is alive.
    std::unique_ptr<EventSubscription> listen(QObject *context, EventCallback onEvent,
                                              ErrorCallback onError = {},
                                              std::function<void()> onDone = {}) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

}  // namespace velmora::engine
