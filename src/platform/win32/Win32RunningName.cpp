#include "platform/ExecutableName.h"

#include "platform/win32/Win32ExecutableName.h"

namespace qmbbd {

// The same rule as the Qt-free core that the Wine tests check.
QString runningExecutableBaseName()
{
    return QString::fromStdWString(win32::runningExecutableBaseName());
}

} // namespace qmbbd
