#include "launch_activation.h"
#include "host_logging.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = tree->root;
    std::free(tree);
    return root;
}

// Asks the window manager to activate `window` as a request of the application (source 1)
// made at `timestamp`, the time of the user's action that launched it.
void requestActivation(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, quint32 timestamp)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;
    event.data.data32[1] = timestamp;
    event.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

// Sends a startup notification message to every listener on the root window: 20 bytes per
// client message, the first of type _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO, the
// text ending with its NUL byte.
void sendStartupMessage(xcb_connection_t *connection, xcb_window_t root, xcb_window_t sender,
                        const QByteArray &message)
{
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    const qsizetype length = message.size() + 1;
    for (qsizetype sent = 0; sent < length; sent += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = sent == 0 ? begin : more;
        const qsizetype count = qMin<qsizetype>(20, length - sent);
        std::memcpy(event.data.data8, message.constData() + sent, size_t(count));  // constData() ends in NUL
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
}

}  // namespace

LaunchActivation LaunchActivation::fromEnvironment()
{
    return {qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")};
}

quint32 startupIdTimestamp(const QByteArray &startupId)
{
    static const QRegularExpression time(QStringLiteral("_TIME(\\d+)$"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(startupId));
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

QByteArray startupRemoveMessage(const QByteArray &startupId)
{
    QByteArray id = startupId;
    if (id.contains(' ') || id.contains('"') || id.contains('\\')) {
        id.replace('\\', "\\\\");
        id.replace('"', "\\\"");
        id = '"' + id + '"';
    }
    return QByteArrayLiteral("remove: ID=") + id;
}

void bringForwardForLaunch(QWidget *window, const LaunchActivation &activation)
{
    // The Wayland shell integration activates with the token in XDG_ACTIVATION_TOKEN when the
    // window asks for activation, and clears it.
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (wayland && !activation.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activation.activationToken);

    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();

    if (QGuiApplication::platformName() != QLatin1String("xcb") || activation.startupId.isEmpty())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const xcb_window_t own = xcb_window_t(window->winId());
    const xcb_window_t root = connection ? rootOf(connection, own) : XCB_WINDOW_NONE;
    if (root == XCB_WINDOW_NONE) {
        qCWarning(lcHost).noquote() << "[Host] the launch feedback could not be ended: no X11 connection";
        return;
    }
    // The toolkit asked with the time of the last event it saw, which a window manager that
    // prevents focus stealing refuses when the user acted elsewhere since; the launch's own
    // time is that of the user's request.
    if (const quint32 timestamp = startupIdTimestamp(activation.startupId))
        requestActivation(connection, root, own, timestamp);
    sendStartupMessage(connection, root, own, startupRemoveMessage(activation.startupId));
    xcb_flush(connection);
}
