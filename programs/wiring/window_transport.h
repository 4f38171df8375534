#pragma once
// The loopback transport under a native window: the window drives the
// lifecycle hooks itself (so title and quit act on it), the transport serves
// pages, calls and events.
#include <memory>

#include "core/error.h"
#include "launcher/shell/loopback_server.h"
#include "launcher/shell/shell.h"

namespace programs {

// Serves `options` without its hooks on 127.0.0.1: `preferredPort` when it
// is free (a fixed origin keeps the pages' local storage across starts),
// else any free port; with a fresh secret.
core::Result<std::unique_ptr<shell::LoopbackServer>> serveForWindow(const shell::Options& options, int preferredPort);

}  // namespace programs
