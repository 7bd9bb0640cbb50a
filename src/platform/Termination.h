#pragma once

#include <functional>

class QObject;

namespace qmbbd {

// Runs `handler` on the event loop when the system asks the program to end (on POSIX: SIGTERM at
// shut-down, SIGHUP when the session goes, SIGINT), so the program can close as if by its close button.
// Nothing on platforms that close windows themselves. `context` owns the watch.
void onTerminationRequest(QObject* context, std::function<void()> handler);

} // namespace qmbbd
