/*
 * Refuses each call on the push channel with a fixed error, and separately keeps a list of encoded
 * delivery reports. The two paths share no state: the handler captures nothing, so it does not
 * depend on this object's lifetime.
 */
#include "plugins/push_messaging/push_messaging_plugin.h"

#include "plugins/push_messaging/push_event_upload.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QDateTime>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void PushMessagingPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    // Owned by the messenger, which is passed as the parent.
    new PushMessagingPlugin(registrar->messenger(), registrar->messenger());
}

PushMessagingPlugin::PushMessagingPlugin(BinaryMessenger *messenger, QObject *parent)
    : QObject(parent)
{
    MethodChannel(messenger, QStringLiteral("velmora/push_messaging"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const MethodCall &, const MethodResponder &responder) {
            responder.error(QStringLiteral("unsupported"),
                            QStringLiteral("push messaging is not configured for this platform"));
        });
}

void PushMessagingPlugin::recordDeliveryEvent(const QString &eventName, const QString &messageId)
{
    // The timestamp is taken when the event is recorded, so time spent in the queue does not
    // change it.
    const QByteArray upload =
        encodePushEventUpload(eventName, QDateTime::currentMSecsSinceEpoch(), messageId);
    // An empty array means the report could not be encoded, so it is dropped, not queued.
    if (!upload.isEmpty())
        m_pendingUploads.append(upload);
}
