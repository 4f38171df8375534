#include "game/drive_browser/drive_window.h"

#include <condition_variable>
#include <optional>
#include <thread>

namespace game {

void DriveWindowRegistry::addClosedSignal(DriveWindowHandle handle, std::function<void()> fire) {
    std::lock_guard<std::mutex> lock(signalsMu_);
    closedSignals_[handle] = std::move(fire);
}

void DriveWindowRegistry::addControl(DriveWindowHandle handle) {
    std::lock_guard<std::mutex> lock(controlsMu_);
    controls_.insert(handle);
}

bool DriveWindowRegistry::hasControl(DriveWindowHandle handle) const {
    std::lock_guard<std::mutex> lock(controlsMu_);
    return controls_.count(handle) > 0;
}

void DriveWindowRegistry::windowDestroyed(DriveWindowHandle handle) {
    {
        std::lock_guard<std::mutex> lock(controlsMu_);
        controls_.erase(handle);
    }
    std::function<void()> fire;
    {
        std::lock_guard<std::mutex> lock(signalsMu_);
        auto it = closedSignals_.find(handle);
        if (it != closedSignals_.end()) {
            fire = std::move(it->second);
            closedSignals_.erase(it);
        }
    }
    if (fire) fire();
}

std::vector<DriveWindowHandle> DriveWindowRegistry::controlWindows() const {
    std::lock_guard<std::mutex> lock(controlsMu_);
    return {controls_.begin(), controls_.end()};
}

namespace {

// Everything one waiting call hears: from the window (through the host),
// from the folder watch and from the operation's token.
class DriveWait : public DriveWindowEvents {
public:
    explicit DriveWait(DriveWindowHost& host) : host_(host) {}

    void opened(DriveWindowHandle handle) override {
        bool closeNow;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (!handle_) handle_ = handle;
            closeNow = abandoned_;
            cv_.notify_all();
        }
        if (closeNow) host_.close(handle);
    }
    // Offered without waiting: a second error is dropped while one is pending.
    void failed(core::Error error) override {
        std::lock_guard<std::mutex> lock(mu_);
        if (!error_) error_ = std::move(error);
        cv_.notify_all();
    }
    void closed() override {
        std::lock_guard<std::mutex> lock(mu_);
        closed_ = true;
        cv_.notify_all();
    }
    void found(std::filesystem::path path) {
        std::lock_guard<std::mutex> lock(mu_);
        if (!result_) result_ = std::move(path);
        cv_.notify_all();
    }
    void cancelled() {
        std::lock_guard<std::mutex> lock(mu_);
        cancelled_ = true;
        cv_.notify_all();
    }

    enum class Outcome { Cancelled, Opened, Found, Failed, Closed };

    // Before the window exists: the token, an error or the handle.
    Outcome waitOpened() {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return cancelled_ || error_ || handle_; });
        if (cancelled_) return Outcome::Cancelled;
        if (error_) return Outcome::Failed;
        return Outcome::Opened;
    }
    // With the window open. An error outranks the closed signal: a window
    // whose web view failed may be destroyed right after reporting it, and
    // the player closing the window must not hide that failure.
    Outcome waitDone() {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return cancelled_ || result_ || error_ || closed_; });
        if (cancelled_) return Outcome::Cancelled;
        if (result_) return Outcome::Found;
        if (error_) return Outcome::Failed;
        return Outcome::Closed;
    }
    // The call is over: the window is asked to close now, or as soon as it
    // exists when the call ended before it did.
    void abandon() {
        std::optional<DriveWindowHandle> handle;
        {
            std::lock_guard<std::mutex> lock(mu_);
            abandoned_ = true;
            handle = handle_;
        }
        if (handle) host_.close(*handle);
    }
    core::Error error() {
        std::lock_guard<std::mutex> lock(mu_);
        return *error_;
    }
    std::filesystem::path result() {
        std::lock_guard<std::mutex> lock(mu_);
        return *result_;
    }

private:
    DriveWindowHost& host_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool abandoned_ = false;
    std::optional<DriveWindowHandle> handle_;
    std::optional<core::Error> error_;
    std::optional<std::filesystem::path> result_;
    bool closed_ = false;
    bool cancelled_ = false;
};

core::Error tokenError(const core::CancelToken& token) {
    return token.err().value_or(core::Error(core::kCanceledText));
}

}  // namespace

core::Result<std::filesystem::path> openDriveDownloadWindow(DriveWindowHost* host, const core::CancelToken& token,
                                                            const DriveWindowRequest& request,
                                                            const DriveProgress& progress, WatchTiming timing) {
    if (!host) return core::Error(kDriveWindowUnavailable);
    const auto since = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    const auto snapshot = snapshotFiles(request.downloadsDir);

    auto wait = std::make_shared<DriveWait>(*host);
    auto onCancel = token.onCancel([wait] { wait->cancelled(); });
    // The watch ends with this call, whichever way it ends.
    auto watchToken = core::CancelToken::childOf(token);
    std::thread watch([wait, watchToken, request, snapshot, since, progress, timing] {
        auto found = waitDownloadedFile(watchToken, request.downloadsDir, snapshot, since, progress, timing);
        if (found) wait->found(*found);
        else if (!watchToken.cancelled()) wait->failed(found.error());
    });
    struct StopWatch {
        core::CancelToken& token;
        std::thread& thread;
        ~StopWatch() {
            token.cancel();
            thread.join();
        }
    } stopWatch{watchToken, watch};

    host->open(request, wait);
    auto outcome = wait->waitOpened();
    if (outcome == DriveWait::Outcome::Opened) outcome = wait->waitDone();
    if (outcome == DriveWait::Outcome::Closed) return core::Error(kDriveWindowClosed);
    wait->abandon();
    switch (outcome) {
    case DriveWait::Outcome::Found:
        return wait->result();
    case DriveWait::Outcome::Failed:
        return wait->error();
    default:
        return tokenError(token);
    }
}

}  // namespace game
