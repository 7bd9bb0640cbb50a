#include "platform/win32/Win32Launch.h"

#include "platform/win32/Win32Api.h"

#include <cwchar>

namespace qmbbd::win32 {

std::wstring widen(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string narrow(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    std::string text(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}

std::string errorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    // Messages such as "%1 is not a valid Win32 application." name the file through an insert.
    for (std::size_t at = message.find(L"%1"); at != std::wstring::npos; at = message.find(L"%1", at))
        message.replace(at, 2, L"the program");
    const std::size_t end = message.find_last_not_of(L" \t\r\n");
    message.erase(end == std::wstring::npos ? 0 : end + 1);
    const std::string number = "error " + std::to_string(code);
    return message.empty() ? number : narrow(message) + " (" + number + ")";
}

std::string commandLineProblem(std::string_view commandLine)
{
    if (commandLine.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos)
        return "the command line is empty";
    // Windows would silently run only the part before a NUL.
    if (commandLine.find('\0') != std::string_view::npos)
        return "the command line contains a NUL character";
    return {};
}

std::wstring environmentBlock()
{
    wchar_t* const block = GetEnvironmentStringsW();
    if (block == nullptr)
        return {};
    const wchar_t* end = block;
    while (*end != L'\0')
        end += std::wcslen(end) + 1;
    std::wstring copy(block, static_cast<std::size_t>(end - block) + 1);
    FreeEnvironmentStringsW(block);
    return copy;
}

std::string startCommandLine(std::string_view commandLine, bool hidden, const std::wstring& environment)
{
    std::string problem = commandLineProblem(commandLine);
    if (!problem.empty())
        return problem;
    // CreateProcessW may write into the line, so it gets a copy of its own.
    std::wstring line = widen(commandLine);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    const DWORD flags = (hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE) | CREATE_UNICODE_ENVIRONMENT;
    // CreateProcessW takes the block as void*, and only reads it.
    void* const block = environment.empty() ? nullptr : const_cast<wchar_t*>(environment.data());
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, block, nullptr, &startup,
                        &process))
        return errorText(GetLastError());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

} // namespace qmbbd::win32
