#include "platform/Launcher.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

void writeAll(int fd, const void* data, std::size_t size)
{
    while (::write(fd, data, size) < 0 && errno == EINTR) {
    }
}

// The started program, between fork and exec: only calls that are safe after a fork in a threaded
// process. It gets default signal handling, its own session, the null device for its standard
// streams when hidden, and no descriptor of ours beyond the standard three.
[[noreturn]] void execProgram(const char* path, char* const argv[], bool hidden, int reportFd, int highestFd)
{
    struct sigaction defaults{};
    defaults.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &defaults, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (hidden) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
            const int error = errno;
            writeAll(reportFd, &error, sizeof error);
            ::_exit(127);
        }
    }
    // Marked rather than closed: the report pipe must stay open until exec succeeds or fails.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd <= highestFd; ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0)
                ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    ::execv(path, argv);
    const int error = errno;
    writeAll(reportFd, &error, sizeof error);
    ::_exit(127);
}

// Starts `path` with `words` as its argument vector, detached by a double fork: the middle process
// ends at once and is reaped here, so the program belongs to init and nothing waits for it. Returns
// 0 or the errno of the failed start.
int spawnDetached(const QString& path, const QStringList& words, bool hidden)
{
    const QByteArray nativePath = QFile::encodeName(path);
    std::vector<QByteArray> nativeWords;
    for (const QString& word : words)
        nativeWords.push_back(word.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : nativeWords)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int highestFd = openMax > 0 && openMax <= 65536 ? int(openMax) - 1 : 65535;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (middle == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0)
            execProgram(nativePath.constData(), argv.data(), hidden, report[1], highestFd);
        if (program < 0) {
            const int error = errno;
            writeAll(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Empty when exec closed the pipe; the errno of the failure otherwise.
    int error = 0;
    ssize_t got;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return got == ssize_t(sizeof error) ? error : 0;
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
        const int error = spawnDetached(program.path, words, hidden);
        return error == 0 ? QString() : errnoText(error);
    }
};

} // namespace

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<PosixLauncher>();
}

} // namespace qmbbd
