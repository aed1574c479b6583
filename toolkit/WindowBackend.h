#pragma once
// What the toolkit's forms ask of a user interface that has windows: their layouts, their
// windows and the event loop, the exception box and the shell. One implementation per
// platform (the terminal and Win32); forms reach the one in use through
// CurrentWindowBackend(). A backend receives what it shows as data, never the forms and
// controls themselves.
//
// The names here stay clear of the Windows headers' macros (CreateWindow, SetWindowText,
// ShellExecute, LoadResource...), so that the Win32 backend can include both.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/AnsiString.h"
#include "toolkit/Graphics.h"

// A window made by the backend (an HWND on Windows); null for none.
using WindowHandle = void*;

enum class ControlKind {
    Button,  // a push button; the keyboard reaches it by its TabOrder
    Label,   // a text that takes clicks but never the keyboard focus
    Form,    // a form placed on another form; the Win32 backend refuses to show one
};

// A control as its window shows it. Left, Top, Width and Height place it in the client
// area of its window.
struct ControlDescription {
    ControlKind Kind = ControlKind::Label;
    AnsiString Name;
    AnsiString Caption;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TFont Font;
    // Position in the keyboard order of the window, from 0 (buttons).
    int TabOrder = 0;
    // What a click of the user on the control runs.
    std::function<void()> Click;
};

// A form's window. Left, Top, Width and Height are its outer rectangle on the screen, frame
// included.
struct WindowDescription {
    AnsiString Name;
    AnsiString Caption;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TColor Color = clBtnFace;
    std::vector<ControlDescription> Controls;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // The data of the program's resource `name` (a form layout): an RCDATA resource on
    // Windows, compiled into the program elsewhere. Throws Exception when there is none.
    virtual std::string ReadResource(const AnsiString& name) = 0;
    // Makes a window, not yet shown, with its controls in the order given. Returns its
    // handle; throws Exception when the window cannot be made.
    virtual WindowHandle MakeWindow(const WindowDescription& window) = 0;
    // Destroys a window made by MakeWindow, with its controls.
    virtual void FreeWindow(WindowHandle window) = 0;
    // Shows `caption` in the title bar of `window`.
    virtual void SetCaption(WindowHandle window, const AnsiString& caption) = 0;
    // Shows `caption` on a control of `window`: the one at position `control` of the
    // description that made the window.
    virtual void SetControlCaption(WindowHandle window, size_t control, const AnsiString& caption) = 0;
    // Shows `window` and dispatches the user's clicks until the user closes it; then
    // returns. Where there is a keyboard, the first control in TabOrder that takes the focus
    // (a button) has it when the window appears, Tab moves it on by TabOrder, Enter and Space
    // press the button that has it, and a modal box or dialog gives it back to the control
    // that had it when it closes.
    virtual void RunEventLoop(WindowHandle window) = 0;
    // Shows the message of an exception, modally; returns once dismissed.
    virtual void ShowException(const AnsiString& message) = 0;
    // Hands `file` (a document or a web address) to the program the system has registered
    // for it, for `operation` ("open"), as ShellExecute does. `owner` is the window asking;
    // `showCommand` tells how the program's window appears (1: normal). Empty `parameters`
    // and `directory` mean none. Failures are silent: nothing is reported.
    virtual void ExecuteShell(WindowHandle owner, const AnsiString& operation, const AnsiString& file,
                              const AnsiString& parameters, const AnsiString& directory,
                              int showCommand) = 0;
};

// The window backend in use; throws Exception when none has been installed.
WindowBackend& CurrentWindowBackend();
// Installs `backend` (not owned) for the rest of the process, or removes it with nullptr.
void SetWindowBackend(WindowBackend* backend);
