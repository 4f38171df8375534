/*
 * Builds full program paths by joining a name to a folder the system reports, or to the usual
 * location when that query fails. Whether the program exists is not checked.
 */
#include "platform/windows/system_programs.h"

#include <windows.h>

namespace platform::win {

std::filesystem::path systemProgram(std::wstring_view name) {
    wchar_t buf[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    // The result is the length without the terminator, 0 on failure, or the size needed when the
    // buffer is too small, so both ends of the range are tested.
    std::filesystem::path dir = (n > 0 && n <= MAX_PATH) ? std::filesystem::path(std::wstring(buf, n))
                                                         : std::filesystem::path(L"C:\\Windows\\System32");
    return dir / std::wstring(name);
}

std::filesystem::path windowsProgram(std::wstring_view name) {
    wchar_t buf[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    std::filesystem::path dir =
        (n > 0 && n <= MAX_PATH) ? std::filesystem::path(std::wstring(buf, n)) : std::filesystem::path(L"C:\\Windows");
    return dir / std::wstring(name);
}

}  // namespace platform::win
