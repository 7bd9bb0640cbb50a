#include "platform/Termination.h"

namespace qmbbd {

// Windows ends a session through the session manager's request, which the clock answers itself.
void onTerminationRequest(QObject*, std::function<void()>) {}

} // namespace qmbbd
