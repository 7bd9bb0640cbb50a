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
        m_event = CreateEventW(nullptr, FALSE, FALSE, (name + L"-forward").c_str());
        m_mutex = CreateMutexW(nullptr, FALSE, name.c_str());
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
