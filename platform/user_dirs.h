#pragma once
// The user's well-known folders (desktop, downloads) as the freedesktop
// user-dirs file names them.
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The folder of XDG_<key>_DIR ("DESKTOP", "DOWNLOAD") in
// $XDG_CONFIG_HOME/user-dirs.dirs (else $HOME/.config/user-dirs.dirs), or
// else $HOME/<fallbackName>. Empty when the home folder is unknown. Nothing
// is created.
std::filesystem::path userSpecialDir(std::string_view key, std::string_view fallbackName);

// The value of XDG_<key>_DIR in the text of a user-dirs file, with a leading
// "$HOME" replaced by `home`; nullopt when absent or not in the file's
// accepted form ("$HOME/..." or an absolute path, in double quotes).
std::optional<std::filesystem::path> userDirFromFile(std::string_view fileText, std::string_view key,
                                                     const std::filesystem::path& home);

}  // namespace platform
