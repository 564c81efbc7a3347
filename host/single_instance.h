#pragma once

#include "launch_activation.h"

#include <QDeadlineTimer>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running application per user session. Two would share the stored session while each
// shows the account it signed in with, and act on one account's ads under the other's name.
// The first start claims the session (a lock file and a local socket in the user's runtime
// folder); a later start hands the running one its launch (startup id, activation token) and
// asks it to bring its window forward, then ends. A running one that is busy (still starting,
// shutting down, or on a loaded machine) is waited for: the later start hands over once it
// answers, or takes the session itself once it has ended.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This process is now the session's application.
        Claimed,
        // Another one runs and brought its window forward: this one ends.
        RunningInstanceRaised,
        // Another one holds the session but cannot answer (it is stopped) or did not answer in
        // all of `patience()` (hung): this one ends too, and says so (`runningPid()` names the
        // other process).
        RunningInstanceNotAnswering,
        // The user asked this start to end (a signal to end) while it waited: it ends.
        Interrupted,
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Each outcome is logged.
    Claim claim(const LaunchActivation &launch = {});

    // Looked at while a later start waits for a running one: once it answers true, the
    // waiting ends with Claim::Interrupted.
    void setInterruption(std::function<bool()> interrupted) { m_interrupted = std::move(interrupted); }

    // What to do when a later start asks for the window, with that start's launch.
    void setRaiseHandler(std::function<void(const LaunchActivation &)> raise) { m_raise = std::move(raise); }

    // The process that holds the session, as its lock names it (0 when unknown).
    qint64 runningPid() const;

    // Where the lock and the socket live (the runtime folder), for tests and messages.
    static QString lockPath();
    static QString socketPath();

    // How long a running instance waits for a later start to finish its request.
    static constexpr int kAnswerTimeoutMs = 3000;

    // How long a later start waits for a running instance that neither answers nor ends
    // before it says that one does not answer. Starting under load or shutting down takes
    // seconds; only a hung process takes this long.
    static constexpr std::chrono::milliseconds kDefaultPatience{30000};
    std::chrono::milliseconds patience() const { return m_patience; }
    void setPatience(std::chrono::milliseconds patience) { m_patience = patience; }

private:
    enum class Answer { Raised, Gone, Silent, Interrupted };
    bool interrupted() const { return m_interrupted && m_interrupted(); }
    Answer askRunningInstance(const LaunchActivation &launch, const QDeadlineTimer &deadline);
    bool runningInstanceStopped() const;
    Claim serveLaterStarts();
    void sayWaiting();
    void serve();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void(const LaunchActivation &)> m_raise;
    std::function<bool()> m_interrupted;
    std::chrono::milliseconds m_patience = kDefaultPatience;
    bool m_saidWaiting = false;
};
