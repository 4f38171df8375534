#pragma once
// A started program the launcher watches: its end can be waited for, and it
// can be asked to close its windows or be ended. Windows only.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"

namespace platform::win {

class ChildWatch {
public:
    // Starts `program` with `args` (standard handles on the null device).
    static core::Result<std::unique_ptr<ChildWatch>> start(const std::filesystem::path& program,
                                                           const std::vector<std::string>& args);
    // Ends it if it still runs.
    ~ChildWatch();
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    int pid() const { return pid_; }
    // True once it has ended; waits at most `patience` for that.
    bool waitForExit(std::chrono::milliseconds patience);
    // Posts WM_CLOSE to each of its top-level windows (a browser then closes
    // cleanly). Thread-safe; returns at once.
    void askToClose();
    // Ends it at once.
    void terminate();

private:
    ChildWatch(void* process, int pid) : process_(process), pid_(pid) {}
    void* process_;
    int pid_;
};

}  // namespace platform::win
