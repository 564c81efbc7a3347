#include "single_instance.h"

#include <QLoggingCategory>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

// Debug and info lines are off unless QT_LOGGING_RULES turns them on; warnings are shown.
namespace {
Q_LOGGING_CATEGORY(lcHost, "velmora.host", QtWarningMsg)
}  // namespace

namespace {

// A later start sends "raise", then a line per part of its launch ("startup-id=<id>",
// "activation-token=<token>", percent-encoded), then an empty line; the running one answers
// "raised" once it brought its window forward. A running instance of an earlier version reads
// only the first line, and still raises its window.
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
constexpr char kStartupIdKey[] = "startup-id=";
constexpr char kActivationTokenKey[] = "activation-token=";
// Lines longer than any id or token a launcher makes are not read.
constexpr qint64 kMaxRequestBytes = 8192;

QString runtimeFolder()
{
    // The user's own folder (XDG_RUNTIME_DIR), readable by nobody else; Qt falls back to a
    // private folder of its own when the session has none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(folder);
    return folder;
}

QByteArray encodeRequest(const LaunchActivation &launch)
{
    QByteArray request = kRaise;
    if (!launch.startupId.isEmpty())
        request += kStartupIdKey + launch.startupId.toPercentEncoding() + '\n';
    if (!launch.activationToken.isEmpty())
        request += kActivationTokenKey + launch.activationToken.toPercentEncoding() + '\n';
    return request + '\n';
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

qint64 SingleInstance::runningPid() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock || !m_lock->getLockInfo(&pid, &host, &application))
        return 0;
    return pid;
}

SingleInstance::Claim SingleInstance::claim(const LaunchActivation &launch)
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over; one of a running process
    // never is, however old.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            if (askRunningInstance(launch)) {
                qCInfo(lcHost).noquote() << "[Host] velmora already runs in this session: its window was raised";
                return Claim::RunningInstanceRaised;
            }
            qCWarning(lcHost).noquote() << QStringLiteral("[Host] velmora already runs in this session (process %1), "
                                                   "but did not answer")
                                        .arg(runningPid());
            return Claim::RunningInstanceNotAnswering;
        }
        // The runtime folder cannot hold a lock: better two windows than none.
        qCWarning(lcHost).noquote() << "[Host] the single-instance lock could not be taken; starting anyway";
        return Claim::Claimed;
    }

    // The lock is ours, so a socket left behind is a dead instance's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        qCWarning(lcHost).noquote() << "[Host] later starts cannot reach this one:" << m_server->errorString();
        return Claim::Claimed;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
    return Claim::Claimed;
}

void SingleInstance::serve()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A start that connects and never finishes its request is not waited for.
        QTimer::singleShot(kAnswerTimeoutMs * 2, socket, [socket] { socket->abort(); });
        auto launch = std::make_shared<LaunchActivation>();
        auto raiseAsked = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket, launch, raiseAsked] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(kMaxRequestBytes);
                if (!*raiseAsked) {
                    if (line != kRaise) {
                        socket->disconnectFromServer();
                        return;
                    }
                    *raiseAsked = true;
                } else if (line.startsWith(kStartupIdKey)) {
                    launch->startupId = QByteArray::fromPercentEncoding(line.mid(int(sizeof kStartupIdKey) - 1).trimmed());
                } else if (line.startsWith(kActivationTokenKey)) {
                    launch->activationToken =
                        QByteArray::fromPercentEncoding(line.mid(int(sizeof kActivationTokenKey) - 1).trimmed());
                } else if (line == "\n") {
                    QString with;
                    if (!launch->startupId.isEmpty())
                        with += QStringLiteral(", with its startup id");
                    if (!launch->activationToken.isEmpty())
                        with += QStringLiteral(", with its activation token");
                    qCInfo(lcHost).noquote() << QStringLiteral("[Host] another start asked for the window: raised") + with;
                    if (m_raise)
                        m_raise(*launch);
                    socket->write(kRaised);
                    socket->flush();
                    socket->disconnectFromServer();
                    return;
                }
            }
            if (socket->bytesAvailable() > kMaxRequestBytes)
                socket->abort();
        });
    }
}

bool SingleInstance::askRunningInstance(const LaunchActivation &launch)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(encodeRequest(launch));
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerTimeoutMs)) {
    }
    return socket.canReadLine() && socket.readLine() == kRaised;
}
