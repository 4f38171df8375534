#include "platform/process_session.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/process.h"
#include "platform/windows/child_start.h"
#include "platform/windows/wide_text.h"

namespace platform {

bool runningWithEnoughRights() { return IsUserAnAdmin() != FALSE; }

int currentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool processExists(int pid) {
    if (pid <= 0) return false;
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // Refused: a process of another user (or a protected one) holds the id.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

core::Status startDetached(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                           const std::vector<std::string>& extraEnv) {
    if (argv.empty() || argv[0].empty()) return core::Error("no program to start");
    std::optional<std::filesystem::path> program;
    if (argv[0].find_first_of("/\\") != std::string::npos) program = win::toPath(argv[0]);
    else program = findProgram(argv[0]);
    if (!program) return core::Error("exec: \"" + argv[0] + "\": executable file not found in %PATH%");
    win::ChildStart start;
    start.program = *program;
    start.args.assign(argv.begin() + 1, argv.end());
    start.workDir = workDir;
    start.extraEnv = extraEnv;
    // Its own process group and no console of ours: a Ctrl+C or a closed
    // console of the launcher does not reach it, and it outlives us.
    start.flags = CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
    auto pi = win::createChild(start);
    if (!pi) return pi.error();
    CloseHandle(pi->hThread);
    CloseHandle(pi->hProcess);
    return std::nullopt;
}

}  // namespace platform
