// The Win32 backend in this process, with real windows: what happens when Windows refuses to
// make a form's window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>

#include "Exception.h"
#include "Forms.h"
#include "Win32Backend.h"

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

struct Refusal {
    const char* name;
    UINT message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedWindowTest : public testing::TestWithParam<Refusal> {
protected:
    void SetUp() override { SetBackend(&backend_); }
    void TearDown() override { SetBackend(nullptr); }

private:
    Win32Backend backend_;
};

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
