#include "platform/core/TerminationSignals.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read from any thread and written by the handler: a lock-free atomic is both free of data races
// and safe to touch in a signal handler.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int pipeEnds[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal)
{
    int none = 0;
    if (!receivedSignal.compare_exchange_strong(none, signal)) {
        // Already on the way out: this one ends the process as if nobody handled it. The signal
        // is blocked inside its handler, so the default action strikes when the handler returns.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    // The pipe never blocks; a full pipe already tells the reader.
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

bool isOurs(int signal)
{
    struct sigaction current
    {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == onTerminationSignal;
}

void takeSignal(int signal)
{
    struct sigaction action
    {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on, in Qt as in database clients.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

} // namespace

int TerminationSignals::install()
{
    if (installed())
        return pipeEnds[0];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return -1;
    }
    for (const int signal : kSignals)
        takeSignal(signal);
    return pipeEnds[0];
}

bool TerminationSignals::installed()
{
    return pipeEnds[1] >= 0;
}

void TerminationSignals::reassert()
{
    if (!installed())
        return;
    for (const int signal : kSignals) {
        if (!isOurs(signal))
            takeSignal(signal);
    }
}

int TerminationSignals::received()
{
    return receivedSignal.load();
}

void TerminationSignals::drain()
{
    char buffer[16];
    while (read(pipeEnds[0], buffer, sizeof buffer) > 0) {}
}

bool TerminationSignals::pause(int ms)
{
    // The pipe wakes the wait when the signal comes, but the GUI thread may have emptied it
    // already, and the signal may reach another thread: short slices bound the delay anyway.
    constexpr qint64 kSliceMs = 50;
    const QDeadlineTimer deadline(std::max(ms, 0));
    while (received() == 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return true;
        pollfd readable{pipeEnds[0], POLLIN, 0};
        poll(&readable, installed() ? 1 : 0, static_cast<int>(std::min(left, kSliceMs)));
    }
    return false;
}

QString TerminationSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}
