#include "store/AtomicWrite.h"

#include "store/PosixIo.h"

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmbbd {

using namespace posix;

namespace {

// Links followed to the file a write replaces, as many as the system itself follows.
constexpr int linkHops = 40;
// mkostemp's unique part: six letters in place of "XXXXXX".
constexpr qsizetype uniqueLetters = 6;

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
}

// Every temporary file of `path` starts so, wherever the link leads: "<name>.tmp-".
QByteArray temporaryPrefix(const QByteArray& path)
{
    return path.sliced(path.lastIndexOf('/') + 1) + ".tmp-";
}

// The file a write replaces: `path` itself, or, when it is a symbolic link, the file that the link (through
// any chain of links) points to, which need not exist yet. False with errno set when that is not found.
bool replacedFile(const QByteArray& path, QByteArray& target)
{
    target = path;
    for (int hop = 0; hop < linkHops; ++hop) {
        struct stat st{};
        if (::lstat(target.constData(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return false;
        if (n >= link.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        link.truncate(n);
        target = link.startsWith('/') ? link : folderOf(target) + '/' + link;
    }
    errno = ELOOP;
    return false;
}

// Fills the open temporary file: private, the bytes, on the disk. Closes it either way.
bool fillTemporary(int fd, const QByteArray& bytes, QString& error)
{
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    if (!ok)
        error = errorText();
    if (::close(fd) != 0 && ok) {
        error = errorText();
        ok = false;
    }
    return ok;
}

// Makes a rename in `folder` itself durable.
void syncFolder(const QByteArray& folder)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void removeTemporaryFilesIn(const QByteArray& folder, const QByteArray& prefix)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix) && name.size() == prefix.size() + uniqueLetters)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

bool writeAtomically(const QString& path, const QByteArray& bytes, QString& error)
{
    const QByteArray file = encoded(path);
    QByteArray target;
    if (!replacedFile(file, target)) {
        error = errorText();
        return false;
    }
    const QByteArray folder = folderOf(target);
    QByteArray temp = folder + '/' + temporaryPrefix(file) + QByteArray(uniqueLetters, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errorText();
        return false;
    }
    bool ok = fillTemporary(fd, bytes, error);
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        error = errorText();
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    syncFolder(folder);
    return true;
}

void removeLeftoverTemporaryFiles(const QString& path)
{
    const QByteArray file = encoded(path);
    const QByteArray prefix = temporaryPrefix(file);
    const QByteArray folder = folderOf(file);
    removeTemporaryFilesIn(folder, prefix);
    QByteArray target;
    if (replacedFile(file, target) && folderOf(target) != folder)
        removeTemporaryFilesIn(folderOf(target), prefix);
}

} // namespace qmbbd
