#pragma once
// The portal API server: opens the data folder, builds the services, creates
// the demo world in an empty folder, and serves "/api/..." and "/uploads/...".
//
// Lifecycle: create() → bind() → run() (blocks) ; stop() from any thread ends
// run(). The object must outlive run().
#include <atomic>
#include <memory>
#include <string>

#include "core/error.h"
#include "server/app/options.h"
#include "server/app/services.h"

namespace platform {
class HttpServer;
}

namespace portal {

class PortalServer {
public:
    ~PortalServer();
    static core::Result<std::unique_ptr<PortalServer>> create(PortalOptions options);

    // Binds the listening socket; answers the port (useful with port 0).
    core::Result<int> bind();
    // Serves until stop(). False when serving failed.
    bool run();
    // Ends run(), also one that has not begun yet or is still starting (a
    // stop before the accept loop would otherwise be lost).
    void stop();
    // Answers one request given whole as bytes, in the calling thread and
    // without a connection, through the routes and handlers a connection
    // reaches; needs no bind(). Answers the response's bytes.
    std::string serveBytes(std::string request, const std::string& peerIp = "127.0.0.1");

    int port() const { return port_; }
    Services& services() { return *services_; }
    // What the first start created and must be shown once (generated
    // passwords); empty on later starts.
    const std::string& firstStartNotice() const { return notice_; }

private:
    PortalServer() = default;
    void installRoutes();

    std::unique_ptr<Services> services_;
    std::unique_ptr<platform::HttpServer> http_;
    int port_ = 0;
    std::string notice_;
    enum class RunState { notStarted, starting, ended };
    std::atomic<bool> stopAsked_{false};
    std::atomic<RunState> runState_{RunState::notStarted};
};

}  // namespace portal
