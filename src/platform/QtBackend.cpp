#include "platform/WindowManager.h"

namespace qmbbd {

std::unique_ptr<WindowManager> makeWindowManager()
{
    return makeQtWindowManager();
}

} // namespace qmbbd
