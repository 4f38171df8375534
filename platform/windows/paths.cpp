#include "platform/paths.h"

#include <windows.h>

#include <vector>

#include "platform/windows/known_folders.h"
#include "platform/windows/wide_text.h"

namespace platform {

// Local, not roaming: the staging folder holds whole game archives and the
// browser profiles are per machine; neither belongs in a profile that a
// domain copies between machines at every sign-in.
std::filesystem::path userDataBase() { return win::knownFolder(win::KnownFolder::LocalAppData); }

std::filesystem::path tempDir() {
    wchar_t buf[MAX_PATH + 2] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return std::filesystem::path(L"C:\\Windows\\Temp");
    return std::filesystem::path(std::wstring(buf, n));
}

std::filesystem::path homeDir() { return win::knownFolder(win::KnownFolder::Profile); }

std::optional<std::filesystem::path> executablePath() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::nullopt;
        if (n < buf.size()) return std::filesystem::path(std::wstring(buf.data(), n));
        if (buf.size() >= 32768) return std::nullopt;
        buf.resize(buf.size() * 2);
    }
}

std::string hostName() {
    wchar_t buf[256] = {};
    DWORD n = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, buf, &n)) return {};
    return win::narrow(std::wstring_view(buf, n));
}

}  // namespace platform
