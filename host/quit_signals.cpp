#include "quit_signals.h"
#include "host_logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the notifier.
int s_pipe[2] = {-1, -1};
// The first signal caught, 0 before one came.
volatile std::sig_atomic_t s_received = 0;
// Which of kSignals the handler was installed for.
bool s_caught[std::size(kSignals)] = {};

void onSignal(int signal)
{
    const int saved = errno;
    if (s_received == 0)
        s_received = signal;
    // Every signal to end caught here takes its default action from now on: a second one of
    // any kind (a TERM, then a Ctrl+C) ends the program at once, whatever its shut-down does.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (s_caught[i])
            ::sigaction(kSignals[i], &fallback, nullptr);
    }
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &number, 1);
    errno = saved;
}

bool ignoredAtStart(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignalRun, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignalRun))
{
    if (s_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0) {
        qCWarning(lcHost).noquote() << "[Host] signals to end the program cannot be caught; they end it at once";
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        while (::read(s_pipe[1], &number, 1) == 1) {
            qCInfo(lcHost).noquote() << "[Host] ending on signal" << int(number) << "(a second signal to end ends the program at once)";
            if (m_onSignal)
                m_onSignal(int(number));
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A signal is caught once: the handler puts the default actions back on its first
    // arrival, so a second signal to end, of any kind, ends the program at once, as the user
    // who sends it means, when the shut-down the first began is slow or stuck.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        s_caught[i] = !ignoredAtStart(kSignals[i]) && ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

int QuitSignals::received()
{
    return int(s_received);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == onSignal)
            std::signal(kSignals[i], SIG_DFL);
        s_caught[i] = false;
    }
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}
