#pragma once
// Fan-out of shell events to the open event streams.
//
// emit() never waits for a listener: each listener has a bounded queue, and
// one that falls more than kMaxQueuedBytes behind is dropped (its stream
// ends; a page's EventSource reconnects by itself). Every listener sees the
// frames emitted after it subscribed, in one order shared by all listeners.
//
// Frames queue up as one text, and a listener that has just read waits the
// batch interval before its next read (the first frame after a quiet spell
// goes out at once): a burst, such as a check emitting one record per file,
// reaches a stream as one write per interval instead of one per frame, and
// the emitter does not wake the stream for each. Thread-safe.
//
// A call's answer travels on its own connection and must not overtake the
// records the call emitted: awaitDelivery() holds the answer until every
// stream has written what was emitted so far (cutting short a batch wait),
// or a time limit passes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
// The same for a payload already serialised; nullopt also when `payloadJson`
// holds a line break (JSON written by core::dumpJson never does).
std::optional<std::string> formatEventFrameText(const std::string& name, const std::string& payloadJson);

class EventHub {
public:
    // Room for tens of thousands of progress frames: a burst of records is
    // delivered whole to a listener that keeps reading.
    static constexpr size_t kMaxQueuedBytes = 4 << 20;
    // About one frame of the page's display.
    static constexpr std::chrono::milliseconds kBatchInterval{15};

    explicit EventHub(std::chrono::milliseconds batchInterval = kBatchInterval) : batchInterval_(batchInterval) {}

    // Must not outlive the hub.
    class Listener {
    public:
        // Waits up to `timeout` for frames. Returns the frames queued so far,
        // one after another in one text (empty when the wait timed out), or
        // nullopt once the listener is closed and nothing is left to deliver.
        std::optional<std::string> next(std::chrono::milliseconds timeout);

    private:
        friend class EventHub;
        // Guarded by the hub's mutex.
        std::string queue_;
        bool closed_ = false;
        bool waiting_ = false;  // in the wait for frames, to be woken by emit
        std::optional<std::chrono::steady_clock::time_point> lastRead_;
        // Frame counts of the hub's emit order: the last frame queued, the
        // last handed to the stream, and the last the stream has written
        // (known when it comes back for more).
        uint64_t queuedUpTo_ = 0;
        uint64_t handedOut_ = 0;
        uint64_t written_ = 0;
        std::condition_variable cv_;
        EventHub* hub_ = nullptr;
    };

    // A new listener; already closed when the hub is.
    std::shared_ptr<Listener> subscribe();
    void unsubscribe(const std::shared_ptr<Listener>& listener);
    void emit(const std::string& frame);
    // Waits until every open stream has written the frames emitted before
    // this call, or `timeout` passes. True when they were all written; a
    // stream that ends meanwhile no longer counts.
    bool awaitDelivery(std::chrono::milliseconds timeout);
    // Ends every stream and refuses new ones (the server is stopping).
    void closeAll();
    size_t listenerCount() const;

private:
    void closeLocked(Listener& l);
    bool allWrittenLocked(uint64_t upTo) const;
    const std::chrono::milliseconds batchInterval_;
    mutable std::mutex mu_;
    std::vector<std::shared_ptr<Listener>> listeners_;
    bool closed_ = false;
    uint64_t emitted_ = 0;
    // The highest frame count someone waits to see written: streams skip
    // their batch wait until they have handed it out.
    uint64_t flushUpTo_ = 0;
    std::condition_variable writtenCv_;
};

}  // namespace shell
