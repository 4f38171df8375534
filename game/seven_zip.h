#pragma once
// Finding the 7-Zip console program. The launcher carries the tool inside
// its executable (when the build machine had one) and keeps a working copy
// in the user data folder's "bin".
#include <filesystem>
#include <string_view>

namespace game {

// File name of the carried tool and of its working copy, the 7-Zip
// package folder of node_modules that holds this platform's build, and the
// names looked up on the program search path, in order.
#ifdef _WIN32
inline constexpr const char* kSevenZipName = "7za.exe";
inline constexpr const char* kSevenZipBinPlatform = "win";
inline constexpr const char* kSevenZipBinName = "7za.exe";
inline constexpr const char* kSevenZipSearchNames[] = {"7z", "7za"};
#else
inline constexpr const char* kSevenZipName = "7zz";
inline constexpr const char* kSevenZipBinPlatform = "linux";
inline constexpr const char* kSevenZipBinName = "7za";
inline constexpr const char* kSevenZipSearchNames[] = {"7zz", "7z", "7za"};
#endif

// The bytes of the carried tool; empty when the build had none.
std::string_view embeddedSevenZip();

// The working copy "<userDataDir>/bin/7zz", rewritten (mode 0755) when it is
// missing or differs from the carried bytes. Empty when nothing is carried or
// the copy cannot be written.
std::filesystem::path embeddedSevenZipPath(const std::filesystem::path& userDataDir);

// The program search without the carried tool: "7zz" beside the launcher or
// in its "bin"; "7zz" in `workingDir` or a 7zip-bin package of node_modules
// above it (when `workingDir` is known); "7zz", "7z" or "7za" on the program
// search path. Empty when there is none.
std::filesystem::path findSevenZip(const std::filesystem::path& launcherDir, const std::filesystem::path& workingDir);

// A usable 7-Zip program, first hit wins: the working copy of the carried
// tool; "7zz" beside the launcher or in its "bin"; "7zz" in the working
// folder or a 7zip-bin package of node_modules above it; "7zz", "7z" or "7za"
// on the program search path. Empty when there is none.
std::filesystem::path sevenZipPath(const std::filesystem::path& userDataDir, const std::filesystem::path& launcherDir);

}  // namespace game
