/*
 * Creates a folder path from the top down, giving the folders it makes mode 0700 and leaving
 * existing ones as they are.
 */
#include "platform/posix/PrivateFolder.h"

#include "platform/posix/PosixCommandLine.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace qmbbd::posix {

namespace {

// mkdir that ends with exactly `mode`, whatever the umask.
bool makeFolder(const QByteArray& path, mode_t mode)
{
    // Another process may create the folder after the caller's stat; that counts as success, and
    // its mode is left alone.
    if (::mkdir(path.constData(), mode) != 0)
        return errno == EEXIST;
    return ::chmod(path.constData(), mode) == 0;
}

} // namespace

bool makePrivateFolder(const QString& folder, QString& error)
{
    struct stat st{};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'));
    QString path;
    for (const QString& part : parts) {
        // The leading slash yields an empty first part, skipped below: "/a/b" is tried as "/a",
        // then "/a/b".
        path += part.isEmpty() ? QString() : QLatin1Char('/') + part;
        if (path.isEmpty())
            continue;
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &st) == 0)
            continue;
        if (!makeFolder(native, S_IRWXU)) {
            error = errnoText(errno);
            return false;
        }
    }
    return true;
}

} // namespace qmbbd::posix
