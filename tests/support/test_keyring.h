#pragma once

// A keyring of the test's own: a session bus, the desktop's keyring service on it (in a
// throwaway home, unlocked with kPassword), and the system's unlock prompt, which the test
// plays: it says what the user does with each prompt the keyring shows (types the password,
// cancels, or leaves it open). The prompt speaks the keyring's own prompter protocol, the
// password going through the same secret exchange as the desktop's prompt.
//
// start() points this process's session bus at the test's own bus, so it must run before
// anything in the process has spoken to a session bus.

#include "support/scratch_home.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

namespace velmora::testing {

class KeyringPrompter;

class TestKeyring : public QObject
{
    Q_OBJECT

public:
    static const QString kPassword;

    // What the user does with a prompt.
    enum class Answer { Unlock, Cancel, LeaveOpen };

    TestKeyring();
    ~TestKeyring() override;

    // Whether the programs this needs are installed (dbus-daemon, gnome-keyring-daemon and
    // the keyring's prompt library); a test skips without them.
    static bool available();
    // Starts the bus, the keyring service and the prompter; false when one did not start.
    bool start();

    // What the user does with each prompt from now on (LeaveOpen: until answerPrompt()).
    void setAnswer(Answer answer);
    // Answers the prompt left open; false when none is open.
    bool answerPrompt(Answer answer);
    // Prompts the keyring has shown so far, and whether one is open now.
    int prompts() const;
    bool promptOpen() const;

    // Locks the keyring's default collection over the bus, as the desktop does (no prompt).
    bool lock();
    // Unlocks it as the desktop does, through its prompt, the password typed.
    bool unlock();
    // Whether the default collection is locked, asked over the bus.
    bool isLocked();
    // The keyring service stops answering (SIGSTOP), and goes on again (SIGCONT).
    void stop();
    void resume();
    // The keyring service ends (the desktop then has none on its bus), and starts anew over
    // the same keyring, unlocked; a prompt it had open is gone with it.
    bool endService();
    bool restartService();

private:
    bool startService();
    void signal(int number);

    ScratchHome m_home;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QString m_collection;
    std::unique_ptr<KeyringPrompter> m_prompter;
};

}  // namespace velmora::testing
