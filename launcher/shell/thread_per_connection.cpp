/*
 * Runs each task on a thread of its own and keeps the handles in workers_ under mu_. Finished
 * threads are joined on the next enqueue or on_idle, and shutdown waits for the rest.
 */
#include "launcher/shell/thread_per_connection.h"

#include <system_error>

namespace shell {

void ThreadPerConnection::enqueue(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mu_);
    joinFinishedLocked();
    // Shared by the worker entry and its thread, so the flag lives until both are done with it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread t([fn, done] {
            fn();
            done->store(true);
        });
        workers_.push_back(Worker{std::move(t), std::move(done)});
    } catch (const std::system_error&) {
        // No thread to be had: serve this connection on the accepting thread
        // rather than drop it.
        fn();
    }
}

void ThreadPerConnection::shutdown() {
    std::vector<Worker> all;
    {
        std::lock_guard<std::mutex> lock(mu_);
        all.swap(workers_);
    }
    // Joined after the lock is released, so a long task does not block others that need mu_.
    for (auto& w : all)
        if (w.thread.joinable()) w.thread.join();
}

void ThreadPerConnection::on_idle() {
    std::lock_guard<std::mutex> lock(mu_);
    joinFinishedLocked();
}

void ThreadPerConnection::joinFinishedLocked() {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            // The flag is set as the task's last step, so this join hardly waits.
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace shell
