/*
 * Turns Qt's network state into a short list of connection kinds, which Dart-side or other channel
 * callers can ask for once or listen to. Both routes load the backend first if the event loop has
 * not yet done so, then read the state through the same mapping. Changes signalled by the backend
 * go through publish(), which needs a stored sink and drops a list equal to the last one sent.
 */
#include "plugins/connectivity/connectivity_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registry.h"

#include <QCborArray>
#include <QPointer>
#include <QTimer>

using velmora::engine::BinaryMessenger;
using velmora::engine::EventChannel;
using velmora::engine::EventSink;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void ConnectivityPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    // The messenger is passed twice, as the channel's transport and as the QObject parent, which
    // owns the plug-in and deletes it.
    new ConnectivityPlugin(registrar->messenger(), registrar->messenger());
}

ConnectivityPlugin::ConnectivityPlugin(BinaryMessenger *messenger, QObject *parent) : QObject(parent)
{
    // The backend asks a system service over the bus: it loads once the event loop runs, off
    // the way to the window's first frame, or on the spot for a question that comes first.
    QTimer::singleShot(0, this, &ConnectivityPlugin::loadBackend);

    // The handlers hold a guarded pointer, so a call that arrives after the plug-in is destroyed
    // finds null instead of a dangling object.
    QPointer<ConnectivityPlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/connectivity"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (!self || call.method != QLatin1String("check")) {
                responder.notImplemented();
                return;
            }
            self->loadBackend();
            responder.success(QCborArray::fromStringList(self->currentKinds()));
        });

    EventChannel(messenger, QStringLiteral("velmora/connectivity/events"))
        .setStreamHandler(
            [self](const QCborValue &, const EventSink &sink) {
                if (!self)
                    return;
                // Loading comes before the sink is stored: loadBackend() may call publish(), which
                // then sends nothing, so the new listener gets its first list once, from the
                // publish() below.
                self->loadBackend();
                self->m_sink = sink;
                // connectionKinds() never returns an empty list, so clearing this makes the next
                // comparison differ and a new listener gets the current list even if the previous
                // one had the same.
                self->m_lastSent.clear();
                self->publish();
            },
            [self](const QCborValue &) {
                if (self)
                    self->m_sink.reset();
            });
}

QStringList ConnectivityPlugin::connectionKinds(bool backendLoaded,
                                                QNetworkInformation::Reachability reachability,
                                                QNetworkInformation::TransportMedium medium)
{
    using R = QNetworkInformation::Reachability;
    using T = QNetworkInformation::TransportMedium;
    if (!backendLoaded)
        return {QStringLiteral("wifi")};
    // Checked before the medium, so a disconnected machine gives ["none"] even if a medium such as
    // Ethernet is still reported.
    if (reachability == R::Disconnected)
        return {QStringLiteral("none")};
    // A known medium decides even when reachability is Unknown: Unknown with Ethernet gives
    // ["ethernet"]. With an Unknown medium, Online gives ["other"] and Unknown gives ["wifi"].
    switch (medium) {
    case T::Ethernet:
        return {QStringLiteral("ethernet")};
    case T::WiFi:
        return {QStringLiteral("wifi")};
    case T::Cellular:
        return {QStringLiteral("mobile")};
    case T::Bluetooth:
        return {QStringLiteral("other")};
    case T::Unknown:
        break;
    }
    // Connected over something the backend does not name; when it knows nothing at all,
    // answer as if there were no backend.
    return {reachability == R::Unknown ? QStringLiteral("wifi") : QStringLiteral("other")};
}

void ConnectivityPlugin::loadBackend()
{
    if (m_backendAsked)
        return;
    // Set before the attempt and never reset, so a failed load is not retried and the signals are
    // connected at most once.
    m_backendAsked = true;
    // The backend is process-wide; loading it again when it is already there is harmless.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend())
        m_info = QNetworkInformation::instance();
    if (m_info) {
        connect(m_info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityPlugin::publish);
        connect(m_info, &QNetworkInformation::transportMediumChanged, this, &ConnectivityPlugin::publish);
        publish();
    }
}

QStringList ConnectivityPlugin::currentKinds() const
{
    // Also the answer before loadBackend() has run; the two Unknown values are ignored because the
    // false flag returns first.
    if (!m_info)
        return connectionKinds(false, QNetworkInformation::Reachability::Unknown,
                               QNetworkInformation::TransportMedium::Unknown);
    return connectionKinds(true, m_info->reachability(), m_info->transportMedium());
}

void ConnectivityPlugin::publish()
{
    if (!m_sink)
        return;
    const QStringList kinds = currentKinds();
    // Different states can map to one list: going from Local to Online over Wi-Fi stays ["wifi"],
    // so nothing is sent.
    if (kinds == m_lastSent)
        return;
    m_lastSent = kinds;
    m_sink->success(QCborArray::fromStringList(kinds));
}
