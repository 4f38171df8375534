#pragma once
// Termination requests from outside the process (Ctrl+C, a service manager).
#include <functional>

#include "core/error.h"

namespace platform {

// Runs `handler` on a thread of its own each time the process is asked to
// terminate (SIGINT or SIGTERM here), instead of the default of dying at once.
// Install once per process; a second call is an error. The handler may block
// and may run again if another request arrives.
core::Status onTerminationRequest(std::function<void()> handler);

}  // namespace platform
