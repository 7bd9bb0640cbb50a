#include "platform/Launcher.h"

#include <cstdio>

namespace qmbbd {

bool startCommand(Launcher& launcher, const QString& who, const QString& commandLine, bool hidden)
{
    const QString failure = launcher.start(commandLine, hidden);
    if (failure.isEmpty())
        return true;
    std::fprintf(stderr, "qm-bbd: %s: cannot start \"%s\": %s\n", qUtf8Printable(who), qUtf8Printable(commandLine),
                 qUtf8Printable(failure));
    return false;
}

} // namespace qmbbd
