/*
 * Gives a windowed program its arguments as UTF-8 and, when it has no output of its own, a console
 * to print to. The two functions share no state and can be called in either order.
 */
#include "platform/windows/program_entry.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/windows/wide_text.h"

namespace platform::win {

std::vector<std::string> commandLineArgs() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    // Starts at 1 to skip the program name. If the split fails, argv is null and the list stays
    // empty.
    for (int i = 1; argv && i < argc; ++i) args.push_back(narrow(argv[i]));
    if (argv) LocalFree(argv);
    return args;
}

void useParentConsoleForOutput() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE) return;
    // Fails when the parent has no console; the streams are then left as they were.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    (void)std::freopen("CONOUT$", "w", stdout);
    (void)std::freopen("CONOUT$", "w", stderr);
}

}  // namespace platform::win
