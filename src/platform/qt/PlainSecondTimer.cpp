#include "platform/SecondTimer.h"

namespace qmbbd {

// No precise wall-clock timer here: the clock aims a Qt timer at the next second instead.
std::unique_ptr<SecondTimer> makeSecondTimer()
{
    return nullptr;
}

} // namespace qmbbd
