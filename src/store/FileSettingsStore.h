#pragma once

#include "store/FileVersion.h"
#include "store/FlushScheduler.h"
#include "store/FolderLock.h"
#include "store/SettingsStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>

namespace qmbbd {

class ConfFile;

// The store of this project's own on POSIX desktops: <configHome>/QM_BBD/<section>.conf, one
// key=value per line, readable and writable by hand.
//
// Reads are served from memory; a file that another copy of the program (or a user) has replaced is
// noticed at the next read and read again (FileVersion). Writes are batched per event (FlushScheduler)
// into one atomic replace (writeAtomically) under the folder's lock (FolderLock); the replace merges the
// file as it is on disk, so two copies keep each other's keys and the last write of a key wins.
class FileSettingsStore final : public FlushScheduler, public SettingsStore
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

    // <configHome>/QM_BBD/<section>.conf
    static QString filePathFor(const QString& configHome, const QString& section);
    QString filePath() const;
    // Writes not yet on disk (a refused replace keeps them here and retries).
    bool hasPendingWrites() const override;
    // How many times this store has replaced its file.
    quint64 replaceCount() const;

private:
    bool tryFlush(FolderLock::Wait wait, bool report) override;
    void flushAtEnd();
    bool replaceLocked(QString& error);
    bool ensureFolder(QString& error);
    void removeLeftovers();
    void reloadIfReplaced();
    // Reads the file into `file`; false (with `error`) only when it exists and cannot be read.
    bool loadFile(ConfFile& file, QString& error);
    void adopt(const ConfFile& file);

    QString m_folder;
    QString m_path;
    FolderLock m_lock;
    FileVersion m_version;

    // The file as last read, with pending writes laid over it.
    QHash<QString, QString> m_values;
    QHash<QString, QString> m_pending;
    QStringList m_pendingOrder;

    bool m_reportedUnreadable = false;
    bool m_failureReported = false;
    // Since the last wait at the end ran out: an end right after it (the log-off's flushes, then the
    // exit's) does not wait again.
    QElapsedTimer m_endWaitRanOut;
    QString m_lastError;
    quint64 m_replaces = 0;
};

} // namespace qmbbd
