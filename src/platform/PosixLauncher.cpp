#include "platform/Launcher.h"

#include <QBasicTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qmbbd {

namespace {

const QString noSuchFile = QStringLiteral("no such file");

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands in the way of executing `path`, or an empty text.
QString obstacle(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info{};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? noSuchFile : errnoText(errno);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (::access(native.constData(), X_OK) != 0)
        return QStringLiteral("no permission to execute it");
    return {};
}

// Where the program of a command line lives, or why it cannot run; `path` empty means failure.
struct Resolved
{
    QString path;
    QString reason;
};

// The search of execvp: a name with a slash is taken as it stands, any other is looked for in each
// folder of PATH (an empty entry is the current folder), the first executable file winning.
Resolved resolve(const QString& program)
{
    if (program.isEmpty())
        return {{}, QStringLiteral("the program name is empty")};
    if (program.contains(QLatin1Char('/'))) {
        const QString why = obstacle(program);
        return why.isEmpty() ? Resolved{program, {}} : Resolved{{}, why};
    }
    const QByteArray pathVariable = qgetenv("PATH");
    const QString searchPath =
        pathVariable.isNull() ? QStringLiteral("/bin:/usr/bin") : QFile::decodeName(pathVariable);
    QString firstObstacle;
    for (const QString& folder : searchPath.split(QLatin1Char(':'))) {
        const QString candidate = (folder.isEmpty() ? QStringLiteral(".") : folder) + QLatin1Char('/') + program;
        const QString why = obstacle(candidate);
        if (why.isEmpty())
            return {candidate, {}};
        // As execvp: a file found that cannot run explains the failure better than "not found".
        if (firstObstacle.isEmpty() && why != noSuchFile)
            firstObstacle = candidate + QStringLiteral(": ") + why;
    }
    return {{}, firstObstacle.isEmpty() ? QStringLiteral("program not found on PATH") : firstObstacle};
}

// Collects the exit status of each started program the moment it ends, so none lingers as a zombie;
// the program itself is never waited for.
class ChildReaper final : public QObject
{
public:
    ~ChildReaper() override
    {
        for (QSocketNotifier* notifier : findChildren<QSocketNotifier*>())
            ::close(int(notifier->socket()));
    }

    void watch(pid_t pid)
    {
        // Through syscall(): the C library's declaration of pidfd_open is not usable from C++ here.
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            // A kernel without process descriptors: look again each second until it has ended.
            m_polled.append(pid);
            if (!m_poll.isActive())
                m_poll.start(1000, this);
            return;
        }
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [notifier, fd, pid] {
            if (!ended(pid))
                return;
            notifier->setEnabled(false);
            // Off the list of open descriptors before the deferred delete, which may come after us.
            notifier->setParent(nullptr);
            notifier->deleteLater();
            ::close(fd);
        });
    }

protected:
    void timerEvent(QTimerEvent*) override
    {
        m_polled.removeIf(ended);
        if (m_polled.isEmpty())
            m_poll.stop();
    }

private:
    static bool ended(pid_t pid)
    {
        const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
        return result == pid || (result < 0 && errno == ECHILD);
    }

    QList<pid_t> m_polled;
    QBasicTimer m_poll;
};

// Starts `path` with `words` as its argument vector in a session of its own, with default signal
// handling, no descriptor of ours beyond the standard three and, when hidden, the null device for
// those. Returns 0 and the process id, or the errno of the failed start (exec failures included).
int spawn(const QString& path, const QStringList& words, bool hidden, pid_t& pid)
{
    const QByteArray nativePath = QFile::encodeName(path);
    std::vector<QByteArray> nativeWords;
    for (const QString& word : words)
        nativeWords.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : nativeWords)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    if (hidden) {
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Even a descriptor opened without close-on-exec (by a library, say) stays out of the program.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t all;
    sigset_t none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Returns once the program has been exec'd (or failed to be), never waiting for it to run.
    const int error = ::posix_spawn(&pid, nativePath.constData(), &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

class PosixLauncher final : public Launcher
{
public:
    QString start(const QString& commandLine, bool hidden) override
    {
        // The user's own line, run as typed: split into words, never given to a shell.
        const QStringList words = QProcess::splitCommand(commandLine);
        if (words.isEmpty())
            return QStringLiteral("the command line is empty");
        const Resolved program = resolve(words.constFirst());
        if (program.path.isEmpty())
            return program.reason;
        pid_t pid = 0;
        const int error = spawn(program.path, words, hidden, pid);
        if (error != 0)
            return errnoText(error);
        m_reaper.watch(pid);
        return {};
    }

private:
    ChildReaper m_reaper;
};

} // namespace

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<PosixLauncher>();
}

} // namespace qmbbd
