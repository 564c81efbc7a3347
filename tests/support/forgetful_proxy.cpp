/*
 * Relays bytes between a client and a local service, and goes silent on a connection once it has
 * been idle too long. accept() builds a Link for each incoming socket and wires its handlers; from
 * then on the event loop drives the traffic. The handlers share the Link's two flags: forgotten
 * stops the relaying, closed marks the end. Links stay in m_links until the destructor, so the
 * handlers can hold plain pointers to them.
 */
#include "forgetful_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace velmora::testing {

// One connection: the client's side, the service's side, and the idle watch.
struct ForgetfulProxy::Link
{
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> service;
    QTimer idle;
    QByteArray waiting;  // from the client, before the service's side is connected
    bool forgotten = false;
    bool closed = false;
};

ForgetfulProxy::ForgetfulProxy(quint16 servicePort, std::chrono::milliseconds idleLimit, QObject *parent)
    : QObject(parent), m_servicePort(servicePort), m_idleLimit(idleLimit)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ForgetfulProxy::accept);
}

ForgetfulProxy::~ForgetfulProxy()
{
    // The Link goes last: the handlers of both sockets hold a plain pointer to it, and deleting an
    // open socket can still run them.
    for (Link *link : std::as_const(m_links)) {
        delete link->client;
        delete link->service;
        delete link;
    }
}

bool ForgetfulProxy::listen()
{
    // Port 0 lets the system choose a free port, so origin() is of use only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString ForgetfulProxy::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

QString ForgetfulProxy::apiBase() const
{
    return origin() + QStringLiteral("/api/v1/");
}

int ForgetfulProxy::passing() const
{
    int count = 0;
    for (const Link *link : m_links)
        count += (!link->forgotten && !link->closed) ? 1 : 0;
    return count;
}

void ForgetfulProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        ++m_connections;
        auto *link = new Link;
        m_links.append(link);
        link->client = client;
        link->service = new QTcpSocket;
        link->idle.setSingleShot(true);
        link->idle.setInterval(m_idleLimit);
        // Forgotten: neither side hears of it.
        connect(&link->idle, &QTimer::timeout, this, [link] { link->forgotten = true; });
        // Runs again when the other side's disconnected signal follows, which changes nothing: the
        // flag is already set and a second disconnectFromHost() has nothing left to close.
        auto close = [link] {
            link->closed = true;
            link->idle.stop();
            if (link->client)
                link->client->disconnectFromHost();
            if (link->service)
                link->service->disconnectFromHost();
        };

        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            if (link->forgotten) {
                // Unread bytes make the close a reset.
                if (!link->closed) {
                    // Set before the aborts, so that one connection counts as one reset at most.
                    link->closed = true;
                    ++m_resets;
                    link->client->abort();
                    if (link->service)
                        link->service->abort();
                }
                return;
            }
            // Bytes from either side restart the countdown: with a limit of 200 ms and traffic at
            // 0 and 150, the connection is forgotten at 350.
            link->idle.start();
            const QByteArray bytes = link->client->readAll();
            if (link->service->state() == QAbstractSocket::ConnectedState)
                link->service->write(bytes);
            else
                link->waiting += bytes;
        });
        connect(link->service, &QTcpSocket::connected, this, [link] {
            if (!link->waiting.isEmpty())
                link->service->write(std::exchange(link->waiting, {}));
        });
        connect(link->service, &QTcpSocket::readyRead, this, [link] {
            // Read even when the link is forgotten, so a late answer is dropped here and does not
            // pile up in the socket.
            const QByteArray bytes = link->service->readAll();
            if (link->forgotten || link->closed)
                return;
            link->idle.start();
            link->client->write(bytes);
        });
        // A side that closes while the connection is known closes the other.
        connect(client, &QTcpSocket::disconnected, this, [link, close] {
            if (!link->forgotten)
                close();
        });
        connect(link->service, &QTcpSocket::disconnected, this, [link, close] {
            if (!link->forgotten)
                close();
        });
        link->service->connectToHost(QHostAddress::LocalHost, m_servicePort);
        link->idle.start();
    }
}

}  // namespace velmora::testing
