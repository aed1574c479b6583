#include <windows.h>

#include <string>
#include <vector>

#include "Entry.h"

namespace {

std::string Utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(length > 0 ? length - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

}  // namespace

// The arguments come as UTF-16, so that any file name reaches the program whatever the ANSI
// code page; the program works in UTF-8, opens files through UTF-16 paths, and the console
// shows its UTF-8 messages as such.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    SetConsoleOutputCP(CP_UTF8);
    return Run(argc, pointers.data());
}
