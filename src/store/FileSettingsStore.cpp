#include "store/FileSettingsStore.h"

#include "platform/Report.h"
#include "store/ConfFile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qmbbd {

namespace {

const QEvent::Type flushEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Another copy holds the lock only for the moment of its own merge and replace; this is how long a
// write waits for it before giving up (the in-memory value stays and is retried).
constexpr std::chrono::milliseconds briefLockWait{50};
// At the end of the program or the session nothing waits on the event loop: a slow disk or a large file
// on the other copy's side is waited for, within what a user accepts at log-off.
constexpr std::chrono::milliseconds endLockWait{5000};
constexpr std::chrono::milliseconds longestLockPause{50};
constexpr int retryIntervalMs = 1000;
// Links followed to the file a write replaces, as many as the system itself follows.
constexpr int linkHops = 40;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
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

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}


// Retries interrupted calls.
template <typename Call>
auto retrying(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = retrying([&] { return ::write(fd, data, size_t(left)); });
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

bool readAll(int fd, QByteArray& bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = retrying([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, n);
    }
}

// mkdir that ends with exactly `mode`, whatever the umask.
bool makeFolder(const QByteArray& path, mode_t mode)
{
    if (::mkdir(path.constData(), mode) != 0)
        return errno == EEXIST;
    return ::chmod(path.constData(), mode) == 0;
}

} // namespace

FileSettingsStore::FileSettingsStore(const QString& configHome, const QString& section, LockCall lockCall)
    : m_folder(configHome + QStringLiteral("/QM_BBD")),
      m_path(m_folder + QLatin1Char('/') + section + QStringLiteral(".conf")),
      m_lockPath(m_path + QStringLiteral(".lock")),
      m_tempPrefix(section + QStringLiteral(".conf.tmp-")),
      m_lockCall(lockCall)
{
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(retryIntervalMs);
    connect(m_retryTimer, &QTimer::timeout, this, [this] { tryFlush(LockWait::None, true); });

    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &FileSettingsStore::autoFlush);

    removeLeftoverTemporaryFiles();
    reloadIfReplaced();
}

FileSettingsStore::~FileSettingsStore()
{
    flushAtEnd();
    if (!m_pending.isEmpty())
        reportFailure(QStringLiteral("%1 settings could not be saved to %2 (%3) and are lost")
                          .arg(QString::number(m_pending.size()), m_path, m_lastError));
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString FileSettingsStore::read(const QString& key, const QString& defaultText)
{
    reloadIfReplaced();
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? defaultText : *it;
}

void FileSettingsStore::write(const QString& key, const QString& text)
{
    if (!ConfFile::isStorableKey(key)) {
        reportFailure(QStringLiteral("the settings key %1 cannot be stored; ignored").arg(quotedForReport(key)));
        return;
    }
    // Writing back what the file already holds (a window saving an unchanged place) costs no replace.
    reloadIfReplaced();
    const auto known = m_values.constFind(key);
    if (m_haveFile && known != m_values.cend() && *known == text && !m_pending.contains(key))
        return;
    m_values.insert(key, text);
    if (!m_pending.contains(key))
        m_pendingOrder.append(key);
    m_pending.insert(key, text);
    scheduleFlush();
}

void FileSettingsStore::flush()
{
    flushAtEnd();
}

void FileSettingsStore::flushAtEnd()
{
    if (m_pending.isEmpty())
        return;
    const bool waitedJustNow = m_endWaitRanOut.isValid() && m_endWaitRanOut.elapsed() < 2 * endLockWait.count();
    const LockWait wait = waitedJustNow ? LockWait::None : LockWait::AtEnd;
    if (!tryFlush(wait, false) && wait == LockWait::AtEnd)
        m_endWaitRanOut.start();
}

QString FileSettingsStore::filePath() const
{
    return m_path;
}

bool FileSettingsStore::hasPendingWrites() const
{
    return !m_pending.isEmpty();
}

quint64 FileSettingsStore::replaceCount() const
{
    return m_replaces;
}

bool FileSettingsStore::event(QEvent* event)
{
    if (event->type() != flushEventType)
        return QObject::event(event);
    m_flushPosted = false;
    // New writes get a full attempt even while earlier ones are failing.
    tryFlush(LockWait::Brief, true);
    return true;
}

bool FileSettingsStore::eventFilter(QObject* watched, QEvent* event)
{
    // Events that start a new handler from the event loop; events sent from inside a handler (show,
    // close, resize...) are left alone so that the handler's writes stay one replace.
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        autoFlush();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FileSettingsStore::scheduleFlush()
{
    if (m_flushPosted)
        return;
    if (!QCoreApplication::instance()) {
        tryFlush(LockWait::Brief, true);
        return;
    }
    m_flushPosted = true;
    QCoreApplication::postEvent(this, new QEvent(flushEventType), Qt::HighEventPriority);
}

void FileSettingsStore::autoFlush()
{
    // After a refused replace only the retry timer and new writes try again, so that a lock held by a
    // hung copy cannot make every event wait.
    if (!m_pending.isEmpty() && !m_failing)
        tryFlush(LockWait::Brief, true);
}

void FileSettingsStore::reloadIfReplaced()
{
    struct stat st{};
    if (::stat(encoded(m_path).constData(), &st) != 0) {
        if (m_haveFile) {
            ::close(m_heldFd);
            m_heldFd = -1;
            m_haveFile = false;
            adopt(ConfFile());
        }
        return;
    }
    if (m_haveFile && stampOf(st) == m_stamp)
        return;
    ConfFile file;
    QString error;
    if (loadFile(file, error)) {
        adopt(file);
        m_reportedUnreadable = false;
    } else if (!m_reportedUnreadable) {
        // Keeps serving what it had; said once, not at every read.
        reportFailure(QStringLiteral("cannot read the settings file %1: %2").arg(m_path, error));
        m_reportedUnreadable = true;
    }
}

bool FileSettingsStore::loadFile(ConfFile& file, QString& error)
{
    const int fd = retrying([&] { return ::open(encoded(m_path).constData(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) {
        if (errno != ENOENT) {
            error = systemError();
            return false;
        }
        if (m_heldFd >= 0)
            ::close(m_heldFd);
        m_heldFd = -1;
        m_haveFile = false;
        file = ConfFile();
        return true;
    }
    QByteArray bytes;
    if (!readAll(fd, bytes)) {
        error = systemError();
        ::close(fd);
        return false;
    }
    if (!hold(fd)) {
        error = systemError();
        return false;
    }
    file = ConfFile::parse(bytes);
    return true;
}

FileSettingsStore::Stamp FileSettingsStore::stampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool FileSettingsStore::hold(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (m_heldFd >= 0)
        ::close(m_heldFd);
    m_heldFd = fd;
    m_stamp = stampOf(st);
    m_haveFile = true;
    return true;
}

void FileSettingsStore::adopt(const ConfFile& file)
{
    m_values = file.values();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_values.insert(it.key(), it.value());
}

bool FileSettingsStore::tryFlush(LockWait wait, bool report)
{
    if (m_pending.isEmpty())
        return true;
    QString error;
    bool done = ensureFolder(error) && lock(wait, error);
    if (done) {
        done = replaceLocked(error);
        unlock();
    }
    if (done) {
        m_pending.clear();
        m_pendingOrder.clear();
        m_failing = false;
        m_failureReported = false;
        m_endWaitRanOut.invalidate();
        m_retryTimer->stop();
        return true;
    }
    m_lastError = error;
    if (report && !m_failureReported) {
        reportFailure(QStringLiteral("cannot save settings to %1 (%2); keeping them in memory and retrying")
                          .arg(m_path, error));
        m_failureReported = true;
    }
    m_failing = true;
    m_retryTimer->start();
    return false;
}

bool FileSettingsStore::replaceLocked(QString& error)
{
    // Merge with the file as it is now: another copy may have written since we last looked.
    ConfFile file;
    if (!loadFile(file, error))
        return false;
    for (const QString& key : std::as_const(m_pendingOrder))
        file.set(key, m_pending.value(key));
    if (!writeReplacement(file.serialize(), error))
        return false;
    ++m_replaces;
    m_pending.clear();
    m_pendingOrder.clear();
    adopt(file);
    // Hold the version just written; nobody can replace it while the lock is ours.
    const int fd = retrying([&] { return ::open(encoded(m_path).constData(), O_RDONLY | O_CLOEXEC); });
    if (fd >= 0)
        hold(fd);
    return true;
}

bool FileSettingsStore::writeReplacement(const QByteArray& bytes, QString& error)
{
    QByteArray target;
    if (!replacedFile(encoded(m_path), target)) {
        error = systemError();
        return false;
    }
    // In the replaced file's own folder: a rename cannot cross file systems.
    const QByteArray folder = folderOf(target);
    QByteArray temp = folder + '/' + encoded(m_tempPrefix) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = systemError();
        return false;
    }
    // The file holds command lines that the program runs: only its owner may read or change it.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fdatasync(fd) == 0;
    if (!ok)
        error = systemError();
    if (::close(fd) != 0 && ok) {
        error = systemError();
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        error = systemError();
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool FileSettingsStore::ensureFolder(QString& error)
{
    struct stat st{};
    if (::stat(encoded(m_folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    // Missing folders above ours are made private too, as the XDG base directories should be.
    const QStringList parts = QDir::cleanPath(m_folder).split(QLatin1Char('/'));
    QString path;
    for (const QString& part : parts) {
        path += part.isEmpty() ? QString() : QLatin1Char('/') + part;
        if (path.isEmpty())
            continue;
        if (::stat(encoded(path).constData(), &st) == 0)
            continue;
        if (!makeFolder(encoded(path), S_IRWXU)) {
            error = systemError();
            return false;
        }
    }
    return true;
}

bool FileSettingsStore::lock(LockWait wait, QString& error)
{
    if (m_lockFd < 0) {
        m_lockFd = retrying(
            [&] { return ::open(encoded(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR); });
        if (m_lockFd < 0) {
            error = systemError();
            return false;
        }
    }
    using std::chrono::steady_clock;
    const auto limit = wait == LockWait::None    ? std::chrono::milliseconds(0)
                       : wait == LockWait::Brief ? briefLockWait
                                                 : endLockWait;
    const steady_clock::time_point deadline = steady_clock::now() + limit;
    for (std::chrono::milliseconds pause(2);; pause = std::min(pause * 2, longestLockPause)) {
        if (m_withoutLock || retrying([&] { return m_lockCall(m_lockFd, LOCK_EX | LOCK_NB); }) == 0)
            return true;
        if (errno == ENOLCK || errno == EOPNOTSUPP) {
            // Refusing every save would lose all the user's changes; the atomic replace still keeps the
            // file whole, and only two copies saving at the same moment could lose a change.
            reportFailure(
                QStringLiteral("the settings folder %1 cannot be locked (%2); saving without the lock")
                    .arg(m_folder, systemError()));
            m_withoutLock = true;
            return true;
        }
        if (errno != EWOULDBLOCK) {
            error = systemError();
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

void FileSettingsStore::unlock()
{
    if (!m_withoutLock)
        m_lockCall(m_lockFd, LOCK_UN);
}

void FileSettingsStore::removeLeftoverTemporaryFiles()
{
    const QByteArray folder = encoded(m_folder);
    if (::access(folder.constData(), F_OK) != 0)
        return;
    // Only under the lock: a temporary file of a copy that is writing right now is no leftover.
    QString error;
    if (!lock(LockWait::Brief, error) || m_withoutLock)
        return;
    removeLeftoverTemporaryFilesIn(folder);
    // A linked store file is replaced beside its target.
    QByteArray target;
    if (replacedFile(encoded(m_path), target) && folderOf(target) != folder)
        removeLeftoverTemporaryFilesIn(folderOf(target));
    unlock();
}

void FileSettingsStore::removeLeftoverTemporaryFilesIn(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = encoded(m_tempPrefix);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix) && name.size() == prefix.size() + 6)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::unique_ptr<SettingsStore> openSettingsStore(const QString& section)
{
    // $XDG_CONFIG_HOME, or ~/.config.
    QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return std::make_unique<FileSettingsStore>(configHome, section);
}

} // namespace qmbbd
