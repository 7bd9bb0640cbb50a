// Started by the launch tests: writes how it was started into the file named by QMBBD_ARGDUMP_OUT,
// as UTF-8 lines "show=", "console=" (its console window, 0 for none), "probe=" (the variable QMBBD_PROBE,
// "(unset)" without it), "line=" and one "arg=" per argument.
#include "platform/win32/Win32Api.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    wchar_t target[MAX_PATH * 2];
    if (GetEnvironmentVariableW(L"QMBBD_ARGDUMP_OUT", target, MAX_PATH * 2) == 0)
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);

    std::string dump;
    const bool showGiven = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0;
    dump += "show=" + std::to_string(showGiven ? startup.wShowWindow : -1) + "\n";
    dump += "console=" + std::to_string(reinterpret_cast<std::uintptr_t>(GetConsoleWindow())) + "\n";
    wchar_t probe[256];
    const bool probeSet = GetEnvironmentVariableW(L"QMBBD_PROBE", probe, 256) != 0;
    dump += "probe=" + (probeSet ? utf8(probe) : std::string("(unset)")) + "\n";
    dump += "line=" + utf8(GetCommandLineW()) + "\n";
    for (int i = 1; i < argc; ++i)
        dump += "arg=" + utf8(argv[i]) + "\n";

    // Written aside and renamed, so the test never reads half a file.
    const std::wstring part = std::wstring(target) + L".part";
    FILE* file = _wfopen(part.c_str(), L"wb");
    if (file == nullptr)
        return 3;
    std::fwrite(dump.data(), 1, dump.size(), file);
    std::fclose(file);
    return MoveFileExW(part.c_str(), target, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
