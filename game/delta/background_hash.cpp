/*
 * Hashes bytes on a worker thread while the caller goes on. The caller fills filling_, handOver
 * queues it in ready_, and run hashes it and returns the emptied buffer through spare_. mu_ guards
 * ready_, spare_ and closing_; filling_ belongs to the caller, and sha_ to the worker until it is
 * joined. Bytes queued after digest are never hashed.
 */
#include "game/delta/background_hash.h"

#include <algorithm>

namespace game::delta {

// worker_ is declared last, so the members run uses exist before the thread starts.
BackgroundSha256::BackgroundSha256() : worker_([this] { run(); }) { filling_.reserve(kBufferBytes); }

BackgroundSha256::~BackgroundSha256() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        closing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void BackgroundSha256::update(const char* data, size_t size) {
    while (size > 0) {
        const size_t take = std::min(size, kBufferBytes - filling_.size());
        filling_.insert(filling_.end(), data, data + take);
        data += take;
        size -= take;
        if (filling_.size() == kBufferBytes) handOver();
    }
}

void BackgroundSha256::handOver() {
    std::unique_lock<std::mutex> lock(mu_);
    // With three buffers (12 MiB) queued, the caller sleeps here, which bounds memory.
    changed_.wait(lock, [this] { return ready_.size() < kQueued; });
    ready_.push_back(std::move(filling_));
    if (spare_.empty()) {
        filling_ = std::vector<char>();
        filling_.reserve(kBufferBytes);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    changed_.notify_all();
}

std::array<uint8_t, 32> BackgroundSha256::digest() {
    if (!filling_.empty()) handOver();
    {
        std::lock_guard<std::mutex> lock(mu_);
        closing_ = true;
    }
    changed_.notify_all();
    // Joining ends the worker's use of sha_ and leaves the destructor nothing to join.
    worker_.join();
    return sha_.digest();
}

void BackgroundSha256::run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        changed_.wait(lock, [this] { return !ready_.empty() || closing_; });
        if (ready_.empty()) return;  // closing, and everything handed over is hashed
        std::vector<char> buf = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        changed_.notify_all();
        sha_.update(buf.data(), buf.size());
        buf.clear();
        lock.lock();
        spare_.push_back(std::move(buf));
    }
}

}  // namespace game::delta
