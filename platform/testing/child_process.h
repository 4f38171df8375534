#pragma once
// A child process for tests that drive the project's own executables: its
// standard output is read line by line, and it can be asked to terminate the
// way a service manager would. Not for production use (no Windows form yet).
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"

namespace platform::testing {

class ChildProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;
    // Starts `program` with `args` in `workingDir` (empty: this process's),
    // with this process's environment plus `env` (which replaces variables
    // of the same name). Its standard output goes to a pipe; standard error
    // and input are inherited.
    static core::Result<std::unique_ptr<ChildProcess>> start(const std::string& program,
                                                             const std::vector<std::string>& args,
                                                             const std::string& workingDir = {},
                                                             const Environment& env = {});
    // Kills and reaps the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output without its line end; nullopt at end of
    // output or when `timeout` passes first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Asks the child to terminate (SIGTERM here).
    void requestTermination();
    // The exit status once the child has exited normally; nullopt when it was
    // killed by a signal or still runs after `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    ChildProcess(int pid, int stdoutFd) : pid_(pid), stdoutFd_(stdoutFd) {}
    int pid_;
    int stdoutFd_;
    bool reaped_ = false;
    int rawStatus_ = 0;
    std::string pending_;
};

}  // namespace platform::testing
