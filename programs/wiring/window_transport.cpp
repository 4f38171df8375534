#include "programs/wiring/window_transport.h"

#include "launcher/shell/loopback_secret.h"

namespace programs {

core::Result<std::unique_ptr<shell::LoopbackServer>> serveForWindow(const shell::Options& options, int preferredPort) {
    shell::Options served = options;
    served.startup = nullptr;
    served.shutdown = nullptr;
    served.beforeClose = nullptr;
    auto secret = shell::newLoopbackSecret();
    if (!secret) return core::Error("make the page server's secret", secret.error());
    auto server = std::make_unique<shell::LoopbackServer>();
    auto port = server->start(served, preferredPort, *secret);
    if (!port) {
        server = std::make_unique<shell::LoopbackServer>();
        port = server->start(served, 0, *secret);
    }
    if (!port) return core::Error("start the page server", port.error());
    return server;
}

}  // namespace programs
