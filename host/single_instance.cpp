#include "single_instance.h"
#include "host_logging.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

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
// How often a later start looks again at a running instance it waits for: whether it has
// ended (its lock is free) or been stopped.
constexpr int kLookAgainMs = 200;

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

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a later start that waits takes the lock as soon as it
    // is free and makes its own socket at the same place, which closing this one afterwards
    // would remove.
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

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

bool SingleInstance::runningInstanceStopped() const
{
    // The process's state is the field after its name, which ends at the last ')'; "T" is
    // stopped by a signal, "t" held by a debugger. Where it cannot be read, it runs.
    const qint64 pid = runningPid();
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return false;
    const char state = line.at(nameEnd + 2);
    return state == 'T' || state == 't';
}

SingleInstance::Claim SingleInstance::claim(const LaunchActivation &launch)
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock left by a process that no longer runs is taken over; one of a running process
    // never is, however old.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(m_patience);
    int lockWaitMs = 0;
    for (;;) {
        if (m_lock->tryLock(lockWaitMs))
            return serveLaterStarts();
        if (interrupted()) {
            qCInfo(lcHost).noquote() << "[Host] asked to end while waiting for the running velmora: ending";
            return Claim::Interrupted;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // The runtime folder cannot hold a lock: better two windows than none.
            qCWarning(lcHost).noquote() << "[Host] the single-instance lock could not be taken; starting anyway";
            return Claim::Claimed;
        }
        if (runningInstanceStopped()) {
            qCWarning(lcHost).noquote() << QStringLiteral("[Host] velmora already runs in this session (process %1), "
                                                   "but it is stopped and cannot answer")
                                        .arg(runningPid());
            return Claim::RunningInstanceNotAnswering;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcHost).noquote() << QStringLiteral("[Host] velmora already runs in this session (process %1), "
                                                   "but did not answer in %2 s")
                                        .arg(runningPid())
                                        .arg(double(m_patience.count()) / 1000.0);
            return Claim::RunningInstanceNotAnswering;
        }
        // A running instance answers from its event loop: while it starts, or shuts down after
        // its window closed, it does not, and may not even listen. It is asked again until it
        // answers, stops or ends; when it ends, its lock is free.
        const Answer answer = askRunningInstance(launch, deadline);
        if (answer == Answer::Interrupted)
            continue;
        if (answer == Answer::Raised) {
            qCInfo(lcHost).noquote() << "[Host] velmora already runs in this session: its window was raised";
            return Claim::RunningInstanceRaised;
        }
        // Nobody listens (yet, or any more): the lock is waited for a moment before the
        // running one is asked again.
        lockWaitMs = answer == Answer::Gone ? kLookAgainMs : 0;
        if (answer == Answer::Gone)
            sayWaiting();
    }
}

void SingleInstance::sayWaiting()
{
    if (m_saidWaiting)
        return;
    m_saidWaiting = true;
    qCInfo(lcHost).noquote() << QStringLiteral("[Host] velmora already runs in this session (process %1) and is busy: "
                                        "waiting for it")
                             .arg(runningPid());
}

SingleInstance::Claim SingleInstance::serveLaterStarts()
{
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

SingleInstance::Answer SingleInstance::askRunningInstance(const LaunchActivation &launch,
                                                          const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kLookAgainMs))
        return Answer::Gone;
    socket.write(encodeRequest(launch));
    socket.flush();
    // The answer is waited for in steps, looking between them whether the running instance
    // was stopped meanwhile or has let its socket go (it ended, or is ending).
    while (!socket.canReadLine()) {
        if (interrupted())
            return Answer::Interrupted;
        if (deadline.hasExpired() || runningInstanceStopped())
            return Answer::Silent;
        if (!socket.waitForReadyRead(kLookAgainMs)) {
            if (socket.state() == QLocalSocket::UnconnectedState)
                return socket.canReadLine() && socket.readLine() == kRaised ? Answer::Raised : Answer::Gone;
            sayWaiting();
        }
    }
    return socket.readLine() == kRaised ? Answer::Raised : Answer::Gone;
}
