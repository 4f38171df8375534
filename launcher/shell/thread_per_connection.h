#pragma once
// A task queue for cpp-httplib's server that runs every connection on a
// thread of its own, so that no request ever waits for a free worker (a long
// bound call or an open event stream holds its connection for as long as it
// runs). shutdown() joins every connection thread. Thread-safe.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace shell {

class ThreadPerConnection final : public httplib::TaskQueue {
public:
    ~ThreadPerConnection() override { shutdown(); }
    void enqueue(std::function<void()> fn) override;
    void shutdown() override;
    void on_idle() override;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void joinFinishedLocked();
    std::mutex mu_;
    std::vector<Worker> workers_;
};

}  // namespace shell
