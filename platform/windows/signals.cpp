#include "platform/signals.h"

#include <windows.h>

#include <mutex>

namespace platform {

namespace {
std::function<void()>* gHandler = nullptr;

// The system calls this on a thread it makes for the event. For Ctrl+C and
// Ctrl+Break the process goes on; for a closed console, a logoff or a
// shutdown it ends when this returns, so the handler runs to its end here.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            (*gHandler)();
            return TRUE;
        default:
            return FALSE;
    }
}
}  // namespace

core::Status onTerminationRequest(std::function<void()> handler) {
    static std::mutex mu;
    static bool installed = false;
    std::lock_guard<std::mutex> lock(mu);
    if (installed) return core::Error("termination handler already installed");
    gHandler = new std::function<void()>(std::move(handler));  // lives as long as the process
    if (!SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
        delete gHandler;
        gHandler = nullptr;
        return core::Error("install console handler: error " + std::to_string(GetLastError()));
    }
    installed = true;
    return std::nullopt;
}

}  // namespace platform
