#pragma once
// SHA-256 computed on a thread of its own: the caller hands bytes over (they
// are copied) and goes on reading and writing while earlier bytes are hashed.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/sha256.h"

namespace game::delta {

class BackgroundSha256 {
public:
    BackgroundSha256();
    ~BackgroundSha256();
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    void update(const char* data, size_t size);
    // Waits until every byte handed over is hashed; call once.
    std::array<uint8_t, 32> digest();

private:
    void handOver();  // queues `filling_`, waiting while the queue is full
    void run();

    static constexpr size_t kBufferBytes = 4 << 20;
    static constexpr size_t kQueued = 3;

    std::mutex mu_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> ready_;  // to hash, in order
    std::vector<std::vector<char>> spare_;
    bool closing_ = false;
    std::vector<char> filling_;
    core::Sha256 sha_;
    std::thread worker_;
};

}  // namespace game::delta
