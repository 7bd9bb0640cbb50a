#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>

// The few POSIX calls the file store makes, in the forms it needs: paths in the file system's encoding,
// calls retried when a signal interrupts them, errno as the text of a failure line.
namespace qmbbd::posix {

inline QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

template <typename Call> auto retrying(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

// errno as the text of a failure line.
QString errorText();

// False with errno set when not every byte reached `fd`.
bool writeAll(int fd, const QByteArray& bytes);
// Appends what is left to read of `fd` to `bytes`; false with errno set.
bool readAll(int fd, QByteArray& bytes);

} // namespace qmbbd::posix
