#pragma once
// A freedesktop desktop entry that starts the launcher. Pure functions;
// thread-safe.
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// One Exec argument quoted by the desktop-entry rules: double-quoted when it
// holds a reserved character, with '"', '`', '$' and '\' escaped inside the
// quotes, '%' doubled; not yet escaped as a string value.
std::string quoteDesktopExecArg(std::string_view arg);

// The text of a ".desktop" file named `name` that runs `executable` in its
// own folder; nullopt when the path holds a control character, which no
// entry line can carry.
std::optional<std::string> desktopEntryText(std::string_view name, std::string_view executable);

}  // namespace launcher
