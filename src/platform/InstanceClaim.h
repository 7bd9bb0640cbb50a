#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace qmbbd {

// One running clock per settings: the first start claims its settings for the life of its process, and
// the system lets go of the claim however the process ends, killed included (a lock on a file beside the
// settings on POSIX systems, a named mutex on Windows). A later start finds the claim held, asks the
// holder to come forward and ends.
class InstanceClaim
{
public:
    enum class State {
        // This process runs these settings.
        Held,
        // Another process runs them and has been asked to come forward.
        HeldElsewhere,
        // Another process runs them but cannot be asked to come forward (said on standard error).
        HeldOutOfReach,
        // The claim could not be made (said on standard error): the program runs anyway.
        Unguarded,
    };

    virtual ~InstanceClaim() = default;
    State state() const { return m_state; }
    // While held: `handler` runs on the event loop each time a later start asks to see this one, requests
    // made before the event loop ran included. `context` ends the watch.
    void onForwardRequest(QObject* context, std::function<void()> handler);

protected:
    // A later start asked for this clock (on the event loop).
    void forwardRequested();

    State m_state = State::Unguarded;

private:
    QPointer<QObject> m_context;
    std::function<void()> m_handler;
};

// Claims the settings at `location` (the settings file, or the registry key on Windows). Call after the
// application object exists and before the settings are opened or any window or timer is made.
std::unique_ptr<InstanceClaim> claimInstance(const QString& location);

} // namespace qmbbd
