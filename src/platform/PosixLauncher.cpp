#include "platform/Launcher.h"

namespace qmbbd {

// Placeholder until the POSIX backend lands.
class PosixLauncher final : public Launcher
{
public:
    QString start(const QString&, bool) override { return QStringLiteral("not built yet"); }
};

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<PosixLauncher>();
}

} // namespace qmbbd
