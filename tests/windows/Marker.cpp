// A program that only leaves a sign that it ran: an empty file beside itself, named as it is
// with ".ran" added. The window tests plant it where the program must never start anything.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const HANDLE sign = CreateFileW((std::wstring(path, length) + L".ran").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (sign == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(sign);
    return 0;
}
