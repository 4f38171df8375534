#pragma once
// The user's known folders, by the shell's own registry of them (a folder the
// user moved elsewhere is found where it is now). Windows only.
#include <filesystem>

namespace platform::win {

enum class KnownFolder { Desktop, Downloads, LocalAppData, RoamingAppData, Profile };

// The folder's path; empty when the shell cannot name it.
std::filesystem::path knownFolder(KnownFolder which);

}  // namespace platform::win
