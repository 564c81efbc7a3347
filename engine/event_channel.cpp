/*
 * Carries a stream of events from a plug-in to several listeners over one named channel. listen()
 * finds or creates the channel's hub, a child of the messenger, and adds the listener to it; the
 * first one makes the hub invoke "listen" as a method call. The handler installed by
 * setStreamHandler() receives that call and gives the plug-in an EventSink, whose events travel
 * back under the same channel name and are dispatched to the listeners. Install the stream handler
 * before the first listen(), since "listen" is not sent again while listeners remain.
 */
#include "event_channel.h"

#include "method_channel.h"

#include <QList>

#include <algorithm>

namespace velmora::engine {

namespace {

const QString kListen = QStringLiteral("listen");
const QString kCancel = QStringLiteral("cancel");

struct Listener {
    quint64 id = 0;
    QPointer<QObject> context;
    // Tells a listener without a context from one whose context has died, as the QPointer is null
    // in both cases.
    bool guarded = false;
    EventChannel::EventCallback onEvent;
    EventChannel::ErrorCallback onError;
    std::function<void()> onDone;
};

// The application side of one channel: fans the platform's single stream out to every
// listener and tells the platform when the first listener arrives and the last one leaves.
class StreamHub : public QObject {
public:
    StreamHub(BinaryMessenger *messenger, const QString &channel)
        : QObject(messenger), m_messenger(messenger), m_channel(channel)
    {
        setObjectName(hubName(channel));
        // The handler is given to the messenger, so it holds a guarded pointer and not a plain one
        // to the hub.
        QPointer<StreamHub> self(this);
        messenger->setMessageHandler(
            BinaryMessenger::Side::App, channel,
            [self](const QByteArray &message, BinaryMessenger::Reply reply) {
                if (reply)
                    reply(QByteArray());
                if (self)
                    self->dispatch(message);
            });
    }

    static QString hubName(const QString &channel) { return QStringLiteral("event-hub:") + channel; }

    quint64 add(Listener listener)
    {
        // Ids start at 1, which leaves 0 free to mark a cancelled subscription.
        listener.id = ++m_nextId;
        m_listeners.append(listener);
        // The size is taken after the append: the first listener gives 1 and starts the stream, a
        // second gives 2 and sends nothing. The listener is already in the list if events arrive
        // during the call.
        if (m_listeners.size() == 1)
            MethodChannel(m_messenger, m_channel).invokeMethod(kListen, {}, nullptr);
        return listener.id;
    }

    void remove(quint64 id)
    {
        const auto before = m_listeners.size();
        m_listeners.removeIf([id](const Listener &l) { return l.id == id; });
        // If the list was empty before the removal there is no stream to stop, so no second
        // "cancel" goes out.
        if (before > 0 && m_listeners.isEmpty())
            MethodChannel(m_messenger, m_channel).invokeMethod(kCancel, {}, nullptr);
    }

private:
    bool hasListener(quint64 id) const
    {
        return std::any_of(m_listeners.cbegin(), m_listeners.cend(),
                           [id](const Listener &l) { return l.id == id; });
    }

    void dispatch(const QByteArray &message)
    {
        StreamEvent event;
        if (!StandardCodec::decodeEvent(message, &event))
            return;
        // Callbacks may cancel subscriptions while we walk, so walk a copy.
        const QList<Listener> listeners = m_listeners;
        for (const Listener &l : listeners) {
            // A listener whose context died is skipped but stays in the list, and so keeps the
            // stream open, until its subscription is cancelled.
            if (l.guarded && !l.context)
                continue;
            // A callback earlier in this walk may have cancelled this listener.
            if (!hasListener(l.id))
                continue;
            switch (event.kind) {
            case StreamEvent::Kind::Event:
                if (l.onEvent)
                    l.onEvent(event.value);
                break;
            case StreamEvent::Kind::Error:
                if (l.onError)
                    l.onError(event.errorCode, event.errorMessage);
                break;
            // The end of the stream leaves the listeners in place; they go when their
            // subscriptions do.
            case StreamEvent::Kind::End:
                if (l.onDone)
                    l.onDone();
                break;
            }
        }
    }

    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    QList<Listener> m_listeners;
    quint64 m_nextId = 0;
};

class HubSubscription : public EventSubscription {
public:
    HubSubscription(StreamHub *hub, quint64 id) : m_hub(hub), m_id(id) {}
    ~HubSubscription() override { cancel(); }
    void cancel() override
    {
        // The id is cleared afterwards, so a second cancel(), or the destructor after it, does
        // nothing. The pointer is null once the messenger has taken the hub down with it.
        if (m_hub && m_id)
            m_hub->remove(m_id);
        m_id = 0;
    }

private:
    QPointer<StreamHub> m_hub;
    quint64 m_id;
};

class NullSubscription : public EventSubscription {
public:
    void cancel() override {}
};

}  // namespace

EventSink::EventSink(BinaryMessenger *messenger, QString channel)
    : m_messenger(messenger), m_channel(std::move(channel))
{
}

void EventSink::send(const StreamEvent &event) const
{
    if (m_messenger)
        m_messenger->send(BinaryMessenger::Side::Platform, m_channel, StandardCodec::encodeEvent(event));
}

void EventSink::success(const QCborValue &event) const
{
    StreamEvent e;
    e.kind = StreamEvent::Kind::Event;
    e.value = event;
    send(e);
}

void EventSink::error(const QString &code, const QString &message, const QCborValue &details) const
{
    StreamEvent e;
    e.kind = StreamEvent::Kind::Error;
    e.errorCode = code;
    e.errorMessage = message;
    e.errorDetails = details;
    send(e);
}

void EventSink::endOfStream() const
{
    StreamEvent e;
    e.kind = StreamEvent::Kind::End;
    send(e);
}

EventChannel::EventChannel(BinaryMessenger *messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

void EventChannel::setStreamHandler(ListenHandler onListen, CancelHandler onCancel) const
{
    if (!m_messenger)
        return;
    const QString name = m_name;
    QPointer<BinaryMessenger> messenger = m_messenger;
    // A temporary channel is enough here, because the handler given to the messenger captures
    // copies and not this object.
    MethodChannel(m_messenger, m_name, BinaryMessenger::Side::Platform)
        .setMethodCallHandler([messenger, name, onListen, onCancel](const MethodCall &call,
                                                                     const MethodResponder &responder) {
            if (call.method == kListen) {
                // The handler runs before the call is answered, so events it sends straight away
                // leave before the answer to "listen".
                if (onListen)
                    onListen(call.arguments, EventSink(messenger, name));
                responder.success();
            } else if (call.method == kCancel) {
                if (onCancel)
                    onCancel(call.arguments);
                responder.success();
            } else {
                responder.notImplemented();
            }
        });
}

std::unique_ptr<EventSubscription> EventChannel::listen(QObject *context, EventCallback onEvent,
                                                        ErrorCallback onError,
                                                        std::function<void()> onDone) const
{
    if (!m_messenger)
        return std::make_unique<NullSubscription>();
    // Hubs are found by name; only StreamHub objects carry that name.
    auto *hub = static_cast<StreamHub *>(
        m_messenger->findChild<QObject *>(StreamHub::hubName(m_name), Qt::FindDirectChildrenOnly));
    if (!hub)
        hub = new StreamHub(m_messenger, m_name);
    Listener listener;
    listener.context = context;
    listener.guarded = context != nullptr;
    listener.onEvent = std::move(onEvent);
    listener.onError = std::move(onError);
    listener.onDone = std::move(onDone);
    return std::make_unique<HubSubscription>(hub, hub->add(std::move(listener)));
}

}  // namespace velmora::engine
