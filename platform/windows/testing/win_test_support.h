#pragma once
// Helpers of the Win32 tests: fresh folders with Vietnamese names, the test
// child beside the test executable, waiting for a file.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::win::testing {

// A new, empty folder under the temporary folder whose name holds
// Vietnamese letters and a blank.
std::filesystem::path freshFolder(const std::string& stem);
// The test child (test_child.cpp), beside the running test executable.
std::filesystem::path testChild();
// The whole content of `file` once it exists, or nullopt after `patience`.
std::optional<std::string> waitForFile(const std::filesystem::path& file, std::chrono::milliseconds patience);
// The test child's echo: the working folder first, then each argument, then
// the extra environment value.
std::vector<std::string> splitEcho(const std::string& bytes);

}  // namespace platform::win::testing
