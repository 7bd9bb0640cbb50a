#include "platform/ExecutableName.h"

#include <QCoreApplication>

namespace qmbbd {

QString runningExecutableBaseName()
{
    // The name it was started by, not the file a link points to: a link named kitchen-clock is a clock of
    // its own. Only a start without any argv[0] falls back to the file.
    const QString name = executableBaseName(QCoreApplication::arguments().value(0));
    return name.isEmpty() ? executableBaseName(QCoreApplication::applicationFilePath()) : name;
}

} // namespace qmbbd
