#include "AnsiPath.h"

#include <windows.h>

#include <string>

// Through the ANSI code page, as the system's own ANSI calls read the name.
std::filesystem::path AnsiPath(const AnsiString& path) {
    const std::string& bytes = path.str();
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return std::filesystem::path(wide);
}
