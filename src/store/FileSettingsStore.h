#pragma once

#include "store/FolderLock.h"
#include "store/SettingsStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <sys/types.h>

class QTimer;
struct stat;

namespace qmbbd {

class ConfFile;

// The store of this project's own on POSIX desktops: <configHome>/QM_BBD/<section>.conf, one
// key=value per line, readable and writable by hand.
//
// Reads are served from memory; a cheap stat per read notices a file that another copy of the program
// (or a user) has replaced, and reloads it. Writes made while one event is handled are batched into one
// atomic replace, made before the next event is handled: a high-priority posted event normally does
// it right after the handler returns; an application event filter catches the rare event that reaches
// a handler first (another timer due in the same pass, a queued call posted earlier, input). The
// replace happens under an flock on "<section>.conf.lock" and merges the file as it is on disk, so
// two copies keep each other's keys and the last write of a key wins. Where the folder cannot be locked
// at all (some network file systems), the replaces go on without the lock. A store file that is a symbolic
// link stays one: the file it points to is replaced, in that file's folder.
class FileSettingsStore final : public QObject, public SettingsStore
{
    Q_OBJECT
public:
    using LockCall = FolderLock::LockCall;

    FileSettingsStore(const QString& configHome, const QString& section, LockCall lockCall = ::flock);
    ~FileSettingsStore() override;

    QString read(const QString& key, const QString& defaultText) override;
    void write(const QString& key, const QString& text) override;
    // For the end of the program or of the session, when no window waits on the event loop: waits for
    // another copy's lock within a few seconds. A refusal is left to the retry and, at the end, to the
    // one line that says what is lost.
    void flush() override;

    QString filePath() const;
    // Writes not yet on disk (a refused replace keeps them here and retries).
    bool hasPendingWrites() const;
    // How many times this store has replaced its file.
    quint64 replaceCount() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stampOf(const struct stat& st);
    // Keeps `fd` open as the version now known; closes it on failure.
    bool hold(int fd);
    void reloadIfReplaced();
    // Reads the file into `file`; false (with `error`) only when it exists and cannot be read.
    bool loadFile(ConfFile& file, QString& error);
    void adopt(const ConfFile& file);
    // A refusal is reported (once until a replace succeeds) when `report` is set.
    bool tryFlush(FolderLock::Wait wait, bool report);
    void flushAtEnd();
    bool replaceLocked(QString& error);
    bool ensureFolder(QString& error);
    void removeLeftovers();
    void scheduleFlush();
    void autoFlush();

    QString m_folder;
    QString m_path;
    FolderLock m_lock;

    // The file as last read, with pending writes laid over it.
    QHash<QString, QString> m_values;
    QHash<QString, QString> m_pending;
    QStringList m_pendingOrder;

    // The version last read stays open so that its inode cannot be reused by a later replace: a new
    // inode number then always means a new file.
    int m_heldFd = -1;
    Stamp m_stamp;
    bool m_haveFile = false;
    bool m_reportedUnreadable = false;

    bool m_flushPosted = false;
    bool m_failing = false;
    bool m_failureReported = false;
    // Since the last wait at the end ran out: an end right after it (the log-off's flushes, then the
    // exit's) does not wait again.
    QElapsedTimer m_endWaitRanOut;
    QString m_lastError;
    QTimer* m_retryTimer = nullptr;
    quint64 m_replaces = 0;
};

} // namespace qmbbd
