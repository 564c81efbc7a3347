#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// The requests to end that come as signals: SIGTERM (the session ending, a service manager,
// `kill`), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal closed). Each ends the
// program the way closing its window does, through the event loop, so that everything it
// holds is cleaned up as usual (the single-instance lock and socket, the temporary pictures)
// instead of being left behind by the default action. A signal ignored when the program
// started (nohup, a background job) stays ignored. After the first, every signal to end takes
// its default action: a second one, of any kind (a TERM, then a Ctrl+C), ends the program at
// once, whatever its shut-down is doing. The signal handler only notes the signal and writes
// its number to a socket pair; `onSignal` runs on the event loop. Code that blocks before the
// event loop runs (a later start waiting for the running one) asks `received()` instead.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    // Puts the default actions back.
    ~QuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }
    // The first signal to end that arrived, 0 while none has.
    static int received();

private:
    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
