/*
 * Turns SIGINT and SIGTERM into a call on the event loop: the handler writes one byte into a
 * socket pair, and a notifier on the other end runs the callback. The QCoreApplication must exist
 * first.
 */
#include "common/quit_on_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vds {
namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // write() may change errno under the code that was interrupted.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void quitOnSignal(std::function<void()> stop)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     [notifier, stop = std::move(stop)] {
                         // The byte is never read, so an enabled notifier would keep firing.
                         notifier->setEnabled(false);
                         stop();
                     });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

}  // namespace vds
