#pragma once
// How a game or Auto program is started: directly, or, for a Windows program
// on a system that cannot run one itself, through Wine.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace game {

enum class ProgramKind {
    Native,   // anything the system starts itself (ELF, a script, ...)
    Windows,  // a Windows executable: begins with "MZ"
};

// The kind of a program file from its first bytes.
ProgramKind programKindOf(std::string_view head);

// Environment variable naming the Wine program to use instead of the one on
// the program search path.
inline constexpr const char* kWineVariable = "TAVRIN_WINE";

// What the decision depends on, gathered by `programCommandFor`.
struct ProgramStartFacts {
    std::filesystem::path program;        // absolute
    std::string head;                     // the file's first bytes
    bool hostRunsWindowsPrograms = false;  // true on Windows itself
    std::string wineVariable;             // TAVRIN_WINE's value, "" when unset
    std::optional<std::filesystem::path> wineOnPath;
};

struct ProgramCommand {
    std::filesystem::path program;
    std::vector<std::string> args;
    bool throughWine = false;
};

// Pure. A Windows program on a host that cannot run it goes through Wine:
// TAVRIN_WINE when set (not blank), else "wine" from the search path, with
// the program as Wine's only argument. Without a Wine the error names the
// package to install.
core::Result<ProgramCommand> programCommand(const ProgramStartFacts& facts);

// Reads the program's first bytes and the environment, then decides.
core::Result<ProgramCommand> programCommandFor(const std::filesystem::path& program);

}  // namespace game
