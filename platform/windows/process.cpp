#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/text.h"
#include "platform/windows/child_start.h"
#include "platform/windows/wide_text.h"

namespace platform {

core::Result<int> startProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workDir) {
    win::ChildStart start;
    start.program = program;
    start.args = args;
    start.workDir = workDir;
    auto pi = win::createChild(start);
    if (!pi) return pi.error();
    // Nothing to reap on Windows: closing the handles lets the system forget
    // the child once it ends.
    CloseHandle(pi->hThread);
    CloseHandle(pi->hProcess);
    return static_cast<int>(pi->dwProcessId);
}

ProcessRun runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const core::CancelToken& token) {
    ProcessRun run;
    if (auto err = token.err()) {
        run.error = *err;
        return run;
    }
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        run.error = win::lastError("pipe");
        return run;
    }
    win::ChildStart start;
    start.program = program;
    start.args = args;
    start.out = writeEnd;
    start.err = writeEnd;
    // A console program run for its output gets no console window of its own.
    start.flags = CREATE_NO_WINDOW;
    auto pi = win::createChild(start);
    CloseHandle(writeEnd);
    if (!pi) {
        CloseHandle(readEnd);
        run.error = pi.error();
        return run;
    }
    CloseHandle(pi->hThread);

    // The process handle stays open until the end of this function, so the
    // kill can never reach another process that took the same id. Shared,
    // because a cancel callback may still run when this function returns.
    struct ChildState {
        std::mutex mu;
        HANDLE process = nullptr;
    };
    auto child = std::make_shared<ChildState>();
    child->process = pi->hProcess;
    auto killer = token.onCancel([child] {
        std::lock_guard<std::mutex> lock(child->mu);
        if (child->process) TerminateProcess(child->process, 1);
    });

    char buf[16384];
    DWORD n = 0;
    while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) run.output.append(buf, n);
    CloseHandle(readEnd);
    WaitForSingleObject(pi->hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi->hProcess, &code);
    {
        std::lock_guard<std::mutex> lock(child->mu);
        CloseHandle(child->process);
        child->process = nullptr;
    }
    killer = core::CancelToken::Registration();

    if (auto err = token.err()) run.error = *err;
    else if (code != 0) run.error = core::Error("exit status " + std::to_string(code));
    return run;
}

namespace {

std::wstring envValue(const wchar_t* name) {
    DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(n);
    return value;
}

bool isFile(const std::filesystem::path& p) {
    DWORD attrs = GetFileAttributesW(p.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::optional<std::filesystem::path> findProgram(std::string_view name) {
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
    // A name without an extension is tried with each of the system's
    // executable extensions, in their configured order.
    std::vector<std::wstring> extensions;
    std::wstring wname = win::widen(name);
    if (std::filesystem::path(wname).has_extension()) extensions.push_back(L"");
    std::wstring pathext = envValue(L"PATHEXT");
    if (pathext.empty()) pathext = L".COM;.EXE;.BAT;.CMD";
    for (const auto& ext : core::split(win::narrow(pathext), ';'))
        if (!ext.empty()) extensions.push_back(win::widen(ext));
    for (const auto& dir : core::split(win::narrow(envValue(L"PATH")), ';')) {
        std::string folder = core::trim(dir);
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
        if (folder.empty()) continue;
        for (const auto& ext : extensions) {
            std::filesystem::path candidate = win::toPath(folder) / (wname + ext);
            if (isFile(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

core::Result<int> openFolder(const std::filesystem::path& folder) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    std::wstring path = folder.native();
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return win::lastError("open " + win::pathText(folder));
    // The shell may hand the folder to an explorer that already runs: then
    // there is no new process to name.
    int pid = 0;
    if (info.hProcess) {
        pid = static_cast<int>(GetProcessId(info.hProcess));
        CloseHandle(info.hProcess);
    }
    return pid;
}

core::Status ensureOwnerExecutable(const std::filesystem::path& file) {
    // Windows starts any file with an executable extension; only its
    // existence matters.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return win::lastError("stat " + win::pathText(file));
    return std::nullopt;
}

}  // namespace platform
