#pragma once
// Programs of the Windows system folder (cmd.exe, explorer.exe, tar.exe),
// named by their full path, so that no program of the same name in the
// working folder or on the search path takes their place. Windows only.
#include <filesystem>
#include <string_view>

namespace platform::win {

// The system folder (GetSystemDirectoryW) joined with `name`.
std::filesystem::path systemProgram(std::wstring_view name);
// The Windows folder (GetWindowsDirectoryW) joined with `name`.
std::filesystem::path windowsProgram(std::wstring_view name);

}  // namespace platform::win
