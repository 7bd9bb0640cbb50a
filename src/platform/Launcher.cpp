#include "platform/Launcher.h"

#include "platform/Report.h"

namespace qmbbd {

bool startCommand(Launcher& launcher, const QString& who, const QString& commandLine, bool hidden)
{
    const QString failure = launcher.start(commandLine, hidden);
    if (failure.isEmpty())
        return true;
    reportFailure(QStringLiteral("%1: cannot start %2: %3").arg(who, quotedForReport(commandLine), failure));
    return false;
}

} // namespace qmbbd
