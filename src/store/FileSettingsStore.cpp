/*
 * Serves settings from a map in memory and saves changes by merging them into the file under a
 * lock. Reads and writes first ask FileVersion whether the file has changed and, if so, load it
 * again. A write goes into both the map and the pending set, then asks the scheduler for a flush;
 * tryFlush() takes the lock and replaceLocked() rereads, merges and replaces the file. Pending
 * entries are dropped only after a successful replace, so a failed one can be tried again.
 */
#include "store/FileSettingsStore.h"

#include "platform/Report.h"
#include "platform/posix/PrivateFolder.h"
#include "store/AtomicWrite.h"
#include "store/ConfFile.h"
#include "store/PosixIo.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace qmbbd {

using namespace posix;

// The lock and the version are built from the folder and the path, so those two members must stay
// declared first. The folder name here must also match the one in filePathFor(), or the lock and
// the file would part ways.
FileSettingsStore::FileSettingsStore(const QString& configHome, const QString& section, LockCall lockCall)
    : m_folder(configHome + QStringLiteral("/QM_BBD")), m_path(filePathFor(configHome, section)),
      m_lock(m_folder, m_path + QStringLiteral(".lock"), lockCall), m_version(m_path)
{
    removeLeftovers();
    reloadIfReplaced();
}

FileSettingsStore::~FileSettingsStore()
{
    // The last attempt; whatever is still pending after it exists only in memory and goes with the
    // object.
    flushAtEnd();
    if (!m_pending.isEmpty())
        reportFailure(QStringLiteral("%1 settings could not be saved to %2 (%3) and are lost")
                          .arg(QString::number(m_pending.size()), m_path, m_lastError));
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
        reportFailure(
            QStringLiteral("the settings key %1 cannot be stored; ignored").arg(quotedForReport(key)));
        return;
    }
    // Writing back what the file already holds (a window saving an unchanged place) costs no replace.
    reloadIfReplaced();
    const auto known = m_values.constFind(key);
    // m_values also holds unsaved text, so a match proves the file has it only when a version is
    // known and the key is not pending.
    if (m_version.isKnown() && known != m_values.cend() && *known == text && !m_pending.contains(key))
        return;
    // Updated at once, so a read before the flush already returns the new text.
    m_values.insert(key, text);
    if (!m_pending.contains(key))
        m_pendingOrder.append(key);
    // A later write of the same key replaces its text but keeps its place in the order: writing b,
    // a, b saves b first, with its last text, then a.
    m_pending.insert(key, text);
    flushSoon();
}

void FileSettingsStore::flush()
{
    flushAtEnd();
}

QString FileSettingsStore::filePathFor(const QString& configHome, const QString& section)
{
    return configHome + QStringLiteral("/QM_BBD/") + section + QStringLiteral(".conf");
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

void FileSettingsStore::flushAtEnd()
{
    if (m_pending.isEmpty())
        return;
    // After a failed flush that was allowed the long wait, another within twice that time tries
    // without waiting. A flush() with the destructor right behind it thus costs one wait, not two.
    const bool waitedJustNow =
        m_endWaitRanOut.isValid() && m_endWaitRanOut.elapsed() < 2 * FolderLock::atEndWait.count();
    const FolderLock::Wait wait = waitedJustNow ? FolderLock::Wait::None : FolderLock::Wait::AtEnd;
    // Passes false for the report, as the destructor has its own message for what is lost.
    if (!tryFlush(wait, false) && wait == FolderLock::Wait::AtEnd)
        m_endWaitRanOut.start();
}

bool FileSettingsStore::tryFlush(FolderLock::Wait wait, bool report)
{
    if (m_pending.isEmpty())
        return true;
    QString error;
    // The folder comes first because the lock file lives in it.
    bool done = ensureFolder(error) && m_lock.take(wait, error);
    if (done) {
        done = replaceLocked(error);
        m_lock.release();
    }
    if (done) {
        m_pending.clear();
        m_pendingOrder.clear();
        // Ends the run of failures, so a later failure is reported again.
        m_failureReported = false;
        m_endWaitRanOut.invalidate();
        flushSucceeded();
        return true;
    }
    m_lastError = error;
    // One message for each run of failures, however many retries it takes.
    if (report && !m_failureReported) {
        reportFailure(QStringLiteral("cannot save settings to %1 (%2); keeping them in memory and retrying")
                          .arg(m_path, error));
        m_failureReported = true;
    }
    flushRefused();
    return false;
}

bool FileSettingsStore::replaceLocked(QString& error)
{
    // Merge with the file as it is now: another copy may have written since we last looked.
    ConfFile file;
    // A file that exists but cannot be read stops the replace; going on would overwrite its other
    // keys with only the pending ones. A missing file loads as empty and is created.
    if (!loadFile(file, error))
        return false;
    // With a=1 and b=2 on disk and b=3 pending, the result is a=1 and b=3. The pending order
    // decides the order of newly appended lines.
    for (const QString& key : std::as_const(m_pendingOrder))
        file.set(key, m_pending.value(key));
    if (!writeAtomically(m_path, file.serialize(), error))
        return false;
    ++m_replaces;
    m_pending.clear();
    m_pendingOrder.clear();
    adopt(file);
    // Makes our own replace the known version, so the next read does not take it for someone
    // else's change.
    m_version.holdCurrent();
    return true;
}

bool FileSettingsStore::ensureFolder(QString& error)
{
    // Missing folders above ours are made private too, as the XDG base directories should be.
    return makePrivateFolder(m_folder, error);
}

void FileSettingsStore::removeLeftovers()
{
    // Without the folder there is nothing to clean up, and merely opening a store does not call
    // ensureFolder().
    if (::access(encoded(m_folder).constData(), F_OK) != 0)
        return;
    // Only under the lock: a temporary file of a copy that is writing right now is no leftover.
    QString error;
    if (!m_lock.take(FolderLock::Wait::Brief, error) || m_lock.isBypassed())
        return;
    removeLeftoverTemporaryFiles(m_path);
    m_lock.release();
}

void FileSettingsStore::reloadIfReplaced()
{
    const FileVersion::Change change = m_version.check();
    // Only pending writes survive a removal; other keys fall back to the caller's defaults. A file
    // that was never there gives None instead.
    if (change == FileVersion::Change::Removed)
        adopt(ConfFile());
    if (change != FileVersion::Change::Changed)
        return;
    ConfFile file;
    QString error;
    // On failure the known version stays as it was, so the next read or write tries again.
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
    QByteArray bytes;
    if (!m_version.read(bytes, error))
        return false;
    file = ConfFile::parse(bytes);
    return true;
}

void FileSettingsStore::adopt(const ConfFile& file)
{
    m_values = file.values();
    // Unsaved writes win over the file: with x=5 pending and x=3 just loaded, read() returns 5.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_values.insert(it.key(), it.value());
}

namespace {

// $XDG_CONFIG_HOME, or ~/.config.
QString configHome()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return home.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : home;
}

} // namespace

std::unique_ptr<SettingsStore> openSettingsStore(const QString& section)
{
    return std::make_unique<FileSettingsStore>(configHome(), section);
}

// Gives the path openSettingsStore() would use, without opening a store.
QString settingsLocation(const QString& section)
{
    return FileSettingsStore::filePathFor(configHome(), section);
}

} // namespace qmbbd
