#include "launcher/shell/event_hub.h"

#include <algorithm>

namespace shell {

std::optional<std::string> formatEventFrame(const std::string& name, const core::Json& payload) {
    // One-line JSON: dumpJson escapes every control character.
    return formatEventFrameText(name, core::dumpJson(payload));
}

std::optional<std::string> formatEventFrameText(const std::string& name, const std::string& payloadJson) {
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    if (payloadJson.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    std::string frame;
    frame.reserve(name.size() + payloadJson.size() + 16);
    frame += "event: ";
    frame += name;
    frame += "\ndata: ";
    frame += payloadJson;
    frame += "\n\n";
    return frame;
}

std::optional<std::string> EventHub::Listener::next(std::chrono::milliseconds timeout) {
    EventHub& hub = *hub_;
    std::unique_lock<std::mutex> lock(hub.mu_);
    // Coming back for more means what was handed out last time is written.
    if (written_ != handedOut_) {
        written_ = handedOut_;
        hub.writtenCv_.notify_all();
    }
    auto flushAsked = [&] { return hub.flushUpTo_ > handedOut_ && queuedUpTo_ > handedOut_; };
    if (lastRead_)
        cv_.wait_until(lock, *lastRead_ + hub.batchInterval_, [&] { return closed_ || flushAsked(); });
    waiting_ = true;
    cv_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; });
    waiting_ = false;
    if (queue_.empty() && closed_) return std::nullopt;
    std::string frames;
    frames.swap(queue_);
    if (!frames.empty()) {
        lastRead_ = std::chrono::steady_clock::now();
        handedOut_ = queuedUpTo_;
    }
    return frames;
}

std::shared_ptr<EventHub::Listener> EventHub::subscribe() {
    auto l = std::make_shared<Listener>();
    l->hub_ = this;
    std::lock_guard<std::mutex> lock(mu_);
    // Frames emitted before it subscribed are not its to write.
    l->queuedUpTo_ = l->handedOut_ = l->written_ = emitted_;
    if (closed_) {
        l->closed_ = true;
    } else {
        listeners_.push_back(l);
    }
    return l;
}

void EventHub::unsubscribe(const std::shared_ptr<Listener>& listener) {
    std::lock_guard<std::mutex> lock(mu_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    listener->closed_ = true;
    writtenCv_.notify_all();
}

void EventHub::closeLocked(Listener& l) {
    l.closed_ = true;
    l.cv_.notify_all();
    writtenCv_.notify_all();
}

void EventHub::emit(const std::string& frame) {
    std::lock_guard<std::mutex> lock(mu_);
    ++emitted_;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        Listener& l = **it;
        if (l.queue_.size() + frame.size() > kMaxQueuedBytes) {
            // Too slow to keep up: end its stream rather than hold memory
            // or the emitter.
            l.queue_.clear();
            l.queue_.shrink_to_fit();
            closeLocked(l);
            it = listeners_.erase(it);
            continue;
        }
        // Only a listener in its wait for frames needs waking; one between
        // reads finds the queue when its batch interval is over.
        l.queue_ += frame;
        l.queuedUpTo_ = emitted_;
        if (l.waiting_) {
            l.waiting_ = false;  // woken once; it reads everything queued
            l.cv_.notify_all();
        }
        ++it;
    }
}

bool EventHub::allWrittenLocked(uint64_t upTo) const {
    return std::all_of(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l->written_ >= upTo; });
}

bool EventHub::awaitDelivery(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mu_);
    const uint64_t upTo = emitted_;
    if (allWrittenLocked(upTo)) return true;
    if (flushUpTo_ < upTo) {
        flushUpTo_ = upTo;
        for (auto& l : listeners_) l->cv_.notify_all();
    }
    return writtenCv_.wait_for(lock, timeout, [&] { return allWrittenLocked(upTo); });
}

void EventHub::closeAll() {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    for (auto& l : listeners_) closeLocked(*l);
    listeners_.clear();
}

size_t EventHub::listenerCount() const {
    std::lock_guard<std::mutex> lock(mu_);
    return listeners_.size();
}

}  // namespace shell
