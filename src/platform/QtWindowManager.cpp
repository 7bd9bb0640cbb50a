#include "platform/WindowManager.h"

namespace qmbbd {

// Placeholder until the plain Qt backend lands.
class QtWindowManager final : public WindowManager
{
public:
    WId foregroundWindow() override { return 0; }
    void setTopmost(WId, bool) override {}
    QMargins frameExtents(QWidget*) override { return {}; }
    void setSkipTaskbar(QWidget*) override {}
};

std::unique_ptr<WindowManager> makeWindowManager()
{
    return std::make_unique<QtWindowManager>();
}

} // namespace qmbbd
