/*
 * Carries Unix signals from an asynchronous handler to the event loop through a socket pair. The
 * handler writes the signal number as one byte; a notifier at the other end reads it and emits
 * requested(). setUp() creates the pair before it registers the handler, so the handler has a
 * descriptor to write to from its first run.
 */
#include "core/utils/termination_signals.h"

#include <QtGlobal>

#if !defined(Q_OS_WIN)

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read on the event loop: a handler may do nothing but write(2).
int signalPipe[2] = {-1, -1};
constexpr std::array<int, 3> handledSignals{SIGTERM, SIGINT, SIGHUP};

void onTerminationSignal(int number)
{
    // The signal may interrupt code that is about to look at errno, and write() can change it.
    const int saved = errno;
    const auto byte = static_cast<char>(number);
    // The write end is non-blocking: with a full buffer the byte is dropped instead of hanging the
    // interrupted thread.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

QString signalName(int number)
{
    switch (number) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(number);
    }
}

} // namespace

bool TerminationSignals::setUp()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Takes one signal per activation; the notifier fires again while bytes are still waiting.
        if (::read(signalPipe[0], &byte, 1) == 1)
            emit requested(signalName(static_cast<unsigned char>(byte)));
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handledSignals)
        ::sigaction(number, &action, nullptr);
    return true;
}

#endif
