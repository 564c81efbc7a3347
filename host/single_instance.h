#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running application per user session. Two would share the stored session while each
// shows the account it signed in with, and act on one account's ads under the other's name.
// The first start claims the session (a lock file and a local socket in the user's runtime
// folder); a later start asks it to raise its window and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the session's application. False when another one runs:
    // it has been asked to raise its window (each outcome is logged), and this one should end.
    bool claim();

    // What to do when a later start asks for the window.
    void setRaiseHandler(std::function<void()> raise) { m_raise = std::move(raise); }

    // Where the lock and the socket live (the runtime folder), for tests and messages.
    static QString lockPath();
    static QString socketPath();

private:
    void askRunningInstance();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_raise;
};
