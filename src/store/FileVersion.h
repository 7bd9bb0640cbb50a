#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

struct stat;

namespace qmbbd {

// Which version of a file was read last, and whether the file at its path is still that version, at the
// cost of one stat. The version last read stays open so that its inode cannot be reused by a later
// replace: a new inode number then always means a new file, even one of the same size and time.
class FileVersion
{
public:
    enum class Change { None, Changed, Removed };

    explicit FileVersion(const QString& path);
    ~FileVersion();
    FileVersion(const FileVersion&) = delete;
    FileVersion& operator=(const FileVersion&) = delete;

    // A version has been read and the file has not been seen removed since.
    bool isKnown() const;
    // How the file now at the path differs from the version known. A removed file is forgotten.
    Change check();
    // Reads the file and makes it the version known; a missing file reads as no bytes and no version.
    // False with `error` only when the file exists and cannot be read.
    bool read(QByteArray& bytes, QString& error);
    // Makes the file now at the path the version known, as after a replace of the program's own.
    void holdCurrent();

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
    // Keeps `fd` open as the version known; closes it on failure.
    bool hold(int fd);
    void forget();

    QByteArray m_path;
    int m_heldFd = -1;
    Stamp m_stamp;
    bool m_known = false;
};

} // namespace qmbbd
