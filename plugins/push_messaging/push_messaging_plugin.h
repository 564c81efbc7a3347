#pragma once

// Channel "velmora/push_messaging": the push-message API ("getToken", "requestPermission",
// "subscribeToTopic", "deleteToken", ...). The desktop client has no push service, so every
// method answers the error
//   code "unsupported", message "push messaging is not configured for this platform".
//
// Delivery reports would go to the push service as PushEventUpload messages (see
// push_event_upload.h); on this platform no message is ever delivered, so none is queued.

#include <QByteArrayList>
#include <QObject>

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class PushMessagingPlugin : public QObject {
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    explicit PushMessagingPlugin(velmora::engine::BinaryMessenger *messenger,
                                 QObject *parent = nullptr);

    // Reports queued for upload, oldest first.
    const QByteArrayList &pendingUploads() const { return m_pendingUploads; }

private:
    // Called by a push transport when it delivered (or the user opened) a message.
    void recordDeliveryEvent(const QString &eventName, const QString &messageId);

    QByteArrayList m_pendingUploads;
};
