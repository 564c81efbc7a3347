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

// Runs the event loop until `condition` holds or `timeoutMs` passed; answers the condition.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// Calls `method` from the application side and waits for the answer. A call that is not
// answered in time yields the error code "timeout".
engine::MethodResult callAndWait(engine::BinaryMessenger *messenger, const QString &channel,
                                 const QString &method, const QCborValue &arguments = {},
                                 int timeoutMs = 10000);

// Listens on an event channel from the application side and keeps what arrives.
class EventRecorder : public QObject {
public:
    EventRecorder(engine::BinaryMessenger *messenger, const QString &channel);

    QList<QCborValue> events;
    QList<QString> errorCodes;

    bool waitForEvents(int count, int timeoutMs = 10000);
    void cancel() { m_subscription.reset(); }

private:
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

}  // namespace velmora::testing
