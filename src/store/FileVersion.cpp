/*
 * Tracks which version of a file was last read by keeping it open together with a stamp of its
 * identity, size and times. check() compares that stamp with the path's present one, while read()
 * and holdCurrent() move on to a new version through hold().
 */
#include "store/FileVersion.h"

#include "store/PosixIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmbbd {

using namespace posix;

namespace {

qint64 nanoseconds(const timespec& t)
{
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileVersion::FileVersion(const QString& path) : m_path(encoded(path)) {}

FileVersion::~FileVersion()
{
    if (m_heldFd >= 0)
        ::close(m_heldFd);
}

bool FileVersion::isKnown() const
{
    return m_known;
}

FileVersion::Change FileVersion::check()
{
    struct stat st{};
    if (::stat(m_path.constData(), &st) != 0) {
        if (!m_known)
            return Change::None;
        forget();
        return Change::Removed;
    }
    // The stamp is not updated here, so Changed is repeated until read() or holdCurrent()
    // succeeds.
    return m_known && stampOf(st) == m_stamp ? Change::None : Change::Changed;
}

bool FileVersion::read(QByteArray& bytes, QString& error)
{
    bytes.clear();
    const int fd = retrying([&] { return ::open(m_path.constData(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) {
        if (errno != ENOENT) {
            error = errorText();
            return false;
        }
        forget();
        return true;
    }
    if (!readAll(fd, bytes)) {
        // Taken before close(), which may change errno.
        error = errorText();
        ::close(fd);
        return false;
    }
    if (!hold(fd)) {
        error = errorText();
        return false;
    }
    return true;
}

void FileVersion::holdCurrent()
{
    // Nobody can replace the file between the replace and this open while the lock is ours.
    const int fd = retrying([&] { return ::open(m_path.constData(), O_RDONLY | O_CLOEXEC); });
    // If the open fails, the older version stays known and the next check() reports a change,
    // which costs only a reread.
    if (fd >= 0)
        hold(fd);
}

FileVersion::Stamp FileVersion::stampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool FileVersion::hold(int fd)
{
    struct stat st{};
    // Asks the descriptor, not the path, so the stamp belongs to the file just read even if the
    // path has been replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    m_heldFd = fd;
    m_stamp = stampOf(st);
    m_known = true;
    return true;
}

void FileVersion::forget()
{
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    m_heldFd = -1;
    // The old stamp may stay, as check() looks at m_known first.
    m_known = false;
}

} // namespace qmbbd
