#include "store/FolderLock.h"

#include "platform/Report.h"
#include "store/PosixIo.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qmbbd {

using namespace posix;

namespace {

// Another copy holds the lock only for the moment of its own merge and replace; this is how long a
// write made in a handler waits for it before giving up.
constexpr std::chrono::milliseconds briefWait{50};
constexpr std::chrono::milliseconds longestPause{50};

std::chrono::milliseconds limitOf(FolderLock::Wait wait)
{
    switch (wait) {
    case FolderLock::Wait::None:
        return std::chrono::milliseconds(0);
    case FolderLock::Wait::Brief:
        return briefWait;
    case FolderLock::Wait::AtEnd:
        break;
    }
    return FolderLock::atEndWait;
}

} // namespace

FolderLock::FolderLock(const QString& folder, const QString& lockPath, LockCall lockCall)
    : m_folder(folder), m_lockPath(lockPath), m_lockCall(lockCall)
{
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderLock::openLockFile(QString& error)
{
    if (m_fd >= 0)
        return true;
    m_fd = retrying([&] {
        return ::open(encoded(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    });
    if (m_fd < 0)
        error = errorText();
    return m_fd >= 0;
}

bool FolderLock::take(Wait wait, QString& error)
{
    if (!openLockFile(error))
        return false;
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline = steady_clock::now() + limitOf(wait);
    for (std::chrono::milliseconds pause(2);; pause = std::min(pause * 2, longestPause)) {
        if (m_bypassed || retrying([&] { return m_lockCall(m_fd, LOCK_EX | LOCK_NB); }) == 0)
            return true;
        if (errno == ENOLCK || errno == EOPNOTSUPP) {
            // Refusing every save would lose all the user's changes; the atomic replace still keeps the
            // file whole, and only two copies saving at the same moment could lose a change.
            reportFailure(
                QStringLiteral("the settings folder %1 cannot be locked (%2); saving without the lock")
                    .arg(m_folder, errorText()));
            m_bypassed = true;
            return true;
        }
        if (errno != EWOULDBLOCK) {
            error = errorText();
            return false;
        }
        const steady_clock::time_point now = steady_clock::now();
        if (now >= deadline)
            break;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
    }
    error = QStringLiteral("another copy of the program holds its lock");
    return false;
}

void FolderLock::release()
{
    if (!m_bypassed)
        m_lockCall(m_fd, LOCK_UN);
}

bool FolderLock::isBypassed() const
{
    return m_bypassed;
}

} // namespace qmbbd
