#pragma once
// The browser-assisted download window, as the download operation sees it:
// a host that opens top-level browser windows (the desktop program's GTK
// implementation; none under the headless server), the registries of open
// windows, and the wait for a window's download.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/cancel.h"
#include "core/error.h"
#include "game/drive_browser/download_watch.h"

namespace game {

inline constexpr const char* kDriveWindowTitle = "Tải Game từ Google Drive";
inline constexpr const char* kDriveWindowClosed = "Đã đóng cửa sổ tải";
inline constexpr const char* kDriveWindowUnavailable = "Không khởi tạo được WebView2";
inline constexpr int kDriveWindowWidth = 1100;
inline constexpr int kDriveWindowHeight = 800;

using DriveWindowHandle = int64_t;

// What one window reports to the call waiting on it. Called from the UI
// thread; implementations are thread-safe and never block.
class DriveWindowEvents {
public:
    virtual ~DriveWindowEvents() = default;
    // The window exists (and has its closed signal registered).
    virtual void opened(DriveWindowHandle handle) = 0;
    // The window or its web view could not be made, or the web view failed.
    virtual void failed(core::Error error) = 0;
    // The window was destroyed.
    virtual void closed() = 0;
};

struct DriveWindowRequest {
    std::string url;
    std::filesystem::path dataDir;       // the web view's own data folder
    std::filesystem::path downloadsDir;  // downloads are saved here under fresh names
};

// Opens and closes download windows. Every member returns at once and may be
// called from any thread; window work happens on the host's UI thread.
class DriveWindowHost {
public:
    virtual ~DriveWindowHost() = default;
    // Makes a window for `request`; it reports through `events`, which the
    // host keeps until the window is destroyed.
    virtual void open(const DriveWindowRequest& request, std::shared_ptr<DriveWindowEvents> events) = 0;
    // Asks one window to close.
    virtual void close(DriveWindowHandle handle) = 0;
    // Asks every window that holds a web view to close; answers how many.
    virtual int closeAll() = 0;
};

// The two registries of open windows, keyed by handle, each under its own
// lock (held only for one read, insert, delete or copy).
class DriveWindowRegistry {
public:
    // Right after the window is made.
    void addClosedSignal(DriveWindowHandle handle, std::function<void()> fire);
    // Once the web view sits in the window.
    void addControl(DriveWindowHandle handle);
    bool hasControl(DriveWindowHandle handle) const;
    // The window is destroyed: both entries go and its closed signal fires
    // (after the locks are released).
    void windowDestroyed(DriveWindowHandle handle);
    // The windows that hold a web view, copied under the lock.
    std::vector<DriveWindowHandle> controlWindows() const;

private:
    mutable std::mutex controlsMu_;
    std::set<DriveWindowHandle> controls_;
    std::mutex signalsMu_;
    std::map<DriveWindowHandle, std::function<void()>> closedSignals_;
};

using DriveProgress = std::function<void(const std::string& message, int64_t size)>;

// Opens a window on `url` and waits for the first of: the token ending (the
// window is asked to close; the token's error), a window error (closed;
// that error), the player closing the window ("Đã đóng cửa sổ tải"), or an
// archive finished in `downloadsDir` (closed; its path). The watch of the
// folder ends with the call. A null host fails with "Không khởi tạo được
// WebView2".
core::Result<std::filesystem::path> openDriveDownloadWindow(DriveWindowHost* host, const core::CancelToken& token,
                                                            const DriveWindowRequest& request,
                                                            const DriveProgress& progress, WatchTiming timing = {});

}  // namespace game
