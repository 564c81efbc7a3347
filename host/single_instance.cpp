#include "single_instance.h"

#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// What a later start sends, and what the running one answers once it raised its window.
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
constexpr int kAnswerTimeoutMs = 3000;

QString runtimeFolder()
{
    // The user's own folder (XDG_RUNTIME_DIR), readable by nobody else; Qt falls back to a
    // private folder of its own when the session has none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath()
{
    return runtimeFolder() + QStringLiteral("/velmora.lock");
}

QString SingleInstance::socketPath()
{
    return runtimeFolder() + QStringLiteral("/velmora.socket");
}

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over; one of a running process
    // never is, however old.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            askRunningInstance();
            return false;
        }
        // The runtime folder cannot hold a lock: better two windows than none.
        qWarning().noquote() << "[Host] the single-instance lock could not be taken; starting anyway";
        return true;
    }

    // The lock is ours, so a socket left behind is a dead instance's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        qWarning().noquote() << "[Host] later starts cannot reach this one:" << m_server->errorString();
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray request = socket->readLine();
                if (request != kRaise) {
                    socket->disconnectFromServer();
                    return;
                }
                qInfo().noquote() << "[Host] another start asked for the window: raised";
                if (m_raise)
                    m_raise();
                socket->write(kRaised);
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

void SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    bool raised = false;
    if (socket.waitForConnected(kAnswerTimeoutMs)) {
        socket.write(kRaise);
        if (socket.waitForBytesWritten(kAnswerTimeoutMs)) {
            while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerTimeoutMs)) {
            }
            raised = socket.canReadLine() && socket.readLine() == kRaised;
        }
    }
    if (raised)
        qInfo().noquote() << "[Host] velmora already runs in this session: its window was raised";
    else
        qWarning().noquote() << "[Host] velmora already runs in this session, but did not answer";
}
