#include "platform/SecondTimer.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace qmbbd {

namespace {

// A timerfd on CLOCK_REALTIME aimed at an absolute whole second; it also fires when the clock is set.
class LinuxSecondTimer final : public SecondTimer
{
public:
    explicit LinuxSecondTimer(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            // ECANCELED means the wall clock was set: the clock shows the new time at once.
            if (::read(m_fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
                return;
            Q_EMIT timeout();
        });
    }

    ~LinuxSecondTimer() override { ::close(m_fd); }

    bool aimAt(qint64 second) override
    {
        itimerspec at{};
        at.it_value.tv_sec = time_t(second);
        return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
    }

private:
    int m_fd;
    QSocketNotifier m_notifier;
};

} // namespace

std::unique_ptr<SecondTimer> makeSecondTimer()
{
    const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return std::make_unique<LinuxSecondTimer>(fd);
}

} // namespace qmbbd
