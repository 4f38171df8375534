#pragma once
// Handing things to the Windows shell: message boxes, addresses opened in the
// default browser. Windows only.
#include <string>

#include "core/error.h"

namespace platform::win {

// MessageBoxW's style for an information icon and an OK button.
inline constexpr unsigned kInformationBox = 64;

// MessageBoxW with no owner window; `style` as MessageBoxW takes it (64:
// information icon and OK). Returns when the user closes the box.
int showMessageBox(const std::string& caption, const std::string& text, unsigned style);

// Opens an http(s) address in the user's default browser (ShellExecuteW
// "open"); any other scheme is refused, so a page cannot start a program.
core::Status openInDefaultBrowser(const std::string& url);

}  // namespace platform::win
