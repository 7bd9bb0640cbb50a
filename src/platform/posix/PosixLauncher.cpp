#include "platform/Launcher.h"
#include "platform/posix/PosixCommandLine.h"

#include <QBasicTimer>
#include <QFile>
#include <QList>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qmbbd {

namespace {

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

// Starts `path` with `words` as its argument vector and `environment` as its environment, in a session
// of its own, with default signal handling, no descriptor of ours beyond the standard three and, when
// hidden, the null device for those. Returns 0 and the process id, or the errno of the failed start
// (exec failures included).
int spawn(const QString& path, const QStringList& words, char* const environment[], bool hidden, pid_t& pid)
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
    ::posix_spawnattr_setflags(&attributes,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Returns once the program has been exec'd (or failed to be), never waiting for it to run.
    const int error =
        ::posix_spawn(&pid, nativePath.constData(), &actions, &attributes, argv.data(), environment);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return error;
}

const QString shellPath = QStringLiteral("/bin/sh");

// The shell's words for a script: the shell, the script as found, then the arguments after its name.
QStringList shellScriptWords(const CommandCheck& command)
{
    return QStringList{shellPath, command.program} + command.words.mid(1);
}

class PosixLauncher final : public Launcher
{
  public:
    // The environment as it is now, before the program makes settings for itself (the Qt platform,
    // shared memory): those are the clock's own, the user's commands get what the user started it with.
    PosixLauncher()
    {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            m_environment.emplace_back(*entry);
            // The first, as getenv finds it; an empty PATH is not an unset one.
            if (m_searchPath.isNull() && std::strncmp(*entry, "PATH=", 5) == 0)
                m_searchPath = QByteArray(*entry + 5);
        }
        for (QByteArray& entry : m_environment)
            m_environmentPointers.push_back(entry.data());
        m_environmentPointers.push_back(nullptr);
    }

    CommandCheck check(const QString& commandLine) const override
    {
        return posix::checkCommandLine(commandLine, m_searchPath);
    }

    QString start(const QString& commandLine, bool hidden) override
    {
        CommandCheck command = check(commandLine);
        if (!command.canStart())
            return command.reason();
        pid_t pid = 0;
        int error = spawn(command.program, command.words, m_environmentPointers.data(), hidden, pid);
        // A file without "#!" that the kernel cannot run is a shell script, as the shell and execvp take it.
        if (error == ENOEXEC)
            error = spawn(shellPath, shellScriptWords(command), m_environmentPointers.data(), hidden, pid);
        if (error != 0) {
            command.problem = posix::errnoText(error);
            return command.reason();
        }
        m_reaper.watch(pid);
        return {};
    }

  private:
    std::vector<QByteArray> m_environment;
    std::vector<char*> m_environmentPointers;
    QByteArray m_searchPath; // null while PATH is unset
    ChildReaper m_reaper;
};

} // namespace

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<PosixLauncher>();
}

} // namespace qmbbd
