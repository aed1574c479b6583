// The Windows program as a person uses it: its window, a conversion through the open
// dialog, a cancelled dialog, the keyboard and the web link, checked from the outside
// through the Win32 API.
//
// Arguments (as the build gives them, Unix paths): the program, the marker program (it
// leaves a sign beside itself when it runs), and the folder that keeps the screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/unit/VbfBuilders.h"
#include "tests/windows/WindowDriver.h"

namespace {

std::wstring programPath;
std::filesystem::path markerPath;
std::filesystem::path artefacts;

const std::wstring kTitle = L"Tessarin v-1.1";
// The caption's Windows-1251 bytes read as Cyrillic whatever the ANSI code page is (Wine
// takes it from the locale: 1252 under C.UTF-8).
const std::wstring kReportCaption = L"\u0421\u043e\u043e\u0431\u0449\u0435\u043d\u0438\u0435";  // Сообщение

// Two blocks with a gap between them, which the image fills with zeros.
const std::string kInput = kHeader + Block(6, "\xAA\xBB") +
                           Block(0, std::string("\x01\x02\x03\x04", 4));
const std::string kImage = std::string("\x01\x02\x03\x04\x00\x00\xAA\xBB", 8);

// The visible top-level windows of the program that shows `window`.
struct VisibleCount {
    DWORD process;
    size_t windows;
};

// A function of the system's calling convention, which a lambda is not in 32 bits.
BOOL CALLBACK CountIfVisible(HWND each, LPARAM param) {
    auto& count = *reinterpret_cast<VisibleCount*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(each, &process);
    if (process == count.process && IsWindowVisible(each)) ++count.windows;
    return TRUE;
}

size_t VisibleWindowsOf(HWND window) {
    VisibleCount count{0, 0};
    GetWindowThreadProcessId(window, &count.process);
    EnumWindows(CountIfVisible, reinterpret_cast<LPARAM>(&count));
    return count.windows;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

// The program in a scratch folder of its own, which is its current directory.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("tessarin-window-" + std::to_string(GetCurrentProcessId()) + "-" + test->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        program_.reset();  // ends a program that a failed test left running
        // What the shell started for the label's address (a browser) may still hold the folder
        // as its current one for a moment, on a busy machine for seconds.
        std::error_code error;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::filesystem::remove_all(folder_, error);
            if (!error) return;
            Sleep(200);
        }
        ADD_FAILURE() << "cannot remove " << folder_.string() << ": " << error.message();
    }

    HWND Start() {
        program_ = std::make_unique<DrivenProcess>(L"\"" + programPath + L"\"", folder_.wstring());
        return program_->WaitForWindow(kTitle);
    }

    // Clicks Button1 and answers its prompt; gives the open dialog.
    HWND OpenDialogFromButton(HWND window) {
        Click(Control(window, L"Button"));
        const HWND prompt = program_->WaitForDialog(L"Message");
        EXPECT_EQ(MessageBoxText(prompt), L"Open file");
        Shot(L"open-file");
        PressButton(prompt, IDOK);
        return program_->WaitForDialog(L"Open");
    }

    // The one control of `className` on the window.
    HWND Control(HWND window, const std::wstring& className) {
        for (HWND child : Children(window)) {
            if (ClassName(child) == className) return child;
        }
        throw DriverError("the window has no " + Utf8(className));
    }

    void Shot(const std::wstring& name) {
        std::filesystem::create_directories(artefacts);
        SaveScreenshot((artefacts / (name + L".bmp")).wstring());
    }

    std::vector<std::wstring> FilesWritten() const {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().wstring());
        }
        return names;
    }

    std::filesystem::path folder_;
    std::unique_ptr<DrivenProcess> program_;
};

TEST_F(WindowTest, ShowsTheLayoutAndEndsWithStatusZeroWhenClosed) {
    const HWND window = Start();
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_TRUE(SameRect(outer, {431, 142, 431 + 251, 142 + 237})) << Describe(outer);

    const HWND button = Control(window, L"Button");
    EXPECT_EQ(WindowText(button), L"Convert VBF to BIN");
    EXPECT_TRUE(SameRect(PlaceInParent(button), {64, 56, 64 + 113, 56 + 33})) << Describe(PlaceInParent(button));
    EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_TABSTOP);

    const HWND label = Control(window, L"Static");
    EXPECT_EQ(WindowText(label), L"www.example.com");
    EXPECT_TRUE(SameRect(PlaceInParent(label), {40, 144, 40 + 148, 144 + 24})) << Describe(PlaceInParent(label));
    EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOTIFY) << "the label does not report clicks";

    // The label in navy, on the button-face colour of the form.
    Sleep(300);  // time to paint
    RECT labelOnScreen;
    GetWindowRect(label, &labelOnScreen);
    EXPECT_TRUE(ScreenShows(labelOnScreen, RGB(0, 0, 128))) << "no navy text in the label";
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(ScreenShows({client.left, client.top, client.left + 4, client.top + 4}, GetSysColor(COLOR_BTNFACE)))
        << "the form is not in the button-face colour";

    Shot(L"main-window");
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_->WaitForExit(), 0u);
    EXPECT_TRUE(FilesWritten().empty());
}

// Each control's text, measured in the font of the window's layout, fits the control: no text
// is clipped with the fonts this prefix has. A font handle is the program's own, so the test
// makes the same fonts.
TEST_F(WindowTest, EachControlsTextFitsTheControl) {
    struct Font {
        const wchar_t* className;
        int height;
    };
    const Font fonts[] = {{L"Button", -11}, {L"Static", -19}};
    const HWND window = Start();
    for (const Font& font : fonts) {
        const HWND control = Control(window, font.className);
        const std::wstring text = WindowText(control);
        const HFONT made = CreateFontW(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
        const HDC dc = GetDC(control);
        const HGDIOBJ previous = SelectObject(dc, made);
        SIZE extent{};
        const bool measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        DeleteObject(made);
        RECT client;
        GetClientRect(control, &client);
        ASSERT_TRUE(measured) << "cannot measure the text of the " << Utf8(font.className);
        EXPECT_LE(extent.cx, client.right) << Utf8(text) << " is wider than its " << Utf8(font.className);
        EXPECT_LE(extent.cy, client.bottom) << Utf8(text) << " is taller than its " << Utf8(font.className);
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_->WaitForExit(), 0u);
}

TEST_F(WindowTest, ConvertsTheFileTypedIntoTheOpenDialog) {
    // The input in a folder of its own: the image goes to the program's current directory,
    // not beside the input.
    const auto input = folder_ / "input" / "flash.vbf";
    std::filesystem::create_directory(input.parent_path());
    std::ofstream(input, std::ios::binary) << kInput;
    const HWND window = Start();

    const HWND dialog = OpenDialogFromButton(window);
    SetWindowTextOf(FileNameEdit(dialog), input.wstring());
    Shot(L"open-dialog");
    PressButton(dialog, IDOK);

    const HWND report = program_->WaitForDialog(kReportCaption);
    EXPECT_EQ(MessageBoxText(report), L"Converting vbf - ok");
    Shot(L"converted");
    {
        // Closed again at once: an image held open cannot be replaced by the next run.
        std::ifstream image(folder_ / "flash.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(image), {}), kImage);
    }
    EXPECT_FALSE(std::filesystem::exists(input.parent_path() / "flash.bin"));
    PressButton(report, IDOK);

    // Back to the window, with the focus on its button again: Enter starts the next run,
    // which converts the file confirmed before when its dialog is cancelled.
    EXPECT_EQ(program_->WaitForWindow(kTitle), window);
    WaitForForeground(window);
    PressKey(VK_RETURN);
    const HWND prompt = program_->WaitForDialog(L"Message");
    EXPECT_EQ(MessageBoxText(prompt), L"Open file");
    PressButton(prompt, IDOK);
    PressButton(program_->WaitForDialog(L"Open"), IDCANCEL);
    PressButton(program_->WaitForDialog(kReportCaption), IDOK);

    // The window stays until it is closed.
    WaitForForeground(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_->WaitForExit(), 0u);
}

struct Keys {
    const char* name;
    std::vector<WORD> pressed;
};

void PrintTo(const Keys& keys, std::ostream* out) { *out << keys.name; }

class KeyboardTest : public WindowTest, public testing::WithParamInterface<Keys> {};

// From the start the button has the focus; Tab stays on it, for the label takes none.
TEST_P(KeyboardTest, RightAfterStartTheKeysPressTheButton) {
    WaitForForeground(Start());
    for (WORD key : GetParam().pressed) PressKey(key);
    EXPECT_EQ(MessageBoxText(program_->WaitForDialog(L"Message")), L"Open file");
}

const Keys kKeys[] = {
    {"Enter", {VK_RETURN}},
    {"Space", {VK_SPACE}},
    {"TabThenEnter", {VK_TAB, VK_RETURN}},
};

INSTANTIATE_TEST_SUITE_P(Table, KeyboardTest, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The shell takes a name for a file in the current folder before it takes it for a web
// address, and ".com" names a program. The folder holds a program of the address's name.
TEST_F(WindowTest, LabelClickRunsNoProgramNamedLikeTheAddressAndShowsNothing) {
    std::filesystem::copy_file(markerPath, folder_ / "www.example.com");
    const HWND window = Start();

    Click(Control(window, L"Static"));

    // Nothing to wait for: whatever the shell does, the program shows nothing; and a program
    // that the shell started leaves its sign well within this time (a tenth of a second here).
    Sleep(1500);
    EXPECT_EQ(FilesWritten(), std::vector<std::wstring>{L"www.example.com"}) << "the planted program ran";
    EXPECT_EQ(VisibleWindowsOf(window), 1u);
    EXPECT_EQ(WindowText(window), kTitle);
    EXPECT_EQ(WindowText(Control(window, L"Static")), L"www.example.com");
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_->WaitForExit(), 0u);
}

TEST_F(WindowTest, CancelledDialogEndsTheProgramAfterItsMessage) {
    const HWND window = Start();

    PressButton(OpenDialogFromButton(window), IDCANCEL);

    const HWND error = program_->WaitForDialog(L"Message");
    EXPECT_EQ(MessageBoxText(error), L"Error open file");
    PressButton(error, IDOK);
    EXPECT_EQ(program_->WaitForExit(), 0u);
    EXPECT_TRUE(FilesWritten().empty());
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_tests <tessarin.exe> <marker.exe> <screenshot folder>\n");
        return 2;
    }
    programPath = HostPath(argv[1]);
    markerPath = std::filesystem::path(HostPath(argv[2]));
    artefacts = std::filesystem::path(HostPath(argv[3]));
    return RUN_ALL_TESTS();
}
