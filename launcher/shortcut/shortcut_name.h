#pragma once
// Texts for the desktop shortcut. Pure functions; thread-safe.
#include <string>
#include <string_view>

namespace launcher {

// A file name safe on any desktop: forbidden characters and control
// characters become blanks, white space runs collapse to one blank, leading
// and trailing dots and blanks go, and at most 80 characters (code points)
// remain. May be empty.
std::string sanitizeShortcutName(std::string_view text);

// `script` as PowerShell's -EncodedCommand takes it: UTF-16 little-endian,
// then base64 with padding.
std::string powershellEncodedCommand(std::string_view script);

}  // namespace launcher
