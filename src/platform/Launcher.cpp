#include "platform/Launcher.h"

#include "platform/Report.h"

namespace qmbbd {

QString CommandCheck::reason() const
{
    QString text = problem;
    // A program that cannot run is named, as found or as written.
    if (!words.isEmpty())
        text = (program.isEmpty() ? words.constFirst() : program) + QStringLiteral(": ") + problem;
    if (!fix.isEmpty())
        text += QStringLiteral("; write: ") + fix;
    return text;
}

bool startCommand(Launcher& launcher, const QString& who, const QString& commandLine, bool hidden)
{
    const QString failure = launcher.start(commandLine, hidden);
    if (failure.isEmpty())
        return true;
    reportFailure(QStringLiteral("%1: cannot start %2: %3").arg(who, quotedForReport(commandLine), failure));
    return false;
}

} // namespace qmbbd
