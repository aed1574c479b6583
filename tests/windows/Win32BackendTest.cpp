// The Win32 backend in this process, with real windows: what happens when Windows refuses to
// make a form's window, the keyboard on a form of several controls, and captions changed on
// the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Exception.h"
#include "toolkit/Forms.h"
#include "toolkit/win32/Win32Backend.h"
#include "tests/windows/WindowDriver.h"

namespace {

// While a watch is on, freed blocks are kept rather than given back to the heap, so that a
// block freed a second time is found among them and counted. Freed twice in the heap itself,
// it corrupts the heap, which may crash at some later moment or never.
class FreeWatch {
public:
    FreeWatch() { current = this; }
    ~FreeWatch() {
        current = nullptr;
        for (size_t i = 0; i < count_; ++i) std::free(kept_[i]);
    }
    FreeWatch(const FreeWatch&) = delete;
    FreeWatch& operator=(const FreeWatch&) = delete;

    int DoubleFrees() const { return doubleFrees_; }

    // Takes `block` off the caller's hands; false when it is the heap's to free.
    static bool Keep(void* block) {
        FreeWatch* watch = current;
        if (!watch || !block) return false;
        for (size_t i = 0; i < watch->count_; ++i) {
            if (watch->kept_[i] == block) {
                ++watch->doubleFrees_;
                return true;
            }
        }
        if (watch->count_ == kCapacity) return false;
        watch->kept_[watch->count_++] = block;
        return true;
    }

private:
    static constexpr size_t kCapacity = 4096;
    static inline FreeWatch* current = nullptr;
    void* kept_[kCapacity];
    size_t count_ = 0;
    int doubleFrees_ = 0;
};

}  // namespace

// Every delete of the program, the toolkit's included, comes through here.
void operator delete(void* block) noexcept {
    if (!FreeWatch::Keep(block)) std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

// Makes the creation of the next window on this thread fail at `refused` (WM_NCCREATE or
// WM_CREATE), after the form's window procedure has seen the message: by then the window
// has been handed its state.
class RefusedWindow {
public:
    explicit RefusedWindow(UINT refused) {
        refused_ = refused;
        formProc_ = nullptr;
        hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~RefusedWindow() { UnhookWindowsHookEx(hook_); }
    RefusedWindow(const RefusedWindow&) = delete;
    RefusedWindow& operator=(const RefusedWindow&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        // The first window made is the form's; Windows may make others for it (an input
        // method's), which keep their own procedure.
        if (code == HCBT_CREATEWND && !formProc_) {
            formProc_ = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(reinterpret_cast<HWND>(wParam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Refuse)));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK Refuse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const LRESULT result = CallWindowProcW(formProc_, window, message, wParam, lParam);
        if (message != refused_) return result;
        return message == WM_CREATE ? -1 : FALSE;
    }

    static inline UINT refused_ = 0;
    static inline WNDPROC formProc_ = nullptr;
    HHOOK hook_;
};

class Win32BackendTest : public testing::Test {
protected:
    void SetUp() override {
        SetBackend(&backend_);
        SetWindowBackend(&backend_);
    }
    void TearDown() override {
        SetBackend(nullptr);
        SetWindowBackend(nullptr);
    }

    Win32Backend backend_;
};

struct Refusal {
    const char* name;
    UINT message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedWindowTest : public Win32BackendTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedWindowTest, IsAnExceptionWithTheWindowsErrorAndFreesTheWindowsStateOnce) {
    TForm form(nullptr);
    form.Name = "Form1";
    std::string message = "no exception";
    {
        FreeWatch watch;
        try {
            RefusedWindow refused(GetParam().message);
            form.Handle();
        } catch (const Exception& exception) {
            message = exception.Message.str();
        }
        EXPECT_EQ(watch.DoubleFrees(), 0);
    }
    EXPECT_TRUE(std::regex_match(message, std::regex(R"(Making the window Form1 failed \(Windows error \d+\))")))
        << message;
    EXPECT_FALSE(form.HandleAllocated());

    // Nothing of the failure stays behind: the next window is made.
    EXPECT_TRUE(IsWindow(static_cast<HWND>(form.Handle())));
}

const Refusal kRefusals[] = {
    {"AtNcCreate", WM_NCCREATE},
    {"AtCreate", WM_CREATE},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedWindowTest, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A control on `form`, named and captioned `name`, as a layout would make it.
template <class TControlClass>
TControlClass* Add(TForm& form, const char* name, int top) {
    auto* control = new TControlClass(&form);  // the form owns it
    control->Name = name;
    control->Caption = name;
    control->Parent = &form;
    control->Left = 10;
    control->Top = top;
    control->Width = 100;
    control->Height = 25;
    return control;
}

// Two buttons made in the opposite of their tab order, and a label. Each button shows a box.
TEST_F(Win32BackendTest, TheKeyboardGoesByTabOrderPastTheLabelAndFindsTheFocusWhereItWasAfterABox) {
    TForm form(nullptr);
    form.Caption = "Keyboard";
    form.Width = 200;
    form.Height = 200;
    TButton* second = Add<TButton>(form, "Second", 10);
    second->TabOrder = 1;
    Add<TLabel>(form, "Label", 50);
    TButton* first = Add<TButton>(form, "First", 90);
    std::vector<std::string> pressed;
    for (TButton* button : {first, second}) {
        button->OnClick = [this, &pressed](TObject* sender) {
            pressed.push_back(static_cast<TButton*>(sender)->Name.str());
            backend_.ShowMessage("Pressed", "Box");
        };
    }
    const auto window = static_cast<HWND>(form.Handle());

    // The user, on a thread of their own while the window's loop runs on this one.
    std::string failure;
    std::thread user([window, &failure] {
        const auto answerBox = [window] {
            PressButton(WaitForDialogOf(GetCurrentProcessId(), L"Box"), IDOK);
            WaitForForeground(window);
        };
        try {
            WaitForForeground(window);
            PressKey(VK_RETURN);  // First has the focus
            answerBox();
            PressKey(VK_TAB);  // to Second
            PressKey(VK_RETURN);
            answerBox();
            PressKey(VK_RETURN);  // Second has the focus again
            answerBox();
            PressKey(VK_TAB);  // past the label, round to First
            PressKey(VK_RETURN);
            answerBox();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    backend_.RunEventLoop(window);
    user.join();

    EXPECT_EQ(failure, "");
    EXPECT_EQ(pressed, (std::vector<std::string>{"First", "Second", "Second", "First"}));
}

std::wstring TextOf(HWND window) {
    wchar_t text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

// The backend finds a control by its position among the form's controls: here the button
// comes after the label.
TEST_F(Win32BackendTest, ACaptionChangedOnTheScreenReachesTheTitleOrItsOwnControl) {
    TForm form(nullptr);
    Add<TLabel>(form, "Label", 10);
    TButton* button = Add<TButton>(form, "Button", 50);
    const auto window = static_cast<HWND>(form.Handle());
    form.Caption = "Title";
    button->Caption = "Stop";
    EXPECT_EQ(TextOf(window), L"Title");
    EXPECT_EQ(TextOf(FindWindowExW(window, nullptr, L"Button", nullptr)), L"Stop");
    EXPECT_EQ(TextOf(FindWindowExW(window, nullptr, L"Static", nullptr)), L"Label");
}

}  // namespace
