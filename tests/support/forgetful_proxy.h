#pragma once

// A router between client and service that forgets idle connections sooner than the client
// lets them go: a TCP proxy on 127.0.0.1 that passes bytes both ways and, once a connection
// has carried nothing for `idleLimit`, forgets it without a word to either side. What the
// client sends on a forgotten connection never reaches the service: the connection is reset.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>

class QTcpSocket;

namespace velmora::testing {

class ForgetfulProxy : public QObject
{
public:
    ForgetfulProxy(quint16 servicePort, std::chrono::milliseconds idleLimit, QObject *parent = nullptr);
    ~ForgetfulProxy() override;

    bool listen();
    QString origin() const;   // "http://127.0.0.1:PORT"
    QString apiBase() const;  // origin() + "/api/v1/"

    // Connections opened through it so far; those it still passes (not forgotten, not closed);
    // requests it reset on a forgotten connection.
    int connections() const { return m_connections; }
    int passing() const;
    int resets() const { return m_resets; }

private:
    struct Link;
    void accept();

    QTcpServer m_server;
    quint16 m_servicePort;
    std::chrono::milliseconds m_idleLimit;
    QList<Link *> m_links;
    int m_connections = 0;
    int m_resets = 0;
};

}  // namespace velmora::testing
