// The child program of the Win32 tests. Named anything else, it echoes what
// it was given: the working folder and each argument (as the C runtime split
// the command line), each in UTF-8 and ended by a NUL byte, then the value of
// TAVRIN_ECHO_EXTRA, to standard output or to the file of "--out=<path>".
// "--exit=N" ends with status N, "--sleep" waits a minute first. Without
// arguments it leaves "started.txt" beside itself. With TAVRIN_ECHO_LOG set,
// each start also appends its arguments (separated by U+001F) and a line end
// to that file; with TAVRIN_ECHO_SLEEP set, it then waits a minute.
//
// Copied as tasklist.exe, findstr.exe or timeout.exe it stands in for the
// Windows tools that Wine lacks or answers wrongly, for the swap script:
// tasklist /FI "PID eq N" lists N only while it runs, findstr /R "N" exits 0
// only when its input holds N, timeout /t N waits N seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/windows/wide_text.h"

namespace {

std::wstring baseName(const wchar_t* path) {
    std::wstring p(path);
    auto sep = p.find_last_of(L"\\/");
    std::wstring name = sep == std::wstring::npos ? p : p.substr(sep + 1);
    for (auto& c : name) c = static_cast<wchar_t>(towlower(c));
    if (name.size() > 4 && name.substr(name.size() - 4) == L".exe") name.resize(name.size() - 4);
    return name;
}

int tasklist(int argc, wchar_t** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::wstring filter = argv[i + 1];
        if (std::wstring(argv[i]) != L"/FI" || filter.rfind(L"PID eq ", 0) != 0) continue;
        DWORD pid = static_cast<DWORD>(std::wcstoul(filter.c_str() + 7, nullptr, 10));
        HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
        bool running = h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
        if (h) CloseHandle(h);
        if (running) std::printf("tavrin.exe %lu Console 1 1,000 K\n", static_cast<unsigned long>(pid));
        else std::printf("INFO: No tasks are running which match the specified criteria.\n");
    }
    return 0;
}

int findstr(int argc, wchar_t** argv) {
    std::string pattern = argc > 1 ? platform::win::narrow(argv[argc - 1]) : "";
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return input.find(pattern) != std::string::npos ? 0 : 1;
}

int timeout(int argc, wchar_t** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"/t") Sleep(static_cast<DWORD>(std::wcstoul(argv[i + 1], nullptr, 10)) * 1000);
    return 0;
}

std::wstring envText(const wchar_t* name) {
    wchar_t value[2048] = {};
    DWORD n = GetEnvironmentVariableW(name, value, 2048);
    return n > 0 && n < 2048 ? std::wstring(value, n) : std::wstring();
}

void appendToLog(int argc, wchar_t** argv) {
    std::wstring log = envText(L"TAVRIN_ECHO_LOG");
    if (log.empty()) return;
    std::string line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? "\x1f" : "") + platform::win::narrow(argv[i]);
    line += "\n";
    HANDLE f = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                           nullptr);
    DWORD written = 0;
    WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(f);
}

int echo(int argc, wchar_t** argv) {
    appendToLog(argc, argv);
    if (!envText(L"TAVRIN_ECHO_SLEEP").empty()) Sleep(60000);
    if (argc == 1) {
        wchar_t full[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, full, MAX_PATH * 4);
        std::wstring marker(full);
        marker = marker.substr(0, marker.find_last_of(L"\\") + 1) + L"started.txt";
        HANDLE f = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        return 0;
    }
    std::string out;
    wchar_t cwd[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, cwd);
    out += platform::win::narrow(cwd);
    out += '\0';
    std::wstring outFile;
    int exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a.rfind(L"--out=", 0) == 0) outFile = a.substr(6);
        if (a.rfind(L"--exit=", 0) == 0) exitCode = static_cast<int>(std::wcstol(a.c_str() + 7, nullptr, 10));
        if (a == L"--sleep") Sleep(60000);
        out += platform::win::narrow(a);
        out += '\0';
    }
    wchar_t extra[1024] = {};
    DWORD n = GetEnvironmentVariableW(L"TAVRIN_ECHO_EXTRA", extra, 1024);
    out += platform::win::narrow(std::wstring_view(extra, n < 1024 ? n : 0));
    if (outFile.empty()) {
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else {
        // Written under another name and renamed, so a reader never sees half.
        std::wstring part = outFile + L".part";
        HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
        CloseHandle(f);
        MoveFileExW(part.c_str(), outFile.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    return exitCode;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const std::wstring name = baseName(self);
    if (name == L"tasklist") return tasklist(argc, argv);
    if (name == L"findstr") return findstr(argc, argv);
    if (name == L"timeout") return timeout(argc, argv);
    return echo(argc, argv);
}
