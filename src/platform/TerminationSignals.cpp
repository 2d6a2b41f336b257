#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

volatile std::sig_atomic_t g_requested = 0;
int g_pipe[2] = { -1, -1 };

// Only what is safe in a signal handler: a flag, and a byte that wakes the event loop.
void OnSignal(int)
{
    g_requested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

void Drain(int fd)
{
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) { }
}

} // namespace

void TerminationSignals::Install()
{
    if (g_pipe[0] >= 0 || QCoreApplication::instance() == nullptr)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier
        = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        Drain(g_pipe[0]);
        // Every loop ends, a modal one too, and none started later holds the program up.
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGHUP, SIGINT })
        ::sigaction(signal, &action, nullptr);
}

bool TerminationSignals::Requested()
{
    return g_requested != 0;
}

void TerminationSignals::Clear()
{
    g_requested = 0;
}

} // namespace platform
