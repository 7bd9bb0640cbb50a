/*
 * Has SIGTERM, SIGHUP and SIGINT run the handler from the event loop; failure to set this up is
 * reported, not returned.
 */
#include "platform/Termination.h"

#include "platform/Report.h"
#include "platform/posix/SignalWatch.h"

#include <csignal>

namespace qmbbd {

void onTerminationRequest(QObject* context, std::function<void()> handler)
{
    QString error;
    if (!posix::onSignals({SIGTERM, SIGHUP, SIGINT}, context, std::move(handler), error))
        reportFailure(QStringLiteral("no watch for termination signals: %1").arg(error));
}

} // namespace qmbbd
