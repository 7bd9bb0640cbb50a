#include "platform/WindowManager.h"

#include <QGuiApplication>
#include <algorithm>

namespace qmbbd {

bool isOwnWindow(WId window)
{
    const QWindowList all = QGuiApplication::allWindows();
    return std::any_of(all.begin(), all.end(), [window](QWindow* w) { return w->handle() && w->winId() == window; });
}

} // namespace qmbbd
