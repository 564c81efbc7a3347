#pragma once

// Channel "velmora/connectivity"
//   "check"  (no arguments) -> array of texts: the current connection kinds
// Events "velmora/connectivity/events"
//   on listen the current list is sent at once, then a new list whenever reachability or
//   the transport medium changes (an unchanged list is not sent again).
// A list holds texts among "wifi", "ethernet", "mobile", "vpn", "other", "none"; ["none"]
// means offline. Qt does not report VPNs, so "vpn" never comes from this plug-in.
// When no network-information backend can be loaded (or the backend cannot tell), the
// client is assumed online over Wi-Fi: ["wifi"], so the application never blocks itself on
// a platform that cannot report connectivity.

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

#include <optional>

#include "engine/event_channel.h"

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class ConnectivityPlugin : public QObject {
    Q_OBJECT
public:
    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    explicit ConnectivityPlugin(velmora::engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // The list reported for what the backend knows; `backendLoaded` false means no backend.
    static QStringList connectionKinds(bool backendLoaded,
                                       QNetworkInformation::Reachability reachability,
                                       QNetworkInformation::TransportMedium medium);

    QStringList currentKinds() const;

private:
    void publish();
    void loadBackend();

    bool m_backendAsked = false;
    QNetworkInformation *m_info = nullptr;
    std::optional<velmora::engine::EventSink> m_sink;
    QStringList m_lastSent;
};
