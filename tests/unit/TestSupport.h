#pragma once
// Shared fixtures of the unit tests: a backend that records what the user would see and
// answers dialogs from a script (its windows are records and its event loop returns at
// once), a scratch folder that is the current directory, and a builder for VBF files.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "toolkit/Backend.h"
#include "toolkit/Encoding.h"
#include "toolkit/Exception.h"
#include "tests/unit/VbfBuilders.h"
#include "toolkit/WindowBackend.h"
#include "vbf/platform/FileSystem.h"

class RecordingBackend : public Backend, public WindowBackend {
public:
    void ShowMessage(const AnsiString& text, const AnsiString& caption) override {
        messages.push_back("[" + Cp1251ToUtf8(caption.str()) + "] " + Cp1251ToUtf8(text.str()));
    }
    bool ExecuteOpenDialog(const AnsiString&, AnsiString& fileName) override {
        if (dialogAnswers.empty() || dialogAnswers.front().empty()) {
            if (!dialogAnswers.empty()) dialogAnswers.pop_front();
            return false;
        }
        fileName = dialogAnswers.front();
        dialogAnswers.pop_front();
        return true;
    }

    std::string ReadResource(const AnsiString& name) override {
        const auto found = resources.find(name.str());
        if (found == resources.end()) throw Exception("No resource " + name.str());
        return found->second;
    }
    WindowHandle MakeWindow(const WindowDescription& window) override {
        windowsMade.push_back(window);
        return &windowsMade.back();
    }
    void FreeWindow(WindowHandle window) override { windowsFreed.push_back(window); }
    void SetCaption(WindowHandle window, const AnsiString& caption) override {
        Made(window).Caption = caption;
        captionsSet.push_back({window, "", caption.str()});
    }
    void SetControlCaption(WindowHandle window, size_t control, const AnsiString& caption) override {
        ControlDescription& shown = Made(window).Controls.at(control);
        shown.Caption = caption;
        captionsSet.push_back({window, shown.Name.str(), caption.str()});
    }
    void RunEventLoop(WindowHandle window) override {
        eventLoops.push_back(Made(window).Caption.str());
        if (onEventLoop) onEventLoop(window);
    }
    void ShowException(const AnsiString& message) override {
        messages.push_back("[Exception] " + Cp1251ToUtf8(message.str()));
    }
    void ExecuteShell(WindowHandle owner, const AnsiString& operation, const AnsiString& file,
                      const AnsiString& parameters, const AnsiString& directory, int showCommand) override {
        messages.push_back("[Shell] " + operation.str() + " " + file.str());
        shellRequests.push_back({owner, parameters.str(), directory.str(), showCommand});
    }

    // `control`: the name of the control retitled; empty for the window's title.
    struct CaptionSet { WindowHandle window; std::string control; std::string caption; };
    struct ShellRequest { WindowHandle owner; std::string parameters, directory; int showCommand; };

    std::vector<std::string> messages;    // "[caption] text", as UTF-8, and the lines below
    std::deque<std::string> dialogAnswers;  // an empty answer cancels
    std::map<std::string, std::string> resources;
    std::deque<WindowDescription> windowsMade;  // a window's handle is its element's address
    std::vector<WindowHandle> windowsFreed;
    std::vector<CaptionSet> captionsSet;
    std::vector<std::string> eventLoops;  // the form's caption as each loop starts
    std::function<void(WindowHandle)> onEventLoop;
    std::vector<ShellRequest> shellRequests;

private:
    static WindowDescription& Made(WindowHandle window) { return *static_cast<WindowDescription*>(window); }
};

// Whether the suite runs on Windows, where some failures cannot be staged (see below).
#ifdef _WIN32
inline constexpr bool kWindowsHost = true;
#else
inline constexpr bool kWindowsHost = false;
#endif

// Names this run's scratch folders; the random part keeps concurrent runs apart. A death
// test in the threadsafe style (the only style on Windows) runs the test again in a child
// process. The child inherits the tag through the environment, so it works in the parent's
// folder, where the parent then checks what the child left behind.
inline const std::string& ScratchTag() {
    static const std::string tag = [] {
        if (const char* inherited = std::getenv("TESSARIN_SCRATCH_TAG")) {
            return std::string(inherited);
        }
        const std::string made = std::to_string(std::random_device{}());
        static std::string entry;  // putenv keeps the pointer
        entry = "TESSARIN_SCRATCH_TAG=" + made;
        putenv(entry.data());
        return made;
    }();
    return tag;
}

// Installs a RecordingBackend (as both backends) and makes a scratch folder the current directory.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "tessarin-" + ScratchTag() + "-" + info->test_suite_name() + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';  // parameterised test names hold slashes
        }
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        SetBackend(&backend);
        SetWindowBackend(&backend);
    }
    void TearDown() override {
        SetBackend(nullptr);
        SetWindowBackend(nullptr);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    RecordingBackend backend;

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

#ifndef _WIN32
// Writes fail past a file size limit, with EFBIG, once its signal is ignored; while the
// limit stands the process can still read and make files of any size below it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};
#endif

// `content` in a temporary file of the system's, at its start: an input as the reader takes it.
inline vbf::platform::OpenedFile TemporaryFileHolding(const std::string& content) {
    std::error_code error;
    vbf::platform::OpenedFile file(vbf::platform::OpenTemporaryFile(error));
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file.get()), content.size());
    std::rewind(file.get());
    return file;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stages a file that opens but cannot be read: a folder. Windows opens no folder as a file,
// and Wine does not enforce the byte-range locks that would stage it there: the calling test
// is skipped (check IsSkipped() after the call).
inline void MakeUnreadableInput(const std::filesystem::path& name) {
    if (kWindowsHost) {
        GTEST_SKIP() << "no file that opens and then fails to read can be staged on Windows";
    }
    std::filesystem::create_directory(name);
}

// Stages an output name that is taken by a device that refuses every write: a link to
// /dev/full. Windows has no such device: the calling test is skipped (check IsSkipped()
// after the call).
inline void MakeFullOutput(const std::filesystem::path& name) {
    if (kWindowsHost) {
        GTEST_SKIP() << "Windows has no device that opens for writing and then refuses writes";
    }
    std::filesystem::remove(name);  // a threadsafe death test's child stages it again
    std::filesystem::create_symlink("/dev/full", name);
}

