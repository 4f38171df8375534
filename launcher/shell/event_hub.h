#pragma once
// Fan-out of shell events to the open event streams.
//
// emit() never waits for a listener: each listener has a bounded queue, and
// one that falls more than kMaxQueuedFrames behind is dropped (its stream
// ends; a page's EventSource reconnects by itself). Every listener sees the
// frames emitted after it subscribed, in one order shared by all listeners.
// Thread-safe.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace shell {

// One event as it travels on the stream: "event: <name>", "data: <JSON>" and
// a blank line. nullopt for a name that cannot travel (empty, or holding a
// line break).
std::optional<std::string> formatEventFrame(const std::string& name, const core::Json& payload);

class EventHub {
public:
    static constexpr size_t kMaxQueuedFrames = 1024;

    // Must not outlive the hub.
    class Listener {
    public:
        // Waits up to `timeout` for frames. Returns the frames queued so far
        // (empty when the wait timed out), or nullopt once the listener is
        // closed and nothing is left to deliver.
        std::optional<std::vector<std::string>> next(std::chrono::milliseconds timeout);

    private:
        friend class EventHub;
        std::deque<std::string> queue_;  // guarded by the hub's mutex
        bool closed_ = false;
        std::condition_variable cv_;
        std::mutex* mu_ = nullptr;
    };

    // A new listener; already closed when the hub is.
    std::shared_ptr<Listener> subscribe();
    void unsubscribe(const std::shared_ptr<Listener>& listener);
    void emit(const std::string& frame);
    // Ends every stream and refuses new ones (the server is stopping).
    void closeAll();
    size_t listenerCount() const;

private:
    void closeLocked(Listener& l);
    mutable std::mutex mu_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    bool closed_ = false;
};

}  // namespace shell
