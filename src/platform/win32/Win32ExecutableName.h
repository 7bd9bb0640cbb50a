#pragma once

#include <string>
#include <string_view>

namespace qmbbd::win32 {

// The file name without folder and without ".exe" (any case), either slash:
// "C:\x\Kitchen Clock.exe" gives "Kitchen Clock".
std::wstring executableBaseName(std::wstring_view path);

// The base name of the running program, from GetModuleFileNameW.
std::wstring runningExecutableBaseName();

} // namespace qmbbd::win32
