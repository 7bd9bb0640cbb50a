#include "platform/win32/Win32Sound.h"

#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mmsystem.h>

namespace qmbbd::win32 {

const wchar_t alarmAliasKey[] = L"AppEvents\\Schemes\\Apps\\.Default\\Notification.Looping.Alarm\\.Current";

namespace {

// Windows' looping alarm, as the user set it in the Sound control panel.
const wchar_t alarmAlias[] = L"Notification.Looping.Alarm";

template <typename T> void append(std::vector<char>& out, T value)
{
    // WAV is little-endian whatever the machine.
    const auto bits = static_cast<std::uint64_t>(value);
    for (unsigned i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

void append(std::vector<char>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(tag[i]);
}

} // namespace

std::vector<char> alarmBeepsWav()
{
    constexpr std::uint32_t rate = 22050;
    constexpr int beepMs = 100, gapMs = 100, pauseMs = 600, beeps = 4;
    constexpr double pi = 3.14159265358979323846;
    std::vector<char> samples;
    auto addSamples = [&](int ms, bool tone) {
        const int count = static_cast<int>(rate) * ms / 1000;
        for (int i = 0; i < count; ++i) {
            // A short fade at either end of a beep keeps it from clicking.
            const double edge = std::min({1.0, i / 200.0, (count - i) / 200.0});
            const double value = tone ? 0.5 * edge * std::sin(2 * pi * 880.0 * i / rate) : 0.0;
            append(samples, static_cast<std::int16_t>(std::lround(value * 32767)));
        }
    };
    for (int b = 0; b < beeps; ++b) {
        addSamples(beepMs, true);
        addSamples(gapMs, false);
    }
    addSamples(pauseMs, false);

    std::vector<char> wav;
    wav.reserve(44 + samples.size());
    append(wav, "RIFF");
    append(wav, static_cast<std::uint32_t>(36 + samples.size()));
    append(wav, "WAVE");
    append(wav, "fmt ");
    append(wav, std::uint32_t{16});
    append(wav, std::uint16_t{1}); // PCM
    append(wav, std::uint16_t{1}); // mono
    append(wav, rate);
    append(wav, std::uint32_t{rate * 2});
    append(wav, std::uint16_t{2});
    append(wav, std::uint16_t{16});
    append(wav, "data");
    append(wav, static_cast<std::uint32_t>(samples.size()));
    wav.insert(wav.end(), samples.begin(), samples.end());
    return wav;
}

bool alarmAliasHasSound()
{
    wchar_t file[MAX_PATH] = {};
    DWORD size = sizeof(file);
    // Only whether it is empty matters, so no expanding: RegGetValue refuses REG_EXPAND_SZ without it.
    return RegGetValueW(HKEY_CURRENT_USER, alarmAliasKey, nullptr,
                        RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, file,
                        &size) == ERROR_SUCCESS &&
           file[0] != L'\0';
}

bool loopAlarmAlias()
{
    return alarmAliasHasSound() &&
           PlaySoundW(alarmAlias, nullptr, SND_ALIAS | SND_ASYNC | SND_LOOP | SND_NODEFAULT) != FALSE;
}

bool loopWav(const std::vector<char>& wav)
{
    return PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr,
                      SND_MEMORY | SND_ASYNC | SND_LOOP | SND_NODEFAULT) != FALSE;
}

void stopSound()
{
    PlaySoundW(nullptr, nullptr, 0);
}

} // namespace qmbbd::win32
