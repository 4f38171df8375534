#pragma once
// Folders the launcher derives from the system. Thread-safe.
#include <filesystem>

namespace launcher {

// "<per-user application data>/Tavrin", or "<temporary folder>/Tavrin" when
// the former is unknown. Created with its parents on every call; a failure to
// create it is ignored (callers fail later on their own file operations).
std::filesystem::path userDataDir();
// The folder holding the running executable; the current working folder when
// the executable's path cannot be found.
std::filesystem::path exeDir();

}  // namespace launcher
