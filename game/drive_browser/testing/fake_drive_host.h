#pragma once
// Plays the UI side of the download windows without a display: windows are
// handles in a registry, and closing one destroys it at once.
#include <atomic>
#include <future>
#include <vector>

#include "game/drive_browser/drive_window.h"

namespace game::testing {

class FakeDriveHost : public DriveWindowHost {
public:
    bool failEmbedding = false;
    DriveWindowRegistry registry;
    std::vector<DriveWindowRequest> requests;
    std::atomic<int> closeRequests{0};

    void open(const DriveWindowRequest& request, std::shared_ptr<DriveWindowEvents> events) override {
        requests.push_back(request);
        auto handle = ++next_;
        registry.addClosedSignal(handle, [events] { events->closed(); });
        events->opened(handle);
        if (failEmbedding) {
            events->failed(core::Error(kDriveWindowUnavailable));
            registry.windowDestroyed(handle);  // what the failed window does next
        } else {
            registry.addControl(handle);
        }
        opened_.set_value(handle);
    }
    void close(DriveWindowHandle handle) override {
        ++closeRequests;
        registry.windowDestroyed(handle);
    }
    int closeAll() override {
        auto handles = registry.controlWindows();
        for (auto h : handles) close(h);
        return static_cast<int>(handles.size());
    }
    // The handle of the (first) window, once it is open.
    DriveWindowHandle waitOpened() { return openedFuture_.get(); }

private:
    DriveWindowHandle next_ = 100;
    std::promise<DriveWindowHandle> opened_;
    std::shared_future<DriveWindowHandle> openedFuture_ = opened_.get_future().share();
};

}  // namespace game::testing
