#include "launcher/shell/event_hub.h"

#include <algorithm>

namespace shell {

std::optional<std::string> formatEventFrame(const std::string& name, const core::Json& payload) {
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    // One-line JSON: dumpJson escapes every control character.
    return "event: " + name + "\ndata: " + core::dumpJson(payload) + "\n\n";
}

std::optional<std::vector<std::string>> EventHub::Listener::next(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(*mu_);
    cv_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty() && closed_) return std::nullopt;
    std::vector<std::string> frames(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return frames;
}

std::shared_ptr<EventHub::Listener> EventHub::subscribe() {
    auto l = std::make_shared<Listener>();
    l->mu_ = &mu_;
    std::lock_guard<std::mutex> lock(mu_);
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
}

void EventHub::closeLocked(Listener& l) {
    l.closed_ = true;
    l.cv_.notify_all();
}

void EventHub::emit(const std::string& frame) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        Listener& l = **it;
        if (l.queue_.size() >= kMaxQueuedFrames) {
            // Too slow to keep up: end its stream rather than hold memory
            // or the emitter.
            l.queue_.clear();
            closeLocked(l);
            it = listeners_.erase(it);
            continue;
        }
        l.queue_.push_back(frame);
        l.cv_.notify_all();
        ++it;
    }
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
