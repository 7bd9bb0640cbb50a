#include "platform/ExecutableName.h"

namespace qmbbd {

QString executableBaseName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace qmbbd
