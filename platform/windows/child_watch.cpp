#include "platform/windows/child_watch.h"

#include <windows.h>

#include "platform/windows/child_start.h"

namespace platform::win {

core::Result<std::unique_ptr<ChildWatch>> ChildWatch::start(const std::filesystem::path& program,
                                                            const std::vector<std::string>& args) {
    ChildStart start;
    start.program = program;
    start.args = args;
    auto pi = createChild(start);
    if (!pi) return pi.error();
    CloseHandle(pi->hThread);
    return std::unique_ptr<ChildWatch>(new ChildWatch(pi->hProcess, static_cast<int>(pi->dwProcessId)));
}

ChildWatch::~ChildWatch() {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    CloseHandle(process_);
}

bool ChildWatch::waitForExit(std::chrono::milliseconds patience) {
    return WaitForSingleObject(process_, static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
}

namespace {
BOOL CALLBACK closeWindowOf(HWND window, LPARAM pid) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(pid) && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}
}  // namespace

void ChildWatch::askToClose() { EnumWindows(closeWindowOf, static_cast<LPARAM>(pid_)); }

void ChildWatch::terminate() { TerminateProcess(process_, 1); }

}  // namespace platform::win
