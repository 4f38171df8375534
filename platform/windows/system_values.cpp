/*
 * Reads registry strings and reads or sets environment variables, converting between the callers'
 * UTF-8 and the system's UTF-16. Both reads make two calls: one to learn the size, one to fetch
 * the text.
 */
#include "platform/windows/system_values.h"

#include <windows.h>

#include <vector>

#include "platform/windows/wide_text.h"

namespace platform::win {

std::optional<std::string> registryString(RegistryHive hive, const std::string& subkey, const std::string& name) {
    HKEY root = hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::wstring key = widen(subkey), value = widen(name);
    DWORD size = 0;
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ;
    if (RegGetValueW(root, key.c_str(), value.empty() ? nullptr : value.c_str(), flags, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The size is in bytes: 10 bytes give 5 characters, plus one spare. The buffer starts zeroed,
    // so the text is terminated in any case.
    std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
    // A value that was removed or outgrew the buffer since the first call fails here and counts as
    // missing.
    if (RegGetValueW(root, key.c_str(), value.empty() ? nullptr : value.c_str(), flags, nullptr, buf.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return narrow(buf.data());
}

std::string environmentText(const std::string& name) {
    const std::wstring wname = widen(name);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    // The first call counts the terminator and the second does not: "abc" gives 4, then 3.
    // Resizing drops the extra null.
    value.resize(n);
    return narrow(value);
}

void setEnvironmentText(const std::string& name, const std::string& value) {
    const std::wstring wname = widen(name), wvalue = widen(value);
    // A null value deletes the variable, which is how an empty text removes it.
    SetEnvironmentVariableW(wname.c_str(), value.empty() ? nullptr : wvalue.c_str());
}

}  // namespace platform::win
