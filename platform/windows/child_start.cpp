#include "platform/windows/child_start.h"

#include <algorithm>
#include <cwctype>

#include "platform/windows/hidden_run.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_args.h"

namespace platform::win {

namespace {

// Owns the attribute list of one CreateProcessW call.
class AttributeList {
public:
    explicit AttributeList(DWORD count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &size);
        buffer_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list_, count, 0, &size)) list_ = nullptr;
    }
    ~AttributeList() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
    std::vector<char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::wstring upperName(std::wstring_view entry) {
    std::wstring name(entry.substr(0, entry.find(L'=', 1)));
    for (auto& c : name) c = static_cast<wchar_t>(std::towupper(c));
    return name;
}

// This process's environment with `extra` laid over it, as a block of
// NUL-ended entries ended by one more NUL.
std::wstring environmentBlock(const std::vector<std::string>& extra) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    for (const auto& e : extra) {
        std::wstring entry = widen(e);
        std::wstring name = upperName(entry);
        std::erase_if(entries, [&](const std::wstring& old) { return old[0] != L'=' && upperName(old) == name; });
        entries.push_back(std::move(entry));
    }
    std::wstring out;
    for (const auto& e : entries) {
        out += e;
        out += L'\0';
    }
    out += L'\0';
    return out;
}

}  // namespace

std::wstring commandLineOf(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::string line = launcher::quoteWindowsArg(pathText(program));
    if (!args.empty()) line += " " + launcher::joinWindowsArgs(args);
    return widen(line);
}

HANDLE openNullDevice(bool forWriting) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = CreateFileW(L"NUL", forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           OPEN_EXISTING, 0, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

core::Result<PROCESS_INFORMATION> createChild(const ChildStart& start) {
    const std::string what = "start " + pathText(start.program);
    HANDLE nullIn = nullptr, nullOut = nullptr;
    HANDLE in = start.in, out = start.out, err = start.err;
    if (!in) in = nullIn = openNullDevice(false);
    if (!out || !err) {
        nullOut = openNullDevice(true);
        if (!out) out = nullOut;
        if (!err) err = nullOut;
    }
    // Only these handles are inherited: a pipe another task opened at the same
    // moment must not stay open in this child.
    std::vector<HANDLE> inherit;
    for (HANDLE h : {in, out, err}) {
        if (!h) continue;
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        if (std::find(inherit.begin(), inherit.end(), h) == inherit.end()) inherit.push_back(h);
    }
    AttributeList attributes(1);
    if (!attributes.get()) {
        auto e = lastError(what);
        if (nullIn) CloseHandle(nullIn);
        if (nullOut) CloseHandle(nullOut);
        return e;
    }
    if (!inherit.empty())
        UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit.data(),
                                  inherit.size() * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = in;
    si.StartupInfo.hStdOutput = out;
    si.StartupInfo.hStdError = err;
    si.lpAttributeList = attributes.get();

    std::wstring program = start.program.native();
    std::wstring commandLine = commandLineOf(start.program, start.args);
    std::wstring env;
    if (!start.extraEnv.empty()) env = environmentBlock(start.extraEnv);
    std::wstring dir = start.workDir.native();
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, !inherit.empty(),
                             start.flags | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                             env.empty() ? nullptr : env.data(), dir.empty() ? nullptr : dir.c_str(),
                             &si.StartupInfo, &pi);
    DWORD code = ok ? 0 : GetLastError();
    if (nullIn) CloseHandle(nullIn);
    if (nullOut) CloseHandle(nullOut);
    if (!ok) return errorWithCode(what, code);
    return pi;
}

core::Result<unsigned long> runHiddenAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                                             const std::vector<std::string>& extraEnv) {
    ChildStart hidden;
    hidden.program = program;
    hidden.args = args;
    hidden.extraEnv = extraEnv;
    hidden.flags = CREATE_NO_WINDOW;
    auto pi = createChild(hidden);
    if (!pi) return pi.error();
    CloseHandle(pi->hThread);
    WaitForSingleObject(pi->hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi->hProcess, &code);
    CloseHandle(pi->hProcess);
    return static_cast<unsigned long>(code);
}

}  // namespace platform::win
