/*
 * Drives another process by polling its top-level windows with EnumWindows until a visible one
 * with an exact title (and, for dialogs, the "#32770" class) appears, then reads and changes its
 * controls with messages sent or posted across processes. DrivenProcess owns the process and
 * thread handles from CreateProcessW; WaitForExit marks it ended, so its destructor terminates
 * only a process still running. Clicks are posted to a control, but keys go through SendInput to
 * whatever has the focus, so WaitForForeground must come before PressKey. Screen pixels are read
 * from the screen's device context, both for colour checks and for BMP pictures.
 */
#include "tests/windows/WindowDriver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Message boxes show their text in a static control with this id, on Windows and in Wine.
constexpr int kMessageBoxTextId = 0xFFFF;
// The pause between polls in every wait loop, so a wait can overrun its deadline by up to one
// pause plus one enumeration.
constexpr DWORD kPollMs = 50;

// Reads the thread's last error at the moment it runs and appends it as a number.
std::string LastErrorText(const std::string& what) {
    return what + " failed with error " + std::to_string(GetLastError());
}

// Passed to MatchWindow through EnumWindows' LPARAM; `found` stays null until a window matches.
struct Search {
    DWORD processId;
    const std::wstring* title;
    const wchar_t* className;  // nullptr: any class
    HWND found;
};

// A window must match on every count: owning process, visible, exact title and, when a class is
// given, class. Titles are compared whole, so "Open" does not match "Open file". Returning FALSE
// stops the enumeration at the first match.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window) && WindowText(window) == *search.title &&
        (!search.className || ClassName(window) == search.className)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// Enumerates afresh each round, because the window may not exist yet. The search runs before the
// deadline is checked, so even a zero timeout looks once. With the default 10000 ms that is about
// 200 rounds.
HWND WaitForTopLevel(DWORD processId, const std::wstring& title, const wchar_t* className,
                     DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        Search search{processId, &title, className, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            return search.found;
        }
        if (GetTickCount64() >= deadline) {
            throw DriverError("no window \"" + Utf8(title) + "\" appeared within " +
                              std::to_string(timeoutMs) + " ms");
        }
        Sleep(kPollMs);
    }
}

// The first window of `className` below `parent`, depth first.
HWND FindDescendant(HWND parent, const wchar_t* className) {
    // Each child's own descendants are searched before its next sibling, so a deep match under an
    // earlier child wins over a later direct child.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) == className) return child;
        if (const HWND found = FindDescendant(child, className)) return found;
    }
    return nullptr;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
    // The first call only measures, in wide characters; the sizes are passed explicitly, so no
    // terminating null is counted, and an empty string gives length 0.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
    return text;
}

std::string Utf8(const std::wstring& text) {
    // Measures, then fills, as Wide does, in the opposite direction.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring WindowText(HWND window) {
    // WM_GETTEXT rather than GetWindowText, which does not read controls of other processes.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One more element for the terminating null that WM_GETTEXT writes.
    std::vector<wchar_t> buffer(length + 1);
    SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    // Direct children only, from the top of the z-order down; grandchildren are not included.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

RECT PlaceInParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    // The two POINTs are the rectangle's corners, turned from screen coordinates into the parent's
    // client coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void SetWindowTextOf(HWND window, const std::wstring& text) {
    // Sent rather than posted, so the control has its new text when this returns.
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring HostPath(const std::string& unixPath) {
    // For example "/tmp/a.vbf" becomes "Z:\tmp\a.vbf".
    std::wstring path = L"Z:" + Wide(unixPath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring ClassName(HWND window) {
    // Zeroed, so a failed call gives an empty name; longer names are cut to 255 characters.
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// No handles are inherited; an empty `directory` passes null, so the child starts in the driver's
// current folder.
DrivenProcess::DrivenProcess(const std::wstring& commandLine, const std::wstring& directory) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = commandLine;  // CreateProcessW may write into it
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info_)) {
        throw DriverError(LastErrorText("starting " + Utf8(commandLine)));
    }
}

DrivenProcess::~DrivenProcess() {
    // Only a process that WaitForExit has not seen end is killed, with status 1, and waited on for
    // at most 5 seconds; both handles are closed either way.
    if (!ended_) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

HWND DrivenProcess::WaitForWindow(const std::wstring& title, DWORD timeoutMs) const {
    return WaitForTopLevel(info_.dwProcessId, title, nullptr, timeoutMs);
}

HWND DrivenProcess::WaitForDialog(const std::wstring& caption, DWORD timeoutMs) const {
    return WaitForDialogOf(info_.dwProcessId, caption, timeoutMs);
}

DWORD DrivenProcess::WaitForExit(DWORD timeoutMs) {
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        throw DriverError("the program did not end within " + std::to_string(timeoutMs) + " ms");
    }
    // Set only after a successful wait: on a timeout the throw leaves `ended_` false, and the
    // destructor ends the process.
    ended_ = true;
    DWORD status = 0;
    GetExitCodeProcess(info_.hProcess, &status);
    return status;
}

HWND WaitForDialogOf(DWORD processId, const std::wstring& caption, DWORD timeoutMs) {
    // "#32770" is the window class of Windows' standard dialogs, message boxes and common file
    // dialogs alike.
    return WaitForTopLevel(processId, caption, L"#32770", timeoutMs);
}

std::wstring MessageBoxText(HWND box) {
    const HWND text = GetDlgItem(box, kMessageBoxTextId);
    if (!text) {
        throw DriverError("the dialog \"" + Utf8(WindowText(box)) + "\" is not a message box");
    }
    return WindowText(text);
}

void PressButton(HWND dialog, int id) {
    const HWND button = GetDlgItem(dialog, id);
    if (!button) {
        throw DriverError("the dialog \"" + Utf8(WindowText(dialog)) + "\" has no button " + std::to_string(id));
    }
    // Posted: a button that opens a modal dialog would not return until it is closed.
    PostMessageW(button, BM_CLICK, 0, 0);
}

void Click(HWND control) {
    // Posted, for the same reason as in PressButton. The mouse's own messages, at the
    // control's centre: BM_CLICK reaches buttons only.
    RECT client;
    GetClientRect(control, &client);
    // Client coordinates, as mouse messages carry them: a client area of 100 by 25 gives (50, 12).
    const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    PostMessageW(control, WM_LBUTTONUP, 0, centre);
}

void WaitForForeground(HWND window, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // Only watches; nothing here brings the window forward.
    while (GetForegroundWindow() != window) {
        if (GetTickCount64() >= deadline) {
            throw DriverError("the window \"" + Utf8(WindowText(window)) + "\" did not come to the foreground within " +
                              std::to_string(timeoutMs) + " ms");
        }
        Sleep(kPollMs);
    }
}

void PressKey(WORD virtualKey) {
    // Zeroed strokes leave the scan code and time for the system to fill in, and flags of 0 make
    // the first stroke a key-down.
    INPUT strokes[2] = {};
    for (INPUT& stroke : strokes) {
        stroke.type = INPUT_KEYBOARD;
        stroke.ki.wVk = virtualKey;
    }
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // SendInput returns how many strokes it inserted; anything short of both counts as a failure.
    if (SendInput(2, strokes, sizeof(INPUT)) != 2) {
        throw DriverError(LastErrorText("pressing the key " + std::to_string(virtualKey)));
    }
}

HWND FileNameEdit(HWND openDialog) {
    // The explorer-style dialog has the file name in a combo box (cmb13; Wine's is an
    // extended one, with the edit box two levels down) or, in older templates, an edit box
    // (edt1).
    constexpr int kFileNameCombo = 0x47C;
    constexpr int kFileNameEdit = 0x480;
    // The combo box is tried first, the plain edit box second.
    if (const HWND combo = GetDlgItem(openDialog, kFileNameCombo)) {
        if (const HWND edit = FindDescendant(combo, L"Edit")) return edit;
    }
    if (const HWND edit = GetDlgItem(openDialog, kFileNameEdit)) return edit;
    // The error lists each direct child as class#id, which shows what layout the dialog actually
    // has.
    std::string controls;
    for (HWND child : Children(openDialog)) {
        controls += " " + Utf8(ClassName(child)) + "#" + std::to_string(GetDlgCtrlID(child));
    }
    throw DriverError("the dialog \"" + Utf8(WindowText(openDialog)) + "\" has no file name box among its controls:" +
                      controls);
}

bool ScreenShows(const RECT& area, COLORREF color) {
    const HDC screen = GetDC(nullptr);
    bool found = false;
    // Right and bottom edges are exclusive; the scan goes row by row and stops at the first
    // matching pixel.
    for (LONG y = area.top; y < area.bottom && !found; ++y) {
        for (LONG x = area.left; x < area.right && !found; ++x) {
            found = GetPixel(screen, x, y) == color;
        }
    }
    ReleaseDC(nullptr, screen);
    return found;
}

void SaveScreenshot(const std::wstring& path, RECT area) {
    // A window that was just changed paints when its program next runs its loop; there is
    // no message that tells when it has.
    Sleep(300);
    if (IsRectEmpty(&area)) {
        // An empty area means the whole primary screen.
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up rows, as BMP files store them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded up to
    // 304.
    const DWORD rowBytes = (width * 3 + 3) & ~3u;
    std::vector<char> pixels(size_t{rowBytes} * height);

    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is taken out of the memory DC before GetDIBits, which must not read a bitmap that
    // is selected into a device context.
    SelectObject(memory, previous);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // No colour table comes between the headers and the pixels at 24 bits per pixel.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // The stream's state after all three writes covers a file that failed to open as well as a
    // failed write.
    if (!out) {
        throw DriverError("cannot write the screenshot " + Utf8(path));
    }
}
