/*
 * Plays windows and message boxes on text streams. MakeWindow keeps a copy of each window
 * description, caption changes edit that copy, and RunEventLoop prints it afresh before every line
 * it reads. A handle is the address of the copy in a std::list, whose elements keep their
 * addresses as other windows are made and freed. Every prompt reads whole lines through ReadLine.
 */
#include "toolkit/console/ConsoleBackend.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "toolkit/Encoding.h"
#include "toolkit/Exception.h"

namespace {

// Text is held in CP1251 and is converted for the terminal each time it is printed.
std::string Utf8(const AnsiString& text) { return Cp1251ToUtf8(text.str()); }

// The control that a line of input names: its number from 1 in `controls`, or its name.
ControlDescription* Choice(std::vector<ControlDescription>& controls, const std::string& line) {
    // Both tests run for each control in turn, so an earlier control named "2" wins over the
    // second control's number.
    for (size_t i = 0; i < controls.size(); ++i) {
        if (line == std::to_string(i + 1) || line == controls[i].Name.str()) {
            return &controls[i];
        }
    }
    return nullptr;
}

WindowDescription& Shown(WindowHandle window) { return *static_cast<WindowDescription*>(window); }

}  // namespace

bool ConsoleBackend::ReadLine(std::string& line) {
    if (!std::getline(in_, line)) {
        return false;
    }
    // Drops the CR that CRLF input leaves at the end of a line, so answers compare equal to "q" or
    // to a name.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

void ConsoleBackend::ShowModal(const AnsiString& caption, const AnsiString& text) {
    out_ << '[' << Utf8(caption) << "] " << Utf8(text) << std::endl;
    std::string ignored;
    // Any line, or the end of input, dismisses the box.
    ReadLine(ignored);
}

void ConsoleBackend::ShowMessage(const AnsiString& text, const AnsiString& caption) {
    ShowModal(caption, text);
}

bool ConsoleBackend::ExecuteOpenDialog(const AnsiString& filter, AnsiString& fileName) {
    out_ << "[Open] " << Utf8(filter) << std::endl;
    std::string line;
    // An empty line or the end of input counts as cancelling the dialog.
    if (!ReadLine(line) || line.empty()) {
        return false;
    }
    fileName = line;
    return true;
}

std::string ConsoleBackend::ReadResource(const AnsiString& name) {
    const auto found = resources_.find(name.str());
    if (found == resources_.end()) {
        throw Exception("The program carries no resource " + name.str());
    }
    return found->second;
}

// The terminal has nothing to make: a window is printed afresh, as it is now, each time it
// is shown.
WindowHandle ConsoleBackend::MakeWindow(const WindowDescription& window) {
    windows_.push_back(window);
    return &windows_.back();
}

void ConsoleBackend::FreeWindow(WindowHandle window) {
    windows_.remove_if([window](const WindowDescription& made) { return &made == window; });
}

void ConsoleBackend::SetCaption(WindowHandle window, const AnsiString& caption) { Shown(window).Caption = caption; }

void ConsoleBackend::SetControlCaption(WindowHandle window, size_t control, const AnsiString& caption) {
    // at() throws std::out_of_range for a position beyond the window's controls.
    Shown(window).Controls.at(control).Caption = caption;
}

void ConsoleBackend::RunEventLoop(WindowHandle window) {
    WindowDescription& shown = Shown(window);
    for (;;) {
        out_ << Utf8(shown.Caption) << '\n';
        for (size_t i = 0; i < shown.Controls.size(); ++i) {
            out_ << i + 1 << ") " << shown.Controls[i].Name.str() << ": " << Utf8(shown.Controls[i].Caption) << '\n';
        }
        out_ << "q) close" << std::endl;

        std::string line;
        // The end of input closes the window as "q" does, so a script that runs out of lines ends
        // the loop.
        if (!ReadLine(line) || line == "q" || line == "close") {
            return;
        }
        if (ControlDescription* control = Choice(shown.Controls, line)) {
            control->Click();
        } else if (!line.empty()) {
            out_ << "No such choice: " << line << std::endl;
        }
    }
}

void ConsoleBackend::ShowException(const AnsiString& message) { ShowModal("Exception", message); }

void ConsoleBackend::ExecuteShell(WindowHandle, const AnsiString& operation, const AnsiString& file,
                                  const AnsiString&, const AnsiString&, int) {
    // Tests run this; no browser is started.
    out_ << "[Shell] " << Utf8(operation) << ' ' << Utf8(file) << std::endl;
}
