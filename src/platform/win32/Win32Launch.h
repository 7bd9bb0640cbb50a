#pragma once

#include <string>
#include <string_view>

namespace qmbbd::win32 {

// Starts `commandLine` (UTF-8) as typed with CreateProcessW, never through cmd.exe: Windows finds
// the program from the line itself. A normal start gets a new console and SW_SHOWNORMAL; a hidden
// one no console and SW_HIDE. No handle is inherited and nothing waited for. The program gets
// `environment` (a block from environmentBlock()), or this process's environment when it is empty.
// Returns an empty text on success, otherwise the reason in UTF-8.
std::string startCommandLine(std::string_view commandLine, bool hidden, const std::wstring& environment = {});

// A copy of this process's environment as it is now: "NAME=value" strings, each ending in a NUL, and
// one more NUL at the end.
std::wstring environmentBlock();

// Why `commandLine` cannot be handed to CreateProcessW at all (empty, or with a NUL), or an empty text.
std::string commandLineProblem(std::string_view commandLine);

// The system's text for a Win32 error code, trimmed, with the code: "Access is denied. (error 5)".
std::string errorText(unsigned long code);

// UTF-8 <-> UTF-16 for the wide API; invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace qmbbd::win32
