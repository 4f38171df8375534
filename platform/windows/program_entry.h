#pragma once
// What a window program (no console of its own) needs at its entry.
// Windows only.
#include <string>
#include <vector>

namespace platform::win {

// The arguments after the program name, split by the C runtime's rules, in
// UTF-8 (main's argv would be in the ANSI code page).
std::vector<std::string> commandLineArgs();

// When standard output has nowhere to go (a window program started from a
// console), writes it and standard error to the parent's console instead.
// Output redirected by the parent (a pipe, a file) stays where it is.
void useParentConsoleForOutput();

}  // namespace platform::win
