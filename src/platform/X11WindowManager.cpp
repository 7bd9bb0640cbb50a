#include "platform/WindowManager.h"

namespace qmbbd {

// Placeholder until the EWMH backend lands.
class X11WindowManager final : public WindowManager
{
public:
    WId foregroundWindow() override { return 0; }
    void setTopmost(WId, bool) override {}
    QMargins frameExtents(QWidget*) override { return {}; }
    void setSkipTaskbar(QWidget*) override {}
};

std::unique_ptr<WindowManager> makeWindowManager()
{
    return std::make_unique<X11WindowManager>();
}

} // namespace qmbbd
