#pragma once

#include "platform/InstanceClaim.h"

#include <sys/types.h>

namespace qmbbd::posix {

// claimInstance, with `beforeAsking` run between finding the holder and asking it to come forward: the
// moment at which a holder that ends leaves its lock free.
std::unique_ptr<InstanceClaim> claimInstance(const QString& location, std::function<void(pid_t)> beforeAsking);

} // namespace qmbbd::posix
