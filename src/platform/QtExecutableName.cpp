#include "platform/ExecutableName.h"

#include <QCoreApplication>

namespace qmbbd {

QString runningExecutableBaseName()
{
    return executableBaseName(QCoreApplication::applicationFilePath());
}

} // namespace qmbbd
