#include "platform/Launcher.h"

#include <cstdio>

namespace qmbbd {

bool startCommand(Launcher& launcher, const QString& who, const QString& commandLine, bool hidden)
{
    const QString failure = launcher.start(commandLine, hidden);
    if (failure.isEmpty())
        return true;
    // A line break typed into the command must not split the report over two lines.
    QString shown = commandLine;
    shown.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::fprintf(stderr, "qm-bbd: %s: cannot start \"%s\": %s\n", qUtf8Printable(who), qUtf8Printable(shown),
                 qUtf8Printable(failure));
    return false;
}

} // namespace qmbbd
