#include "platform/InstanceClaim.h"

#include "platform/Report.h"
#include "platform/win32/Win32Api.h"

#include <QCryptographicHash>
#include <QWinEventNotifier>

#include <memory>
#include <string>

namespace qmbbd {

namespace {

// A named mutex per settings key in the session's namespace, which Windows removes with the last
// process that has it open, and beside it an event that a later start sets to ask for the running clock.
class Win32InstanceClaim final : public InstanceClaim
{
public:
    explicit Win32InstanceClaim(const QString& location)
    {
        // Registry keys are named without regard to case: "QM-BBD.exe" and "qm-bbd.exe" share settings.
        const QByteArray digest =
            QCryptographicHash::hash(location.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
        const std::wstring name = L"Local\\qm-bbd-" + QString::fromLatin1(digest).toStdWString();
        // The event first: a later start that finds the mutex finds the event to set too.
        const std::wstring eventName = name + L"-forward";
        m_event = CreateEventW(nullptr, FALSE, FALSE, eventName.c_str());
        const bool eventExisted = m_event && GetLastError() == ERROR_ALREADY_EXISTS;
        m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!m_mutex && GetLastError() == ERROR_ACCESS_DENIED) {
            // The mutex exists but refuses us: its holder runs with other rights (elevated, "Run as
            // administrator"). It is still the clock of these settings; ask it with the one right
            // asking needs.
            const DWORD asked = askHolder(eventName, eventExisted);
            if (asked == ERROR_SUCCESS) {
                m_state = State::HeldElsewhere;
                return;
            }
            reportFailure(QStringLiteral("a clock with these settings already runs with other rights (%1); it "
                                         "could not be asked to come forward (Windows error %2)")
                              .arg(location, QString::number(asked)));
            m_state = State::HeldOutOfReach;
            return;
        }
        if (!m_mutex) {
            reportFailure(QStringLiteral("cannot claim the settings %1 (Windows error %2); another start "
                                         "with these settings would run beside this clock")
                              .arg(location, QString::number(GetLastError())));
            return;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            if (m_event)
                SetEvent(m_event);
            m_state = State::HeldElsewhere;
            return;
        }
        m_state = State::Held;
        if (!m_event)
            return;
        m_notifier = std::make_unique<QWinEventNotifier>(m_event);
        QObject::connect(m_notifier.get(), &QWinEventNotifier::activated, m_notifier.get(),
                         [this] { forwardRequested(); });
    }

    ~Win32InstanceClaim() override
    {
        m_notifier.reset();
        if (m_event)
            CloseHandle(m_event);
        if (m_mutex)
            CloseHandle(m_mutex);
    }

private:
    // Sets the holder's event; returns ERROR_SUCCESS or why it could not be set. An event this start
    // has just made is not the holder's: nobody waits on it.
    DWORD askHolder(const std::wstring& eventName, bool eventExisted) const
    {
        if (m_event && !eventExisted)
            return ERROR_FILE_NOT_FOUND;
        if (m_event)
            return SetEvent(m_event) ? ERROR_SUCCESS : GetLastError();
        const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
        if (!event)
            return GetLastError();
        const DWORD result = SetEvent(event) ? ERROR_SUCCESS : GetLastError();
        CloseHandle(event);
        return result;
    }

    HANDLE m_event = nullptr;
    HANDLE m_mutex = nullptr;
    std::unique_ptr<QWinEventNotifier> m_notifier;
};

} // namespace

std::unique_ptr<InstanceClaim> claimInstance(const QString& location)
{
    return std::make_unique<Win32InstanceClaim>(location);
}

} // namespace qmbbd
