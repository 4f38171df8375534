#pragma once
// Microsoft Edge in application mode as the launcher's window: where Edge is
// looked for and how it is started. Pure functions (Edge cannot run where
// the tests do); thread-safe.
#include <optional>
#include <string>
#include <vector>

namespace desktop {

// What the system tells about where Edge may be; empty fields are unknown.
struct EdgePlaces {
    std::string appPathMachine;  // HKLM ...\App Paths\msedge.exe, default value
    std::string appPathUser;     // HKCU ...\App Paths\msedge.exe, default value
    std::string programFilesX86; // %ProgramFiles(x86)%
    std::string programFiles;    // %ProgramFiles%
    std::string localAppData;    // the user's local application data
};

// The paths to try, in order: the two App Paths entries (machine, then
// user; surrounding quotes removed), then Edge's own install path
// ("Microsoft", "Edge", "Application", "msedge.exe") under Program Files
// (x86), Program Files and the user's local application data. Unknown
// places are skipped; no path appears twice.
std::vector<std::string> edgeCandidates(const EdgePlaces& places);

// The arguments after msedge.exe for an app window on `url` with its own
// profile in `userDataDir`: no first-run page, no default-browser question.
std::vector<std::string> edgeAppArgs(const std::string& url, const std::string& userDataDir);

// The line shown when no Edge was found and the default browser got the
// address: the launcher runs until its pages are closed (PagesGoneWatch).
inline constexpr const char* kNoEdgeNotice =
    "Không tìm thấy Microsoft Edge: launcher mở trong trình duyệt mặc định và chạy cho đến khi bạn đóng "
    "mọi trang của launcher.";

}  // namespace desktop
