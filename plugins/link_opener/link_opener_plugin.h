#pragma once

// Channel "velmora/link_opener": opens links in an outside application (browser, mail
// client, dialer), never inside the client.
//   "canLaunch" {url: text} -> bool: whether the link is one we would open
//   "launch"    {url: text} -> true once handed to the outside application
// Only http and https links with a host, and mailto, tel and sms links with a target, are
// opened; anything else (file:, javascript:, data:, relative or empty) is refused:
// "launch" answers the error "refused" (and the link is not passed on), "canLaunch" false.
// Errors: "bad_args" (no url), "refused", "launch_failed" (no application took the link).
// Messages never quote the link.

#include <QObject>
#include <QUrl>

#include <functional>

#include "engine/method_channel.h"

namespace velmora::engine {
class BinaryMessenger;
class PluginRegistrar;
}

class LinkOpenerPlugin : public QObject {
    Q_OBJECT
public:
    // Hands a link to the outside application; true when one took it.
    using Opener = std::function<bool(const QUrl &url)>;

    static void registerWithRegistrar(velmora::engine::PluginRegistrar *registrar);

    explicit LinkOpenerPlugin(velmora::engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // Replaces QDesktopServices::openUrl (tests record instead of opening); empty restores it.
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The allow-rule: whether `url` may be opened at all.
    static bool isAllowed(const QString &url);

private:
    void handle(const velmora::engine::MethodCall &call,
                const velmora::engine::MethodResponder &responder);

    Opener m_opener;
};
