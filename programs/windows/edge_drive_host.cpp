/*
 * Runs each download window as an Edge process of its own and reports its life through the events
 * passed to open(). open() starts the process, registers a handle and starts a thread that waits
 * for the exit; that thread alone removes the window and signals the end, whether the player,
 * close() or destroyAll() caused it. The state is shared by the host and these threads.
 */
#include "programs/windows/edge_drive_host.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/windows/child_watch.h"
#include "platform/windows/wide_text.h"
#include "programs/windows/edge_command.h"

namespace desktop {

struct EdgeDriveWindowHost::State {
    std::filesystem::path edge;
    game::DriveWindowRegistry registry;
    std::mutex mu;
    game::DriveWindowHandle nextHandle = 1;                                       // guarded by mu
    std::map<game::DriveWindowHandle, std::shared_ptr<platform::win::ChildWatch>> windows;  // guarded by mu
    std::vector<std::thread> watches;                                             // guarded by mu
    bool closing = false;                                                         // guarded by mu
};

EdgeDriveWindowHost::EdgeDriveWindowHost(std::filesystem::path edge) : state_(std::make_shared<State>()) {
    state_->edge = std::move(edge);
}

EdgeDriveWindowHost::~EdgeDriveWindowHost() { destroyAll(); }

void EdgeDriveWindowHost::open(const game::DriveWindowRequest& request,
                               std::shared_ptr<game::DriveWindowEvents> events) {
    auto state = state_;
    if (state->edge.empty()) {
        events->failed(core::Error(game::kDriveWindowUnavailable));
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(request.dataDir, ec);
    auto window = platform::win::ChildWatch::start(
        state->edge, edgeAppArgs(request.url, platform::win::pathText(request.dataDir)));
    if (!window) {
        events->failed(core::Error(game::kDriveWindowUnavailable, window.error()));
        return;
    }
    std::shared_ptr<platform::win::ChildWatch> watch = std::move(*window);
    // Held to the end of open(), so destroyAll() either finds both the window and its thread, or
    // has set closing before and the window is refused here.
    std::lock_guard<std::mutex> lock(state->mu);
    if (state->closing) {
        events->failed(core::Error(game::kDriveWindowUnavailable));
        return;
    }
    const auto handle = state->nextHandle++;
    state->windows[handle] = watch;
    // Registered before the watch thread starts, so even a process that ends at once has its end
    // reported.
    state->registry.addClosedSignal(handle, [events] { events->closed(); });
    events->opened(handle);
    state->registry.addControl(handle);
    // The window is gone when its Edge process ends.
    state->watches.emplace_back([state, handle, watch] {
        while (!watch->waitForExit(std::chrono::milliseconds(500))) {
        }
        {
            std::lock_guard<std::mutex> lock(state->mu);
            state->windows.erase(handle);
        }
        state->registry.windowDestroyed(handle);
    });
}

void EdgeDriveWindowHost::close(game::DriveWindowHandle handle) {
    std::shared_ptr<platform::win::ChildWatch> window;
    {
        std::lock_guard<std::mutex> lock(state_->mu);
        auto it = state_->windows.find(handle);
        if (it == state_->windows.end()) return;
        // Copying the pointer keeps the watch alive after the lock is released, even if its thread
        // erases the entry meanwhile.
        window = it->second;
    }
    window->askToClose();
}

int EdgeDriveWindowHost::closeAll() {
    auto handles = state_->registry.controlWindows();
    for (auto h : handles) close(h);
    // Counts the windows asked to close, not those that have closed.
    return static_cast<int>(handles.size());
}

void EdgeDriveWindowHost::destroyAll() {
    std::vector<std::thread> watches;
    {
        std::lock_guard<std::mutex> lock(state_->mu);
        state_->closing = true;
        for (auto& [handle, window] : state_->windows) window->terminate();
        watches.swap(state_->watches);
    }
    // Joined without the lock, because each thread needs mu to erase its window before it can
    // finish. A second call, as from the destructor, finds no threads left.
    for (auto& t : watches) t.join();
}

}  // namespace desktop
