#include "platform/AlarmSound.h"
#include "platform/Report.h"
#include "platform/win32/Win32Sound.h"

#include <QString>

namespace qmbbd {

namespace {

// Loops the user's alarm sound, or the program's own where the scheme has none; the volume stays the
// user's.
class Win32AlarmSound final : public AlarmSound
{
  protected:
    void play() override
    {
        if (win32::loopAlarmAlias())
            return;
        // Kept for as long as it may play: PlaySound reads it while it loops.
        if (m_beeps.empty())
            m_beeps = win32::alarmBeepsWav();
        if (!win32::loopWav(m_beeps) && !m_reported) {
            m_reported = true;
            reportFailure(QStringLiteral("alarm sound: no sound device plays it"));
        }
    }

    void silence() override { win32::stopSound(); }

  private:
    std::vector<char> m_beeps;
    bool m_reported = false;
};

} // namespace

std::unique_ptr<AlarmSound> makeAlarmSound()
{
    return std::make_unique<Win32AlarmSound>();
}

} // namespace qmbbd
