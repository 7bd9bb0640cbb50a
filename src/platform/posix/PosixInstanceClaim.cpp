#include "platform/InstanceClaim.h"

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

// A record lock on "<settings file>.running", held while the clock runs. Unlike flock, a refused record
// lock names its holder, which a later start asks with SIGUSR1 to come forward. The lock file is opened
// once: closing any descriptor of it would let the lock go.
class PosixInstanceClaim final : public InstanceClaim
{
public:
    explicit PosixInstanceClaim(const QString& location) : m_path(location + QStringLiteral(".running"))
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
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (::fcntl(m_fd, F_SETLK, &lock) == 0)
                return State::Held;
            if (errno != EACCES && errno != EAGAIN)
                return unguarded(posix::errnoText(errno));
            if (::fcntl(m_fd, F_GETLK, &lock) != 0)
                return unguarded(posix::errnoText(errno));
            if (lock.l_type == F_UNLCK)
                continue;
            // A holder in another PID namespace is named 0: it runs, but cannot be asked.
            if (lock.l_pid > 0)
                ::kill(lock.l_pid, SIGUSR1);
            ::close(std::exchange(m_fd, -1));
            return State::HeldElsewhere;
        }
        return unguarded(QStringLiteral("the lock changes hands too fast"));
    }

    State unguarded(const QString& error)
    {
        reportFailure(QStringLiteral("cannot lock %1 (%2); another start with these settings would run "
                                     "beside this clock")
                          .arg(m_path, error));
        return State::Unguarded;
    }

    QString m_path;
    QObject m_watch;
    int m_fd = -1;
};

} // namespace

std::unique_ptr<InstanceClaim> claimInstance(const QString& location)
{
    return std::make_unique<PosixInstanceClaim>(location);
}

} // namespace qmbbd
