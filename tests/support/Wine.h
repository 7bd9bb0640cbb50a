#pragma once

#ifdef _WIN32
#include "platform/win32/Win32Api.h"
#endif

namespace qmbbd::test {

// Whether this Windows program runs under Wine rather than Windows (Wine's ntdll tells its version):
// for the few checks where Wine is known to differ from Windows.
inline bool underWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace qmbbd::test
