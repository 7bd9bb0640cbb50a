#include "platform/Launcher.h"

#include <cstdio>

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
    // A line break typed into the command must not split the report over two lines.
    const auto oneLine = [](QString text) {
        return text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    std::fprintf(stderr, "qm-bbd: %s: cannot start \"%s\": %s\n", qUtf8Printable(who),
                 qUtf8Printable(oneLine(commandLine)), qUtf8Printable(oneLine(failure)));
    return false;
}

} // namespace qmbbd
