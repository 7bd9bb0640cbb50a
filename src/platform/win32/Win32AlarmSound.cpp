#include "platform/AlarmSound.h"
#include "platform/Report.h"
#include "platform/win32/Win32Api.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <mmsystem.h>

namespace qmbbd {

namespace {

// Windows' looping alarm, as the user set it in the Sound control panel.
const wchar_t alarmAlias[] = L"Notification.Looping.Alarm";
const wchar_t alarmAliasKey[] = L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm\\.Current";

// Whether the user's sound scheme gives the alarm a file: an async PlaySound of an alias reports nothing
// when there is none.
bool aliasHasSound()
{
    wchar_t file[MAX_PATH] = {};
    DWORD size = sizeof(file);
    return RegGetValueW(HKEY_CURRENT_USER, alarmAliasKey, nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ,
                        nullptr, file, &size) == ERROR_SUCCESS &&
           file[0] != L'\0';
}

template <typename T> void append(QByteArray& out, T value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The program's own alarm: four short 880 Hz beeps and a pause, 1.4 s, 16-bit mono PCM in a WAV image.
QByteArray beepsWav()
{
    constexpr quint32 rate = 22050;
    constexpr int beepMs = 100, gapMs = 100, pauseMs = 600, beeps = 4;
    constexpr double pi = 3.14159265358979323846;
    QByteArray samples;
    auto addSamples = [&](int ms, bool tone) {
        const int count = int(rate) * ms / 1000;
        for (int i = 0; i < count; ++i) {
            // A short fade at either end of a beep keeps it from clicking.
            const double edge = std::min({1.0, i / 200.0, (count - i) / 200.0});
            const double value = tone ? 0.5 * edge * std::sin(2 * pi * 880.0 * i / rate) : 0.0;
            append(samples, qint16(std::lround(value * 32767)));
        }
    };
    for (int b = 0; b < beeps; ++b) {
        addSamples(beepMs, true);
        addSamples(gapMs, false);
    }
    addSamples(pauseMs, false);

    QByteArray wav("RIFF");
    append(wav, quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    append(wav, quint32(16));
    append(wav, quint16(1)); // PCM
    append(wav, quint16(1)); // mono
    append(wav, rate);
    append(wav, quint32(rate * 2));
    append(wav, quint16(2));
    append(wav, quint16(16));
    wav.append("data");
    append(wav, quint32(samples.size()));
    return wav + samples;
}

// Loops the user's alarm sound, or the program's own where the scheme has none; the volume stays the
// user's.
class Win32AlarmSound final : public AlarmSound
{
  protected:
    void play() override
    {
        if (aliasHasSound() &&
            PlaySoundW(alarmAlias, nullptr, SND_ALIAS | SND_ASYNC | SND_LOOP | SND_NODEFAULT))
            return;
        // Kept for as long as it may play: PlaySound reads it while it loops.
        if (m_beeps.isEmpty())
            m_beeps = beepsWav();
        if (!PlaySoundW(reinterpret_cast<LPCWSTR>(m_beeps.constData()), nullptr,
                        SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT) &&
            !m_reported) {
            m_reported = true;
            reportFailure(QStringLiteral("alarm sound: no sound device plays it"));
        }
    }

    void silence() override { PlaySoundW(nullptr, nullptr, 0); }

  private:
    QByteArray m_beeps;
    bool m_reported = false;
};

} // namespace

std::unique_ptr<AlarmSound> makeAlarmSound()
{
    return std::make_unique<Win32AlarmSound>();
}

} // namespace qmbbd
