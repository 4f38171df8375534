#pragma once
// UTF-8 inside the launcher, UTF-16 at every Win32 call: the two
// conversions and the system's error texts. Windows only.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace platform::win {

// UTF-8 to UTF-16. Invalid UTF-8 sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

// A path as UTF-8 text (std::filesystem::path::string() would use the ANSI
// code page and lose Vietnamese letters).
inline std::string pathText(const std::filesystem::path& p) { return narrow(p.native()); }
// A UTF-8 text as a path.
inline std::filesystem::path toPath(std::string_view utf8) { return std::filesystem::path(widen(utf8)); }

// The system's message for an error code (GetLastError, HRESULT), without a
// trailing line end; "error N" when the system has none.
std::string systemErrorText(unsigned long code);
// "<what>: <system message>" for GetLastError() now.
core::Error lastError(const std::string& what);
core::Error errorWithCode(const std::string& what, unsigned long code);

}  // namespace platform::win
