// The Win32 backends for real, under Windows or Wine: a console program that prints one line per
// check and exits non-zero if any check failed.
#include "platform/win32/Win32ExecutableName.h"
#include "platform/win32/Win32Launch.h"
#include "platform/win32/Win32Sound.h"
#include "platform/win32/Win32Topmost.h"

#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace qmbbd::win32;

namespace {

// Raised only by check() and read once at the end of wmain(), where any value above zero makes the
// exit code 1. A plain int is enough because check() runs on the main thread alone; the hung
// window's thread leaves its results in a struct instead.
int failures = 0;

// Reports and counts but never stops the run, so a caller whose next steps depend on the result
// has to return or continue by itself. The detail is printed for passes too, which puts the
// measured values in every log.
void check(bool ok, const std::string& what, const std::string& detail = {})
{
    std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", what.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    // Flushed line by line, so that the results so far are already out if a later check hangs or
    // crashes.
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Cuts at the last separator of either kind and drops it, so C:\x\a.exe gives C:\x and callers add
// their own backslash. A path without a separator comes back whole, because substr() then gets
// npos as its length.
std::wstring folderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring ownPath()
{
    // The buffer holds the longest path Windows allows. The call returns the length without the
    // terminator, and resizing to it removes the unused zeros, which would otherwise stay part of
    // the string and spoil every path built from it.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// ---- process launch ----

struct Dump
{
    // Set by the first line read, so a file that never appeared and an empty one both count as a
    // program that did not run.
    bool written = false;
    // A value the helper never writes: it reports -1 when it was given no show state, else the
    // state itself. A dump without its show line therefore matches no expected value.
    int show = -2;
    // Zero is also what a hidden start should report, so this means something only once written
    // has been checked.
    std::uintptr_t console = 0;
    std::string probe;
    std::string line;
    std::vector<std::string> args;
};

// Waits for the helper's file (a new process under Wine may take a few seconds).
Dump readDump(const std::wstring& file)
{
    Dump dump;
    // Polls every 50 ms for up to 30 s. The file's existence is enough to go by, since the helper
    // renames it into place complete. After a timeout the stream below fails to open, the loop
    // reads nothing and written stays false.
    for (int waited = 0; waited < 30000 && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 50)
        Sleep(50);
    std::ifstream in(narrow(file), std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        dump.written = true;
        // The numbers passed to substr() are the prefix lengths, 5 for "show=" and 8 for
        // "console=". Only the start of the line is compared, so an argument that itself contains
        // "line=" still lands in args.
        if (text.starts_with("show="))
            dump.show = std::stoi(text.substr(5));
        else if (text.starts_with("console="))
            dump.console = std::stoull(text.substr(8));
        else if (text.starts_with("probe="))
            dump.probe = text.substr(6);
        else if (text.starts_with("line="))
            dump.line = text.substr(5);
        else if (text.starts_with("arg="))
            dump.args.push_back(text.substr(4));
    }
    return dump;
}

// Adds the outer quotes only and escapes nothing inside, which suits paths, as they cannot contain
// a quote.
std::string inQuotes(const std::string& text)
{
    std::string out(1, '"');
    out += text;
    out += '"';
    return out;
}

// The brackets show where each argument ends: one argument with a space prints as [two words], two
// as [two][words].
std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += "[" + w + "]";
    return out;
}

// One command line and what the helper should report for it. The line is program and arguments
// joined with nothing between them, so arguments has to bring its own leading blank. The expected
// list leaves out the program, as the helper's dump does.
struct LaunchCase
{
    const char* name;
    std::string program; // as it stands at the start of the line
    std::string arguments;
    bool hidden;
    std::vector<std::string> expected;
};

// Starts the helper once per case through startCommandLine() and compares its dump with the case.
// Both helper paths must already exist; wmain() makes the spaced copy beforehand.
void testLaunches(const std::wstring& helper, const std::wstring& spacedHelper, const std::wstring& outFolder)
{
    const std::string quoted = inQuotes(narrow(spacedHelper));
    // The quoting cases follow the C runtime's rules: a backslash is special only before a quote,
    // so \" gives a plain quote while the two backslashes after end both stay. The case with
    // doubled blanks expects two clean arguments, yet the raw line must keep each blank.
    const std::vector<LaunchCase> cases = {
        {"normal start, quoted path with spaces",
         quoted,
         R"( plain "two words" C:\back\slash\file.txt)",
         false,
         {"plain", "two words", R"(C:\back\slash\file.txt)"}},
        {"hidden start, quoted path with spaces",
         quoted,
         R"( "C:\Program Files\Some App\data file.txt" --x=1)",
         true,
         {R"(C:\Program Files\Some App\data file.txt)", "--x=1"}},
        {"quotes inside an argument, trailing backslashes",
         quoted,
         R"( "say \"hi\"" end\\)",
         false,
         {R"(say "hi")", R"(end\\)"}},
        {"UTF-8 arguments", quoted, " Grüße 時計", true, {"Grüße", "時計"}},
        {"program found by Windows' own search, no extension",
         "qmbbd_argdump",
         "  two  spaces ",
         false,
         {"two", "spaces"}},
        {"unquoted full path", narrow(helper), " x", true, {"x"}},
    };
    int n = 0;
    for (const LaunchCase& c : cases) {
        // Each case has its own file, dump1.txt to dump6.txt, so a helper that finishes late
        // cannot have its output taken for the next case's.
        const std::wstring out = outFolder + L"\\dump" + std::to_wstring(++n) + L".txt";
        // A file left by an earlier run would end the wait in readDump() at once and be read as
        // this case's result.
        DeleteFileW(out.c_str());
        // Set before the start, because a new process gets its copy of the environment when it is
        // created.
        SetEnvironmentVariableW(L"QMBBD_ARGDUMP_OUT", out.c_str());
        const std::string line = c.program + c.arguments;
        const std::string reason = startCommandLine(line, c.hidden);
        const std::string name = std::string("launch: ") + c.name;
        // An empty reason means the program was started; otherwise the text says why not and is
        // shown as the detail. Without a start there is no dump, and waiting for one would cost
        // the full 30 s.
        check(reason.empty(), name + ": started", reason);
        if (!reason.empty())
            continue;
        const Dump dump = readDump(out);
        check(dump.written, name + ": the program ran");
        if (!dump.written)
            continue;
        const int show = c.hidden ? SW_HIDE : SW_SHOWNORMAL;
        check(dump.show == show, name + ": wShowWindow",
              "got " + std::to_string(dump.show) + ", want " + std::to_string(show));
        // Compared character by character, so "qmbbd_argdump  two  spaces " must arrive with both
        // double blanks and the trailing one.
        check(dump.line == line, name + ": the line arrives unchanged", "got <" + dump.line + ">");
        check(dump.args == c.expected, name + ": arguments", joined(dump.args));
        // A normal start opens a console window of its own (not the test's); a hidden one has none.
        const auto ours = reinterpret_cast<std::uintptr_t>(GetConsoleWindow());
        const bool consoleRight = c.hidden ? dump.console == 0 : dump.console != 0 && dump.console != ours;
        check(consoleRight, name + ": console window",
              std::to_string(dump.console) + ", the test's own " + std::to_string(ours));
    }
}

// A command gets the environment block it is given, not what this process set since; without one, this
// process's own.
void testLaunchEnvironment(const std::wstring& helper, const std::wstring& outFolder)
{
    // Both cases share this file, hence the deletion before each start. The variable naming it has
    // to be set before the block is taken, or the helper started with that block would not know
    // where to write.
    const std::wstring out = outFolder + L"\\environment.txt";
    SetEnvironmentVariableW(L"QMBBD_ARGDUMP_OUT", out.c_str());
    SetEnvironmentVariableW(L"QMBBD_PROBE", L"at start");
    const std::wstring block = environmentBlock();
    // Changed after the block was taken, so the two sources now differ: a helper that reports "at
    // start" can only have got it from the block.
    SetEnvironmentVariableW(L"QMBBD_PROBE", L"set later");
    const struct
    {
        const char* name;
        std::wstring environment;
        const char* probe;
    } cases[] = {
        {"the block taken at start", block, "at start"},
        {"no block: this process's environment", {}, "set later"},
    };
    for (const auto& c : cases) {
        DeleteFileW(out.c_str());
        const std::string reason = startCommandLine(inQuotes(narrow(helper)), true, c.environment);
        const std::string name = std::string("launch environment: ") + c.name;
        check(reason.empty(), name + ": started", reason);
        const Dump dump = readDump(out);
        check(dump.written && dump.probe == c.probe, name, "QMBBD_PROBE=" + dump.probe);
    }
    // A null value removes the variable, so programs started by later tests do not inherit it.
    SetEnvironmentVariableW(L"QMBBD_PROBE", nullptr);
}

void testLaunchFailures(const std::wstring& outFolder)
{
    const std::wstring text = outFolder + L"\\notes.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // anything tries to start the file.
    std::ofstream(narrow(text)) << "not a program\n";
    // The NUL case gives its length, 12, because a string built from the bare literal would end at
    // "cmd", which names a real program. Counted out it is 3 letters, the NUL and 8 more
    // characters.
    const struct
    {
        const char* name;
        std::string line;
    } cases[] = {
        {"empty line", ""},
        {"blank line", " \t  "},
        {"missing program", R"("C:\no such folder\missing.exe" arg)"},
        {"missing program, bare name", "qmbbd-no-such-program"},
        {"a folder", R"(C:\windows)"},
        {"a file that is no program", inQuotes(narrow(text))},
        {"a NUL inside the line", std::string("cmd\0 /c echo", 12)},
    };
    for (const auto& c : cases) {
        for (const bool hidden : {false, true}) {
            const std::string reason = startCommandLine(c.line, hidden);
            // A reason has to be there, fit on one line and not end in a blank, as raw Windows
            // error texts do with their line break. The empty test comes first because back()
            // needs at least one character.
            const bool clear =
                !reason.empty() && reason.find_first_of("\r\n") == std::string::npos && reason.back() != ' ';
            check(clear, std::string("launch fails: ") + c.name + (hidden ? " (hidden)" : " (normal)"),
                  inQuotes(reason));
        }
    }
}

// ---- topmost ----

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(window, message, w, l);
}

// Handles the messages of every window the calling thread owns, never another thread's, and so
// serves the main thread and the hung window's thread alike. Ten rounds with 20 ms pauses make
// each call take at least 200 ms, even when nothing is waiting.
void pump()
{
    // Let Wine's X11 driver settle stacking and focus before looking.
    for (int round = 0; round < 10; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

// The class must have been registered by testTopmost() first. The window is returned only after
// pump(), so its first activation and placement messages are already behind it.
HWND makeWindow(const wchar_t* title, int x, int y, HWND owner, bool visible = true)
{
    HWND window =
        CreateWindowExW(0, L"QmBbdTestWindow", title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), x, y,
                        320, 160, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    pump();
    return window;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT rectOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Wine hands the focus over through the X server, so it may take a few tries, and a late focus
// event of an earlier change can still move it: wait until it has stayed put for a while.
bool bringToFront(HWND window)
{
    // Counts looks in a row that found the window in front; a single miss starts again from zero.
    // With pump() in each round, success takes at least three rounds, about 0.6 s, and giving up
    // takes thirty, about 6 s.
    int steady = 0;
    for (int attempt = 0; attempt < 30 && steady < 3; ++attempt) {
        if (GetForegroundWindow() != window) {
            steady = 0;
            SetForegroundWindow(window);
        } else {
            ++steady;
        }
        pump();
    }
    // Asked afresh instead of using the count, since the last pump() may have let a late change
    // through.
    return GetForegroundWindow() == window;
}

// Puts the scene of one case in place: `raised` topmost, the clock not, `front` in the foreground.
bool arrange(HWND clock, HWND raised, HWND front, const std::string& name)
{
    setTopmost(clock, false);
    setTopmost(raised, true);
    pump();
    // A null front means that the case does not care which window has the foreground.
    const bool inFront = front == nullptr || bringToFront(front);
    const bool ready = !isTopmost(clock) && isTopmost(raised) && inFront;
    check(ready, name + ": scene set up",
          "clock topmost " + std::to_string(isTopmost(clock)) + ", other topmost " +
              std::to_string(isTopmost(raised)) + ", foreground as wanted " + std::to_string(inFront));
    // Lets the caller skip its own checks when the scene did not come about, so one setup failure
    // is not followed by misleading ones.
    return ready;
}

// Window classes belong to the process that registers them, so this program can use names such as
// Shell_TrayWnd without touching the shell's own windows. The window is topmost from its creation,
// which leaves setTopmost() out of the setup.
HWND makeWindowOfClass(const wchar_t* className, DWORD style, int x, int y, int width, int height)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, className, className, style | WS_VISIBLE, x, y, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    pump();
    return window;
}

// A topmost window whose thread stops reading its messages for a while, as a program that no longer
// responds: demoting it returns at once, and it happens once the thread reads its messages again.
struct HungWindow
{
    // Manual reset and unset at first: the window's thread sets it once the window exists, and
    // only then may the main thread read the handle. testHungWindow() closes it.
    HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    // Atomic because the main thread reads it while the other thread is running. The plain members
    // need no such care: window is read after the event, topmostAfter after the thread has ended.
    std::atomic<bool> awake = false;
    // Starts as true, so that the final check fails unless the thread really saw the window
    // demoted.
    bool topmostAfter = true;
};

// The window has to be created here, since Windows delivers a window's messages to the thread that
// created it. The same thread must destroy it.
DWORD WINAPI hungWindowThread(void* param)
{
    auto* hung = static_cast<HungWindow*>(param);
    hung->window =
        CreateWindowExW(WS_EX_TOPMOST, L"QmBbdTestWindow", L"hung", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500,
                        100, 320, 160, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    pump();
    SetEvent(hung->shown);
    // No messages are read for 3 s, while the main thread demotes the window.
    Sleep(3000);
    // Set before the messages are read again, so a main thread that still finds it false knows its
    // call returned during the sleep.
    hung->awake = true;
    pump();
    hung->topmostAfter = isTopmost(hung->window);
    DestroyWindow(hung->window);
    return 0;
}

void testHungWindow()
{
    HungWindow hung;
    HANDLE thread = CreateThread(nullptr, 0, hungWindowThread, &hung, 0, nullptr);
    WaitForSingleObject(hung.shown, INFINITE);
    const std::string name = "topmost: a window whose program does not respond";
    check(isTopmost(hung.window), name + ": made topmost");
    setTopmost(hung.window, false);
    check(!hung.awake, name + ": demoting it waits for nothing");
    // Besides giving the result, this wait keeps the struct on this stack alive until the thread
    // has finished with it.
    WaitForSingleObject(thread, INFINITE);
    check(!hung.topmostAfter, name + ": demoted once it reads its messages again");
    CloseHandle(thread);
    CloseHandle(hung.shown);
}

void testTopmost()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QmBbdTestWindow";
    RegisterClassW(&windowClass);

    HWND clock = makeWindow(L"clock", 100, 100, nullptr);
    HWND other = makeWindow(L"other", 300, 250, nullptr);
    std::string name = "topmost: an ordinary window in the foreground";
    if (arrange(clock, other, other, name)) {
        // Taken after the scene is set and before the two calls, so any move or resize found later
        // comes from setTopmost().
        const RECT clockBefore = rectOf(clock);
        const RECT otherBefore = rectOf(other);
        setTopmost(other, false);
        setTopmost(clock, true);
        pump();
        check(!isTopmost(other), name + ": it is no longer topmost");
        check(isTopmost(clock), name + ": the clock is topmost");
        check(sameRect(rectOf(clock), clockBefore) && sameRect(rectOf(other), otherBefore),
              name + ": neither moved nor sized");
        check(GetForegroundWindow() == other, name + ": the foreground stays where it was");
    }

    // The shell's windows and a full-screen one keep their place; a UWP app's frame does not.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // ScreenButOneRow is the near miss for full screen: on a screen 1080 rows high the window gets
    // 1079 and must be treated as ordinary.
    enum Size { Small, WholeScreen, ScreenButOneRow, Maximised };
    const struct
    {
        const wchar_t* className;
        DWORD style;
        Size size;
        bool kept;
    } cases[] = {
        {L"Shell_TrayWnd", WS_POPUP, Small, true},
        {L"Shell_SecondaryTrayWnd", WS_POPUP, Small, true},
        {L"Progman", WS_POPUP, Small, true},
        {L"WorkerW", WS_POPUP, Small, true},
        {L"Windows.UI.Core.CoreWindow", WS_POPUP, Small, true},
        {L"QmBbdFullScreen", WS_POPUP, WholeScreen, true},
        {L"QmBbdNearlyFullScreen", WS_POPUP, ScreenButOneRow, false},
        {L"QmBbdMaximisedPopup", WS_POPUP, Maximised, true},
        {L"QmBbdMaximisedWithCaption", WS_OVERLAPPEDWINDOW, Maximised, false},
        {L"ApplicationFrameWindow", WS_OVERLAPPEDWINDOW, Small, false},
    };
    for (const auto& c : cases) {
        const bool small = c.size == Small || c.size == Maximised;
        HWND window = small ? makeWindowOfClass(c.className, c.style, 200, 200, 300, 120)
                            : makeWindowOfClass(c.className, c.style, 0, 0, screenWidth,
                                                screenHeight - (c.size == ScreenButOneRow ? 1 : 0));
        // The window is made small and then maximised through ShowWindow(), so it is truly in the
        // zoomed state, which a window merely created at screen size is not.
        if (c.size == Maximised) {
            ShowWindow(window, SW_MAXIMIZE);
            pump();
            check(IsZoomed(window) != FALSE, narrow(c.className) + ": shown maximised");
        }
        name = "topmost: a window of class " + narrow(c.className);
        check(isTopmost(window), name + ": made topmost");
        setTopmost(window, false);
        pump();
        // The demotion and leftInPlace() are held to the same expected value, so the two cannot
        // drift apart unnoticed.
        check(isTopmost(window) == c.kept,
              name + (c.kept ? ": keeps its topmost place" : ": is no longer topmost"));
        check(leftInPlace(window) == c.kept,
              name + (c.kept ? ": counts as left in place" : ": counts as ordinary"));
        DestroyWindow(window);
    }

    testHungWindow();

    HWND hidden = makeWindow(L"not shown", 50, 50, nullptr, false);
    const RECT frame = frameMargins(hidden);
    RECT outer{};
    RECT client{};
    GetWindowRect(hidden, &outer);
    GetClientRect(hidden, &client);
    const std::string margins = std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
                                std::to_string(frame.right) + "," + std::to_string(frame.bottom);
    // The client rectangle starts at 0,0, so its right and bottom are its size. If the 320 wide
    // window had a client area 304 wide, left and right would have to add up to 16. The top must
    // exceed the left because it includes the caption.
    check(frame.left > 0 && frame.top > frame.left &&
              frame.left + frame.right == outer.right - outer.left - client.right &&
              frame.top + frame.bottom == outer.bottom - outer.top - client.bottom,
          "frame margins of a created window not yet shown", margins);

    for (HWND window : {other, clock, hidden})
        DestroyWindow(window);
}

// ---- executable name ----

void testExecutableName()
{
    // Only a final .exe is removed, in either case: clock.exe.bak stays whole, the dot in the
    // folder x.y does not count, and a file named just .exe leaves an empty name.
    const struct
    {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\x\\Kitchen Clock.exe", L"Kitchen Clock"},
        {L"C:/x/Kitchen Clock.EXE", L"Kitchen Clock"},
        {L"qm-bbd.exe", L"qm-bbd"},
        {L"C:\\x.y\\clock", L"clock"},
        {L"C:\\x\\clock.exe.bak", L"clock.exe.bak"},
        {L"C:\\x\\.exe", L""},
    };
    for (const auto& c : cases)
        check(executableBaseName(c.path) == c.name, "executable name of " + narrow(c.path),
              "got \"" + narrow(executableBaseName(c.path)) + "\"");
    // Holds only while the build names this program qmbbd_win32_tests.exe, so renaming the target
    // means changing this text as well.
    check(runningExecutableBaseName() == L"qmbbd_win32_tests", "executable name of the running program",
          narrow(runningExecutableBaseName()));
}

// ---- alarm sound ----

std::uint32_t le32(const std::vector<char>& data, std::size_t at)
{
    // Lowest byte first, as RIFF stores numbers: 2C F1 00 00 gives 44 + 241 * 256 = 61740. The
    // cast to unsigned char matters where char is signed, as F1 would otherwise spread ones over
    // the higher bytes.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

std::int16_t sampleAt(const std::vector<char>& wav, std::size_t index)
{
    // Samples of two bytes follow a 44-byte header, so sample 1 is in bytes 46 and 47. The final
    // cast brings back the sign: FF FF is 65535 as an int and -1 as a sample.
    const std::size_t at = 44 + 2 * index;
    return static_cast<std::int16_t>(static_cast<unsigned char>(wav[at]) |
                                     (static_cast<unsigned char>(wav[at + 1]) << 8));
}

// The WAV image as Windows' own reader (the one PlaySound uses) finds it, and the tone in it.
void testAlarmWav()
{
    const std::vector<char> wav = alarmBeepsWav();
    check(wav.size() > 44 && std::memcmp(wav.data(), "RIFF", 4) == 0 &&
              std::memcmp(wav.data() + 8, "WAVE", 4) == 0,
          "alarm WAV starts RIFF....WAVE");
    // With 61740 bytes of samples the file is 61784 bytes long and this field reads 61776, as the
    // RIFF tag and the size itself are not counted.
    check(le32(wav, 4) == wav.size() - 8, "alarm WAV's RIFF size is the file less 8 bytes",
          std::to_string(le32(wav, 4)) + " for " + std::to_string(wav.size()));
    check(le32(wav, 40) == wav.size() - 44, "alarm WAV's data size is what follows its header",
          std::to_string(le32(wav, 40)));
    // 1.4 s at 22050 Hz, 16-bit mono.
    check(wav.size() - 44 == 2 * 30870, "alarm WAV lasts 1.4 s", std::to_string(wav.size() - 44) + " bytes");

    // FOURCC_MEM makes mmio read from the given buffer instead of a file. The structure wants a
    // non-const pointer, hence the cast, but the file is opened for reading only and closed while
    // wav is still alive.
    MMIOINFO info = {};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = const_cast<char*>(wav.data());
    info.cchBuffer = static_cast<LONG>(wav.size());
    HMMIO file = mmioOpenW(nullptr, &info, MMIO_READ);
    check(file != nullptr, "mmio opens the alarm WAV from memory");
    if (!file)
        return;
    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO chunk = {};
    PCMWAVEFORMAT format = {};
    bool found = mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // Each step starts where the one before left the file position, so the first failure must skip
    // the rest. Ascending leaves the fmt chunk, and the search for data then begins behind it,
    // within the RIFF chunk given as parent.
    found = found && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR &&
            mmioRead(file, reinterpret_cast<HPSTR>(&format), sizeof(format)) == sizeof(format) &&
            mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
    MMCKINFO data = {};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    found = found && mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
    mmioClose(file, 0);
    check(found, "mmio finds the WAVE, fmt and data chunks");
    // One channel of 2 bytes gives a block of 2 and 22050 * 2 = 44100 bytes a second. The
    // structure starts zeroed, so a format that was never read fails here.
    check(format.wf.wFormatTag == WAVE_FORMAT_PCM && format.wf.nChannels == 1 &&
              format.wf.nSamplesPerSec == 22050 && format.wf.nAvgBytesPerSec == 44100 &&
              format.wf.nBlockAlign == 2 && format.wBitsPerSample == 16,
          "alarm WAV is 22050 Hz 16-bit mono PCM");
    check(found && data.cksize == wav.size() - 44, "mmio's data chunk holds every sample",
          std::to_string(data.cksize));
    // A device that plays 22050 Hz mono PCM would take the format as it is.
    WAVEFORMATEX asked = {};
    asked.wFormatTag = format.wf.wFormatTag;
    asked.nChannels = format.wf.nChannels;
    asked.nSamplesPerSec = format.wf.nSamplesPerSec;
    asked.nAvgBytesPerSec = format.wf.nAvgBytesPerSec;
    asked.nBlockAlign = format.wf.nBlockAlign;
    asked.wBitsPerSample = format.wBitsPerSample;
    // A query opens no device and needs no handle. The answer depends on the machine, so it is
    // printed as a note and not checked.
    const MMRESULT query = waveOutOpen(nullptr, WAVE_MAPPER, &asked, 0, 0, WAVE_FORMAT_QUERY);
    std::printf("NOTE waveOutOpen(WAVE_FORMAT_QUERY) on this machine: %u (%u devices)\n", query,
                waveOutGetNumDevs());

    // The first beep (100 ms) holds 88 periods of 880 Hz; the gap after it is silent.
    int rises = 0, peak = 0;
    // 100 ms are 2205 samples, and 880 Hz makes 88 periods in that time. Each period crosses from
    // negative to non-negative once; one more or less is allowed for the faded ends.
    for (std::size_t i = 1; i < 2205; ++i) {
        if (sampleAt(wav, i - 1) < 0 && sampleAt(wav, i) >= 0)
            ++rises;
        peak = std::max(peak, std::abs(static_cast<int>(sampleAt(wav, i))));
    }
    check(rises >= 87 && rises <= 89, "the beep is 880 Hz", std::to_string(rises) + " periods in 100 ms");
    // Half of the 16-bit maximum of 32767 is about 16383, which lies between these bounds.
    check(peak > 15000 && peak < 17000, "the beep is at half scale", std::to_string(peak));
    bool gapSilent = true;
    for (std::size_t i = 2205; i < 4410; ++i)
        gapSilent = gapSilent && sampleAt(wav, i) == 0;
    check(gapSilent, "the gap between beeps is silent");
    // Beeps fade in and out, so a loop never clicks.
    check(std::abs(sampleAt(wav, 1)) < 200 && std::abs(sampleAt(wav, 2204)) < 200 &&
              sampleAt(wav, 30869) == 0,
          "each beep fades in and out; the loop ends silent");
}

// Milliseconds the call takes: ringing and answering must never wait for the sound device.
template <typename F> DWORD timed(F call)
{
    const ULONGLONG start = GetTickCount64();
    call();
    return static_cast<DWORD>(GetTickCount64() - start);
}

void setAliasFile(const std::wstring& file)
{
    HKEY key = nullptr;
    // Opens the key or creates it if missing. The null value name below means the key's default
    // value, which is where a sound scheme keeps the file.
    const LONG created = RegCreateKeyExW(HKEY_CURRENT_USER, alarmAliasKey, 0, nullptr, 0, KEY_SET_VALUE,
                                         nullptr, &key, nullptr);
    // The size is in bytes and includes the terminator, so an empty text still writes 2 bytes. If
    // the key could not be opened, its error is carried on and shows up in the check.
    const LONG set =
        created == ERROR_SUCCESS
            ? RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                             static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)))
            : created;
    if (key)
        RegCloseKey(key);
    check(set == ERROR_SUCCESS, "the scheme's entry is written", std::to_string(set));
}

// Rings the beeps for 1.5 s, then 1.5 s of silence, then the scheme's alarm for 0.5 s. Without a sound
// server Wine has no device (the NOTE lines say), so here only that nothing waits is checked; with one,
// run-wine-tests.sh records what was heard.
void testAlarmRinging(const std::wstring& outFolder)
{
    const bool schemeHadOne = alarmAliasHasSound();
    std::printf("NOTE the prefix's scheme %s\n",
                schemeHadOne ? "has a looping alarm" : "has no looping alarm");

    // The program's own beeps: loop, keep looping a while, stop.
    const std::vector<char> wav = alarmBeepsWav();
    bool started = false;
    DWORD took = timed([&] { started = loopWav(wav); });
    check(took < 2000, "looping the beeps returns at once", std::to_string(took) + " ms");
    // A note and not a check, because the result depends on whether the machine has a sound
    // device.
    std::printf("NOTE PlaySound(SND_MEMORY | SND_ASYNC | SND_LOOP) returned %s\n",
                started ? "TRUE" : "FALSE");
    // Longer than the 1.4 s of one pass, so the loop has to come round at least once.
    Sleep(1500);
    took = timed(stopSound);
    check(took < 2000, "stopping the beeps returns at once", std::to_string(took) + " ms");
    took = timed(stopSound);
    check(took < 2000, "stopping when nothing plays returns at once", std::to_string(took) + " ms");
    // Longer than any pause inside the loop, so a recording can tell that the beeps stopped.
    Sleep(1500);

    // The alias is tried only where the scheme names a file.
    const std::wstring file = outFolder + L"\\alarm.wav";
    {
        // The inner block closes the file before its path goes into the registry and the alias is
        // played.
        std::ofstream out(narrow(file), std::ios::binary);
        out.write(wav.data(), static_cast<std::streamsize>(wav.size()));
    }
    // An entry that exists but is empty is tried first; the real path then replaces it, so the
    // later success is due to the file.
    setAliasFile(L"");
    check(!alarmAliasHasSound(), "an empty scheme entry is no alarm sound");
    check(!loopAlarmAlias(), "the alias is not played when the scheme has no file for it");
    setAliasFile(file);
    check(alarmAliasHasSound(), "the scheme's file for the looping alarm is found");
    took = timed([&] { started = loopAlarmAlias(); });
    check(took < 2000, "looping the alias returns at once", std::to_string(took) + " ms");
    std::printf("NOTE PlaySound(SND_ALIAS | SND_ASYNC | SND_LOOP) returned %s\n", started ? "TRUE" : "FALSE");
    Sleep(500);
    took = timed(stopSound);
    check(took < 2000, "stopping the alias returns at once", std::to_string(took) + " ms");
    if (!schemeHadOne)
        RegDeleteTreeW(HKEY_CURRENT_USER, alarmAliasKey);
    DeleteFileW(file.c_str());
}

} // namespace

int wmain()
{
    const std::wstring here = folderOf(ownPath());
    // The helper has to lie beside this program. That is also how the case that gives only its
    // bare name finds it, through Windows' own search.
    const std::wstring helper = here + L"\\qmbbd_argdump.exe";
    // A "C:\Program Files\..." folder with a space in the program's own name too.
    const std::wstring spacedFolder = L"C:\\Program Files\\QM BBD Test";
    const std::wstring spacedHelper = spacedFolder + L"\\arg dump.exe";
    // The result is not looked at: the folder may remain from an earlier run, and if it could not
    // be made, the copy below fails and is reported.
    CreateDirectoryW(spacedFolder.c_str(), nullptr);
    check(CopyFileW(helper.c_str(), spacedHelper.c_str(), FALSE) != 0,
          "helper copied to " + narrow(spacedHelper));

    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW() ends its path with a backslash, so none is added. The process id keeps runs
    // at the same time apart, and the blanks in the name put the output paths to the test as well.
    const std::wstring outFolder =
        std::wstring(temp) + L"qmbbd launch " + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(outFolder.c_str(), nullptr);

    testExecutableName();
    testLaunches(helper, spacedHelper, outFolder);
    testLaunchEnvironment(helper, outFolder);
    testLaunchFailures(outFolder);
    testTopmost();
    testAlarmWav();
    testAlarmRinging(outFolder);

    std::printf("%s: %d failed\n", failures == 0 ? "OK" : "FAILED", failures);
    return failures == 0 ? 0 : 1;
}
