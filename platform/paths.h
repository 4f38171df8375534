#pragma once
// Places the launcher needs from the operating system. One implementation
// file per platform (posix/ now, windows/ later).
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The per-user application-data base folder the "Tavrin" folder goes under:
// $XDG_DATA_HOME, else $HOME/.local/share. Empty when neither is known.
std::filesystem::path userDataBase();
// The system temporary folder ($TMPDIR, else /tmp).
std::filesystem::path tempDir();
// The current user's home folder; empty when unknown.
std::filesystem::path homeDir();
// Absolute path of the running executable, when the system reports it.
std::optional<std::filesystem::path> executablePath();
// The computer's host name; empty when it cannot be read.
std::string hostName();

}  // namespace platform
