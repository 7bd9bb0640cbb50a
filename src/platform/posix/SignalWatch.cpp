#include "platform/posix/SignalWatch.h"

#include "platform/posix/PosixCommandLine.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qmbbd::posix {

namespace {

// Per signal, the end of the socket pair its handler writes to; -1 while nothing watches it.
volatile sig_atomic_t writeEnds[NSIG] = {};
bool writeEndsCleared = false;

// Only async-signal-safe work here: one byte down the pipe, read again by the event loop.
void notify(int signal)
{
    const int fd = writeEnds[signal];
    if (fd < 0)
        return;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace

bool onSignals(std::initializer_list<int> signals, QObject* context, std::function<void()> handler,
               QString& error)
{
    if (!writeEndsCleared) {
        for (auto& fd : writeEnds)
            fd = -1;
        writeEndsCleared = true;
    }
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) {
        error = errnoText(errno);
        return false;
    }
    auto* notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [readEnd = pair[1], handler = std::move(handler)] {
                         char bytes[16];
                         while (::read(readEnd, bytes, sizeof bytes) > 0) {
                         }
                         handler();
                     });
    QObject::connect(notifier, &QObject::destroyed, [pair, watched = std::vector<int>(signals)] {
        for (const int signal : watched) {
            if (writeEnds[signal] == pair[0])
                writeEnds[signal] = -1;
        }
        ::close(pair[0]);
        ::close(pair[1]);
    });
    struct sigaction action = {};
    action.sa_handler = notify;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t watched;
    sigemptyset(&watched);
    for (const int signal : signals) {
        writeEnds[signal] = pair[0];
        ::sigaction(signal, &action, nullptr);
        sigaddset(&watched, signal);
    }
    // A launcher may have started the clock with them blocked, which would hold them back for good. Once
    // the handlers are in place, any that waited arrive here.
    ::pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
    return true;
}

} // namespace qmbbd::posix
