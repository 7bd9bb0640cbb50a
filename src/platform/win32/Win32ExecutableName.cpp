/*
 * Derives the running program's name from its module path, without folder or ".exe".
 */
#include "platform/win32/Win32ExecutableName.h"

#include "platform/win32/Win32Api.h"

#include <cwctype>

namespace qmbbd::win32 {

std::wstring executableBaseName(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
    if (name.size() >= 4) {
        std::wstring extension = name.substr(name.size() - 4);
        for (wchar_t& c : extension)
            c = static_cast<wchar_t>(std::towlower(c));
        // Compared in lower case but cut from the original: "C:\a\Clock.EXE" gives "Clock".
        if (extension == L".exe")
            name.resize(name.size() - 4);
    }
    return name;
}

std::wstring runningExecutableBaseName()
{
    // Paths may be longer than MAX_PATH; grow until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length proves it whole: 260 of 260 means another try with 520.
        if (length < path.size()) {
            path.resize(length);
            return executableBaseName(path);
        }
        path.resize(path.size() * 2);
    }
}

} // namespace qmbbd::win32
