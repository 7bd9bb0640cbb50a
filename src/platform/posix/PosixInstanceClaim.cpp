#include "platform/posix/PosixInstanceClaim.h"

#include "platform/Report.h"
#include "platform/posix/PosixCommandLine.h"
#include "platform/posix/PrivateFolder.h"
#include "platform/posix/SignalWatch.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qmbbd {

namespace {

// A write lock on the whole file, to take or to test.
struct flock wholeFile()
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

// A record lock on "<settings file>.running", held while the clock runs. Unlike flock, a refused record
// lock names its holder, which a later start asks with SIGUSR1 to come forward. The lock file is opened
// once: closing any descriptor of it would let the lock go.
class PosixInstanceClaim final : public InstanceClaim
{
public:
    PosixInstanceClaim(const QString& location, std::function<void(pid_t)> beforeAsking)
        : m_location(location), m_path(location + QStringLiteral(".running")),
          m_beforeAsking(std::move(beforeAsking))
    {
        // In place before the lock is taken: from then on a later start may signal this process.
        QString error;
        if (!posix::onSignals({SIGUSR1}, &m_watch, [this] { forwardRequested(); }, error)) {
            unguarded(error);
            return;
        }
        m_state = claim();
    }

    ~PosixInstanceClaim() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    State claim()
    {
        QString error;
        if (!posix::makePrivateFolder(QFileInfo(m_path).path(), error))
            return unguarded(error);
        const QByteArray native = QFile::encodeName(m_path);
        do
            m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return unguarded(posix::errnoText(errno));
        // A holder that ends between the refusal and the question leaves the lock free: try again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            struct flock lock = wholeFile();
            if (::fcntl(m_fd, F_SETLK, &lock) == 0)
                return State::Held;
            if (errno != EACCES && errno != EAGAIN)
                return unguarded(posix::errnoText(errno));
            if (::fcntl(m_fd, F_GETLK, &lock) != 0)
                return unguarded(posix::errnoText(errno));
            if (lock.l_type == F_UNLCK)
                continue;
            // A holder in another PID namespace (a sandbox) is named 0: it runs, but cannot be asked.
            if (lock.l_pid <= 0)
                return outOfReach(QStringLiteral("it runs in another PID namespace"));
            if (m_beforeAsking)
                m_beforeAsking(lock.l_pid);
            if (::kill(lock.l_pid, SIGUSR1) != 0) {
                if (errno == ESRCH)
                    continue;
                return outOfReach(QStringLiteral("process %1 cannot be asked (%2)")
                                      .arg(lock.l_pid)
                                      .arg(posix::errnoText(errno)));
            }
            // An ended holder not yet reaped by its parent still takes the signal, but holds no lock.
            struct flock after = wholeFile();
            if (::fcntl(m_fd, F_GETLK, &after) == 0 && after.l_type == F_UNLCK)
                continue;
            ::close(std::exchange(m_fd, -1));
            return State::HeldElsewhere;
        }
        return unguarded(QStringLiteral("the lock changes hands too fast"));
    }

    State outOfReach(const QString& why)
    {
        ::close(std::exchange(m_fd, -1));
        reportFailure(QStringLiteral("a clock with these settings already runs (%1); %2; not brought forward")
                          .arg(m_location, why));
        return State::HeldOutOfReach;
    }

    State unguarded(const QString& error)
    {
        reportFailure(QStringLiteral("cannot lock %1 (%2); another start with these settings would run "
                                     "beside this clock")
                          .arg(m_path, error));
        return State::Unguarded;
    }

    QString m_location;
    QString m_path;
    std::function<void(pid_t)> m_beforeAsking;
    QObject m_watch;
    int m_fd = -1;
};

} // namespace

std::unique_ptr<InstanceClaim> posix::claimInstance(const QString& location,
                                                   std::function<void(pid_t)> beforeAsking)
{
    return std::make_unique<PosixInstanceClaim>(location, std::move(beforeAsking));
}

std::unique_ptr<InstanceClaim> claimInstance(const QString& location)
{
    return posix::claimInstance(location, nullptr);
}

} // namespace qmbbd
