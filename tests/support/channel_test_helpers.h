#pragma once

#include <QCborValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/codec.h"
#include "engine/event_channel.h"
#include "engine/plugin_registry.h"

namespace velmora::testing {

// Hands a plug-in a messenger and a dialog parent, as the engine does.
class TestRegistrar : public engine::PluginRegistrar {
public:
    explicit TestRegistrar(engine::BinaryMessenger *messenger, QWidget *view = nullptr,
                           QString className = QStringLiteral("TestPlugin"))
        : m_messenger(messenger), m_view(view), m_className(std::move(className))
    {
    }
    engine::BinaryMessenger *messenger() const override { return m_messenger; }
    QWidget *view() const override { return m_view; }
    QString pluginClassName() const override { return m_className; }

private:
    engine::BinaryMessenger *m_messenger;
    QWidget *m_view;
    QString m_className;
};

// How long a test waits for a condition before it gives up. A safety net only: the suite runs
// on machines busy with other builds, where an answer or an animation can take seconds, so a
// test waits for the condition it needs and this bound is never the expected path.
constexpr int kWaitTimeoutMs = 30000;

// Runs the event loop until `condition` holds or `timeoutMs` passed; answers the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kWaitTimeoutMs);

// Runs the event loop for `ms` so that something a test expects NOT to happen (a second
// request, a dialog that must stay closed) has the chance to show. Never a way to wait for
// what a test expects: that is waitUntil's job.
void allowStrayEffects(int ms = 200);

// Calls `method` from the application side and waits for the answer. A call that is not
// answered in time yields the error code "timeout".
engine::MethodResult callAndWait(engine::BinaryMessenger *messenger, const QString &channel,
                                 const QString &method, const QCborValue &arguments = {},
                                 int timeoutMs = kWaitTimeoutMs);

// Listens on an event channel from the application side and keeps what arrives.
class EventRecorder : public QObject {
public:
    EventRecorder(engine::BinaryMessenger *messenger, const QString &channel);

    QList<QCborValue> events;
    QList<QString> errorCodes;

    bool waitForEvents(int count, int timeoutMs = kWaitTimeoutMs);
    void cancel() { m_subscription.reset(); }

private:
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

}  // namespace velmora::testing
