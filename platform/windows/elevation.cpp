#include "platform/windows/elevation.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/windows/elevation_request.h"
#include "platform/windows/wide_text.h"

namespace platform::win {

bool isRunningAsAdministrator() { return IsUserAnAdmin() != FALSE; }

core::Status runAsAdministrator(const std::filesystem::path& executable, const std::vector<std::string>& args) {
    const auto request = elevationRequest(pathText(executable), args);
    const std::wstring verb = widen(request.verb), file = widen(request.file),
                       parameters = widen(request.parameters), directory = widen(request.directory);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = request.show;
    if (ShellExecuteExW(&info)) return std::nullopt;
    DWORD code = GetLastError();
    return errorWithCode("runas " + request.file, code == 0 ? ERROR_ACCESS_DENIED : code);
}

}  // namespace platform::win
