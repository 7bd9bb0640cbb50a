#pragma once

#include <QString>

#include <chrono>
#include <sys/file.h>

namespace qmbbd {

// The lock that copies of the program take, each for the moment of one merge and replace of a settings
// file: an flock on a lock file of its own beside it ("<name>.conf.lock"), so that the settings file
// itself can be replaced freely. Where the folder's file system keeps no locks at all (some network
// file systems), it says so once and lets every replace go on without one.
class FolderLock
{
public:
    // flock(2), or a test's stand-in.
    using LockCall = int (*)(int fd, int operation);

    // How long taking the lock waits for another copy that holds it.
    enum class Wait {
        None,
        // After an event handler: the in-memory value stays and is retried if this runs out.
        Brief,
        // At the end of the program or the session, when nothing waits on the event loop.
        AtEnd,
    };
    static constexpr std::chrono::milliseconds atEndWait{5000};

    // `folder` names the settings folder in the line that says it cannot be locked.
    FolderLock(const QString& folder, const QString& lockPath, LockCall lockCall = ::flock);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False with `error` when another copy still holds the lock after `wait`, or it cannot be taken.
    bool take(Wait wait, QString& error);
    void release();
    // The folder keeps no locks: take() succeeds without one.
    bool isBypassed() const;

private:
    bool openLockFile(QString& error);

    QString m_folder;
    QString m_lockPath;
    LockCall m_lockCall;
    int m_fd = -1;
    bool m_bypassed = false;
};

} // namespace qmbbd
