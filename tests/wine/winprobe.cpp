// The end-to-end tests' view from inside Windows: what Win32 itself reports about the program's windows,
// asked from another process as a user's tool would.
//   winprobe find TITLE      prints "x y width height clientX clientY clientWidth clientHeight topmost" of
//                            the visible top-level window titled TITLE (the window rectangle, then the
//                            client area on screen); exits 1 when there is none
//   winprobe close TITLE     asks that window to close, as its close button does
//   winprobe rival SECONDS [CLASS | fullscreen | maximised | maximised-caption]
//                            opens a window of its own (of window class CLASS, a caption-less one covering
//                            the whole screen, or one shown maximised, caption-less or with a caption),
//                            makes it topmost and foreground, prints "shown MADE_TOPMOST FOREGROUND" (1 or 0
//                            each), then "lost" once it is no longer topmost, or "kept" after SECONDS
//   winprobe hang SECONDS [topmost]
//                            opens a window of its own (topmost if asked), makes it foreground, prints
//                            "hanging TOPMOST FOREGROUND", then stops reading its messages for SECONDS (a
//                            program that no longer responds), then reads them again and prints "awake"
//   winprobe hold PATH WHILE opens the file PATH sharing nothing, as a virus scanner or a backup program
//                            may, prints "held", and keeps it open while the file WHILE exists
//   winprobe guard NAME SECONDS [closed]
//                            makes the clock's claim as a clock with other rights (elevated) would: the
//                            mutex NAME and the event NAME-forward, which refuse this user everything but
//                            setting the event (nothing at all with "closed"); prints "guarding", then
//                            "asked" once the event is set, or "not asked" after SECONDS
//   winprobe /S _?=FOLDER    an uninstaller that fails half-way: removes the Apps entry of QM-BBD, its
//                            start at sign-in and FOLDER\qm-bbd.exe, then ends with exit code 3
#include "platform/win32/Win32Api.h"

#include <sddl.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search
{
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t text[256];
    if (IsWindowVisible(window) && GetWindowTextW(window, text, 256) > 0 &&
        std::wcscmp(text, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND findWindow(const wchar_t* title)
{
    Search search{title, nullptr};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool isTopmost(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

int find(const wchar_t* title)
{
    const HWND window = findWindow(title);
    RECT outer{};
    RECT client{};
    POINT origin{0, 0};
    if (!window || !GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &origin))
        return 1;
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %d\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top, origin.x, origin.y, client.right, client.bottom,
                isTopmost(window) ? 1 : 0);
    return 0;
}

int close(const wchar_t* title)
{
    const HWND window = findWindow(title);
    return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool is(const wchar_t* kind, const wchar_t* name)
{
    return std::wcscmp(kind, name) == 0;
}

// A window of class `kind` (QmBbdRival when empty), or one of the named kinds of the rival mode; topmost
// and foreground, the two reported on standard output after `what`.
HWND openWindow(const wchar_t* kind, bool topmost, const char* what)
{
    const bool fullScreen = is(kind, L"fullscreen");
    const bool maximised = is(kind, L"maximised");
    const bool captioned = is(kind, L"maximised-caption");
    const bool named = fullScreen || maximised || captioned || !*kind;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = named ? L"QmBbdRival" : kind;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    const DWORD extended = topmost ? WS_EX_TOPMOST : 0;
    const HWND window =
        fullScreen ? CreateWindowExW(extended, windowClass.lpszClassName, L"Rival", WS_POPUP, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                     nullptr, windowClass.hInstance, nullptr)
                   : CreateWindowExW(extended, windowClass.lpszClassName, L"Rival",
                                     maximised ? WS_POPUP : WS_OVERLAPPEDWINDOW, 40, 40, 400, 300, nullptr,
                                     nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return nullptr;
    ShowWindow(window, maximised || captioned ? SW_MAXIMIZE : SW_SHOWNORMAL);
    // Wine hands the focus over through the X server: it may take a few tries.
    for (int attempt = 0; attempt < 20 && GetForegroundWindow() != window; ++attempt) {
        SetForegroundWindow(window);
        pumpMessages();
        Sleep(50);
    }
    const bool placed =
        !topmost || SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) != FALSE;
    pumpMessages();
    // Whether it was made topmost, not whether it still is: the clock's check may already have run.
    std::printf("%s %d %d\n", what, placed && topmost ? 1 : 0, GetForegroundWindow() == window ? 1 : 0);
    std::fflush(stdout);
    return window;
}

int rival(int seconds, const wchar_t* kind)
{
    const HWND window = openWindow(kind, true, "shown");
    if (!window)
        return 2;
    const ULONGLONG end = GetTickCount64() + ULONGLONG(seconds) * 1000;
    while (GetTickCount64() < end) {
        pumpMessages();
        if (!isTopmost(window)) {
            std::printf("lost\n");
            return 0;
        }
        Sleep(50);
    }
    std::printf("kept\n");
    return 0;
}

int hang(int seconds, bool topmost)
{
    if (!openWindow(L"", topmost, "hanging"))
        return 2;
    Sleep(DWORD(seconds) * 1000);
    pumpMessages();
    std::printf("awake\n");
    return 0;
}

int hold(const wchar_t* path, const wchar_t* whileExists)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file (error %lu)\n", GetLastError());
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (GetFileAttributesW(whileExists) != INVALID_FILE_ATTRIBUTES)
        Sleep(100);
    CloseHandle(file);
    return 0;
}

// A named object's security: `sddl` in SDDL, e.g. "D:" for a DACL that allows nobody anything.
struct Security
{
    explicit Security(const wchar_t* sddl)
    {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &attributes.lpSecurityDescriptor,
                                                             nullptr);
    }
    ~Security() { LocalFree(attributes.lpSecurityDescriptor); }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

int guard(const std::wstring& name, int seconds, bool closed)
{
    // Everyone (WD) may set the event: EVENT_MODIFY_STATE (0x2), and nothing else.
    Security event(closed ? L"D:" : L"D:(A;;0x2;;;WD)");
    Security mutex(L"D:");
    const HANDLE forward = CreateEventW(&event.attributes, FALSE, FALSE, (name + L"-forward").c_str());
    const HANDLE held = CreateMutexW(&mutex.attributes, FALSE, name.c_str());
    if (!forward || !held) {
        std::fprintf(stderr, "cannot make the claim (error %lu)\n", GetLastError());
        return 2;
    }
    std::printf("guarding\n");
    std::fflush(stdout);
    std::printf(WaitForSingleObject(forward, DWORD(seconds) * 1000) == WAIT_OBJECT_0 ? "asked\n" : "not asked\n");
    CloseHandle(held);
    CloseHandle(forward);
    return 0;
}

int failingUninstall(const wchar_t* folder)
{
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QM-BBD");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"QM-BBD");
    DeleteFileW((std::wstring(folder) + L"\\qm-bbd.exe").c_str());
    return 3;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && is(argv[1], L"find"))
        return find(argv[2]);
    if (argc == 3 && is(argv[1], L"close"))
        return close(argv[2]);
    if ((argc == 3 || argc == 4) && is(argv[1], L"rival"))
        return rival(std::stoi(argv[2]), argc == 4 ? argv[3] : L"");
    if ((argc == 3 || argc == 4) && is(argv[1], L"hang"))
        return hang(std::stoi(argv[2]), argc == 4 && is(argv[3], L"topmost"));
    if (argc == 4 && is(argv[1], L"hold"))
        return hold(argv[2], argv[3]);
    if ((argc == 4 || argc == 5) && is(argv[1], L"guard"))
        return guard(argv[2], std::stoi(argv[3]), argc == 5 && is(argv[4], L"closed"));
    if (argc >= 3 && is(argv[1], L"/S") && std::wcsncmp(argv[2], L"_?=", 3) == 0) {
        // The folder is the rest of the line, unquoted, as NSIS takes it.
        std::wstring folder = argv[2] + 3;
        for (int i = 3; i < argc; ++i)
            folder += std::wstring(L" ") + argv[i];
        return failingUninstall(folder.c_str());
    }
    std::fprintf(stderr, "usage: winprobe find TITLE | close TITLE | rival SECONDS [CLASS | fullscreen | "
                         "maximised | maximised-caption] | hang SECONDS [topmost] | hold PATH WHILE | "
                         "guard NAME SECONDS [closed] | /S _?=FOLDER\n");
    return 2;
}
