#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QObject;

namespace qmbbd::posix {

// Runs `handler` on the event loop after any of `signals` has arrived; arrivals before the event loop runs
// wait for it. The signals' handlers are in place when this returns true. The watch ends with `context`;
// the signals are then ignored.
bool onSignals(std::initializer_list<int> signals, QObject* context, std::function<void()> handler,
               QString& error);

} // namespace qmbbd::posix
