#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {
// The signal handler only writes one byte here (async-signal-safe); a normal
// thread reads it and runs the handler, so the handler may do anything. The
// signal mask stays untouched, so child processes start with the default one.
int gWakeFd = -1;

extern "C" void onSignal(int) {
    int saved = errno;
    char byte = 1;
    (void)!write(gWakeFd, &byte, 1);
    errno = saved;
}

core::Error osError(const char* what) { return core::Error(std::string(what) + ": " + std::strerror(errno)); }
}  // namespace

core::Status onTerminationRequest(std::function<void()> handler) {
    static std::mutex mu;
    static bool installed = false;
    std::lock_guard<std::mutex> lock(mu);
    if (installed) return core::Error("termination handler already installed");

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return osError("create signal pipe");
    gWakeFd = fds[1];

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0)
        return osError("install signal handler");
    installed = true;

    std::thread([readFd = fds[0], handler = std::move(handler)] {
        for (;;) {
            char byte;
            ssize_t n = read(readFd, &byte, 1);
            if (n == 1) {
                handler();
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return;
            }
        }
    }).detach();
    return std::nullopt;
}

}  // namespace platform
