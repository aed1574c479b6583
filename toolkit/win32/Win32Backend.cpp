#include "toolkit/win32/Win32Backend.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Exception.h"

namespace {

const wchar_t kFormClass[] = L"TessarinForm";
constexpr UINT kFirstControlId = 100;

// The program's texts are Windows-1251 bytes, whatever code page the system uses.
constexpr UINT kTextCodePage = 1251;

std::wstring ToWide(const std::string& text, UINT codePage) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string FromWide(const std::wstring& text, UINT codePage) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(length, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::wstring Text(const AnsiString& text) { return ToWide(text.str(), kTextCodePage); }

// Null for an empty text, as the shell wants for "none".
const wchar_t* TextOrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

[[noreturn]] void Fail(const std::string& what) {
    throw Exception(what + " failed (Windows error " + std::to_string(GetLastError()) + ")");
}

COLORREF ColorOf(TColor color) {
    return (color & clSystemColor) ? GetSysColor(static_cast<int>(color & ~clSystemColor)) : color;
}

HFONT MakeFont(const TFont& font) {
    return CreateFontW(font.Height, 0, 0, 0, (font.Style & fsBold) ? FW_BOLD : FW_NORMAL,
                       (font.Style & fsItalic) != 0, (font.Style & fsUnderline) != 0,
                       (font.Style & fsStrikeOut) != 0, font.Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Text(font.Name).c_str());
}

// A control's window and what it shows.
struct ShownControl {
    HWND window;
    ControlDescription control;
};

// What the window procedure needs of a form's window; freed with the window.
struct FormWindow {
    HBRUSH background = nullptr;
    // In the order of the window's description.
    std::vector<ShownControl> controls;
    std::vector<HFONT> fonts;
    bool endsEventLoop = false;
    // The control that the form passes the keyboard focus on to whenever it gets it: the
    // first in tab order, then the one that had the focus when the form was last left.
    HWND focus = nullptr;

    ~FormWindow() {
        for (HFONT font : fonts) DeleteObject(font);
        if (background) DeleteObject(background);
    }

    const ControlDescription* ControlOf(HWND child) const {
        for (const ShownControl& shown : controls) {
            if (shown.window == child) return &shown.control;
        }
        return nullptr;
    }
};

FormWindow* StateOf(HWND window) { return reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // From here on the window owns its state: WM_NCDESTROY frees it, also when the
        // creation fails after this message.
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto& maker = *static_cast<std::unique_ptr<FormWindow>*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(maker.release()));
    }
    FormWindow* state = StateOf(window);
    if (!state) return DefWindowProcW(window, message, wParam, lParam);

    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, state->background);
        return 1;
    }
    case WM_CTLCOLORSTATIC:
        // A label shows its font's colour on the form's background.
        if (const ControlDescription* control = state->ControlOf(reinterpret_cast<HWND>(lParam))) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ColorOf(control->Font.Color));
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(state->background);
        }
        break;
    case WM_COMMAND:
        // BN_CLICKED from a button, STN_CLICKED from a label: the same code.
        if (HIWORD(wParam) == BN_CLICKED) {
            if (const ControlDescription* control = state->ControlOf(reinterpret_cast<HWND>(lParam))) {
                control->Click();
                return 0;
            }
        }
        break;
    case WM_SETFOCUS:
        // As a dialog does: Windows gives the focus to the form when it is shown and whenever
        // it is active again (after a modal box, or another program), and the form gives it
        // to its control.
        if (state->focus) {
            SetFocus(state->focus);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // Left for a modal box or another program.
        if (LOWORD(wParam) == WA_INACTIVE && state->ControlOf(GetFocus())) state->focus = GetFocus();
        break;
    case DM_GETDEFID: {
        // Asked when Enter is pressed: the button with the focus is the one that Enter
        // presses (Space presses it by itself).
        const ControlDescription* focused = state->ControlOf(GetFocus());
        if (focused && focused->Kind == ControlKind::Button) {
            return MAKELRESULT(GetDlgCtrlID(GetFocus()), DC_HASDEFID);
        }
        break;
    }
    case WM_DESTROY:
        if (state->endsEventLoop) PostQuitMessage(0);
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete state;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterFormClass(HINSTANCE instance) {
    static const bool registered = [instance] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FormProc;
        windowClass.hInstance = instance;
        // The program's icon, when it carries one.
        windowClass.hIcon = LoadIconW(instance, L"MAINICON");
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kFormClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered) Fail("Registering the form's window class");
}

// Buttons are made with WS_TABSTOP; the keyboard visits them in their z-order, which is set
// here from their TabOrder. The first of them takes the focus when the window is shown.
void ApplyTabOrder(FormWindow& state) {
    std::vector<const ShownControl*> buttons;
    for (const ShownControl& shown : state.controls) {
        if (shown.control.Kind == ControlKind::Button) buttons.push_back(&shown);
    }
    std::stable_sort(buttons.begin(), buttons.end(), [](const ShownControl* a, const ShownControl* b) {
        return a->control.TabOrder < b->control.TabOrder;
    });
    HWND previous = HWND_TOP;
    for (const ShownControl* button : buttons) {
        SetWindowPos(button->window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = button->window;
    }
    if (!buttons.empty()) state.focus = buttons.front()->window;
}

struct ControlWindow {
    const wchar_t* className;
    DWORD style;
};

// The window class and style that show a control of `kind`: a push button, or a text that
// reports clicks (SS_NOTIFY) and takes the system's arrow cursor. Null class: no way to show
// it.
ControlWindow WindowFor(ControlKind kind) {
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case ControlKind::Button:
        return {L"BUTTON", kChild | WS_TABSTOP | BS_PUSHBUTTON};
    case ControlKind::Label:
        return {L"STATIC", kChild | SS_LEFT | SS_NOTIFY};
    case ControlKind::Form:
        break;
    }
    return {nullptr, 0};
}

void MakeControls(HWND window, FormWindow& state, const std::vector<ControlDescription>& controls,
                  HINSTANCE instance) {
    UINT id = kFirstControlId;
    for (const ControlDescription& control : controls) {
        const ControlWindow kind = WindowFor(control.Kind);
        if (!kind.className) {
            throw Exception("The Windows form cannot show the control " + control.Name.str());
        }
        const HWND child = CreateWindowExW(0, kind.className, Text(control.Caption).c_str(), kind.style, control.Left,
                                           control.Top, control.Width, control.Height, window,
                                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id++)), instance, nullptr);
        if (!child) Fail("Making the control " + control.Name.str());
        state.controls.push_back({child, control});
        const HFONT font = MakeFont(control.Font);
        state.fonts.push_back(font);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ApplyTabOrder(state);
}

// "vbf|*.vbf" -> "vbf\0*.vbf\0\0": descriptions and patterns as the dialog wants them.
std::wstring DialogFilter(const AnsiString& filter) {
    std::wstring pairs = Text(filter);
    std::replace(pairs.begin(), pairs.end(), L'|', L'\0');
    return pairs + L'\0' + L'\0';
}

}  // namespace

WindowHandle Win32Backend::OwnerWindow() const {
    return running_ && IsWindow(static_cast<HWND>(running_)) ? running_ : nullptr;
}

void Win32Backend::ShowMessage(const AnsiString& text, const AnsiString& caption) {
    MessageBoxW(static_cast<HWND>(OwnerWindow()), Text(text).c_str(), Text(caption).c_str(), MB_OK);
}

bool Win32Backend::ExecuteOpenDialog(const AnsiString& filter, AnsiString& fileName) {
    const std::wstring filters = DialogFilter(filter);
    // The dialog opens on the path last confirmed, as it came back from the dialog.
    std::wstring path = ToWide(fileName.str(), CP_ACP);
    path.resize(std::max<size_t>(path.size(), 32768), L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = static_cast<HWND>(OwnerWindow());
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    // The dialog would otherwise make the chosen file's folder the current directory, and
    // the image would land beside the input instead of where the program was started.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) {
        return false;
    }
    // The conversion opens the file with fopen, which takes ANSI paths.
    fileName = FromWide(path.c_str(), CP_ACP);
    return true;
}

std::string Win32Backend::ReadResource(const AnsiString& name) {
    const HRSRC found = FindResourceW(nullptr, Text(name).c_str(), reinterpret_cast<LPCWSTR>(RT_RCDATA));
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        throw Exception("The program carries no resource " + name.str());
    }
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

WindowHandle Win32Backend::MakeWindow(const WindowDescription& description) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterFormClass(instance);

    // The state is this function's until the window takes it at WM_NCCREATE; a creation
    // that fails before that message leaves it here.
    auto state = std::make_unique<FormWindow>();
    state->background = CreateSolidBrush(ColorOf(description.Color));
    // Left, Top, Width and Height are the outer rectangle, frame included, as the
    // window is created.
    const HWND window =
        CreateWindowExW(0, kFormClass, Text(description.Caption).c_str(), WS_OVERLAPPEDWINDOW, description.Left,
                        description.Top, description.Width, description.Height, nullptr, nullptr, instance, &state);
    if (!window) Fail("Making the window " + description.Name.str());
    try {
        MakeControls(window, *StateOf(window), description.Controls, instance);
    } catch (...) {
        DestroyWindow(window);
        throw;
    }
    return window;
}

void Win32Backend::FreeWindow(WindowHandle window) {
    if (IsWindow(static_cast<HWND>(window))) DestroyWindow(static_cast<HWND>(window));
}

void Win32Backend::SetCaption(WindowHandle window, const AnsiString& caption) {
    SetWindowTextW(static_cast<HWND>(window), Text(caption).c_str());
}

void Win32Backend::SetControlCaption(WindowHandle window, size_t control, const AnsiString& caption) {
    const FormWindow* state = StateOf(static_cast<HWND>(window));
    if (state && control < state->controls.size()) {
        SetWindowTextW(state->controls[control].window, Text(caption).c_str());
    }
}

void Win32Backend::RunEventLoop(WindowHandle handle) {
    const auto window = static_cast<HWND>(handle);
    StateOf(window)->endsEventLoop = true;
    running_ = window;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and the Enter key move between and press the controls, as in a dialog.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    running_ = nullptr;
}

void Win32Backend::ShowException(const AnsiString& message) {
    MessageBoxW(static_cast<HWND>(OwnerWindow()), Text(message).c_str(), L"Exception", MB_OK | MB_ICONSTOP);
}

void Win32Backend::ExecuteShell(WindowHandle owner, const AnsiString& operation, const AnsiString& file,
                                const AnsiString& parameters, const AnsiString& directory, int showCommand) {
    const std::wstring parametersText = Text(parameters);
    const std::wstring directoryText = Text(directory);
    // The result is not looked at: a shell that cannot open the file reports nothing.
    ShellExecuteW(static_cast<HWND>(owner), Text(operation).c_str(), Text(file).c_str(), TextOrNull(parametersText),
                  TextOrNull(directoryText), showCommand);
}
