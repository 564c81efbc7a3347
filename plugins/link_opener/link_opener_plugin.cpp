/*
 * Answers two method calls about links: one asks whether a link passes the allow-rule, the other
 * also passes it on to be opened. Both run the same check before they part, so a link the rule
 * accepts for one is accepted for the other, though launching can still fail. Each call that
 * reaches handle gets one answer, and every early return follows one.
 */
#include "plugins/link_opener/link_opener_plugin.h"

#include "engine/plugin_registry.h"

#include <QCborMap>
#include <QDesktopServices>
#include <QPointer>

using velmora::engine::BinaryMessenger;
using velmora::engine::MethodCall;
using velmora::engine::MethodChannel;
using velmora::engine::MethodResponder;

void LinkOpenerPlugin::registerWithRegistrar(velmora::engine::PluginRegistrar *registrar)
{
    // The messenger is also the parent, so the plug-in is deleted along with it.
    new LinkOpenerPlugin(registrar->messenger(), registrar->messenger());
}

LinkOpenerPlugin::LinkOpenerPlugin(BinaryMessenger *messenger, QObject *parent)
    : QObject(parent)
{
    // The handler can outlive this object: QPointer turns null on destruction, and a later call is
    // then dropped.
    QPointer<LinkOpenerPlugin> self(this);
    MethodChannel(messenger, QStringLiteral("velmora/link_opener"), BinaryMessenger::Side::Platform)
        .setMethodCallHandler([self](const MethodCall &call, const MethodResponder &responder) {
            if (self)
                self->handle(call, responder);
        });
}

bool LinkOpenerPlugin::isAllowed(const QString &url)
{
    // StrictMode rejects malformed text, where the default TolerantMode would try to repair it.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !parsed.host().isEmpty();
    // These schemes carry their target in the path, not in a host: "tel:123" has the path "123",
    // while a bare "tel:" has none and is refused.
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms"))
        return !parsed.path().isEmpty();
    return false;
}

void LinkOpenerPlugin::handle(const MethodCall &call, const MethodResponder &responder)
{
    const bool launch = call.method == QLatin1String("launch");
    if (!launch && call.method != QLatin1String("canLaunch")) {
        responder.notImplemented();
        return;
    }
    // Arguments that are not a map become an empty one, so they end in "bad_args" too.
    const QCborValue url = call.arguments.toMap().value(QStringLiteral("url"));
    if (!url.isString()) {
        responder.error(QStringLiteral("bad_args"), QStringLiteral("a text \"url\" is required"));
        return;
    }
    const bool allowed = isAllowed(url.toString());
    if (!launch) {
        responder.success(allowed);
        return;
    }
    if (!allowed) {
        responder.error(QStringLiteral("refused"),
                        QStringLiteral("only web, mail, phone and text-message links can be opened"));
        return;
    }
    // Trimmed and parsed exactly as in isAllowed, so what is opened is what was checked.
    const QUrl target(url.toString().trimmed(), QUrl::StrictMode);
    if (!(m_opener ? m_opener(target) : QDesktopServices::openUrl(target))) {
        responder.error(QStringLiteral("launch_failed"), QStringLiteral("no application could open the link"));
        return;
    }
    responder.success(true);
}
