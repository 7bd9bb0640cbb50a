/*
 * Moves whole byte arrays through file descriptors, repeating calls that signals interrupt or that
 * transfer only part.
 */
#include "store/PosixIo.h"

#include "platform/posix/PosixCommandLine.h"

#include <cstring>
#include <unistd.h>

namespace qmbbd::posix {

// Call it straight after the failure, since a later call may change errno.
QString errorText()
{
    return errnoText(errno);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = retrying([&] { return ::write(fd, data, size_t(left)); });
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

bool readAll(int fd, QByteArray& bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = retrying([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n < 0)
            return false;
        // Zero means end of file; an empty file leaves `bytes` unchanged.
        if (n == 0)
            return true;
        bytes.append(buffer, n);
    }
}

} // namespace qmbbd::posix
