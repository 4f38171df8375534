#pragma once
// The portal API server: opens the data folder, builds the services, creates
// the demo world in an empty folder, and serves "/api/..." and "/uploads/...".
//
// Lifecycle: create() → bind() → run() (blocks) ; stop() from any thread ends
// run(). The object must outlive run().
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/error.h"
#include "server/app/options.h"
#include "server/app/services.h"

namespace httplib {
class Server;
}
namespace platform {
class HttpServer;
}

namespace portal {

class PortalServer {
public:
    ~PortalServer();
    static core::Result<std::unique_ptr<PortalServer>> create(PortalOptions options);

    // Binds the listening socket (and the metrics one, when separate);
    // answers the port (useful with port 0).
    core::Result<int> bind();
    // Serves until stop(). False when serving failed.
    bool run();
    // Ends run(), also one that has not begun yet or is still starting (a
    // stop before the accept loop would otherwise be lost). New connections
    // are refused at once; run() returns when the requests being served
    // have been answered.
    void stop();
    // Answers one request given whole as bytes, in the calling thread and
    // without a connection, through the routes and handlers a connection
    // reaches; needs no bind(). Answers the response's bytes.
    std::string serveBytes(std::string request, const std::string& peerIp = "127.0.0.1");

    int port() const { return port_; }
    // The separate metrics listener's port after bind(); 0 without one.
    int metricsPort() const { return metricsPort_; }
    // Connections open now, waiting or being answered.
    size_t openConnections() const;
    Services& services() { return *services_; }
    // What the first start created and must be shown once (generated
    // passwords); empty on later starts.
    const std::string& firstStartNotice() const { return notice_; }

private:
    PortalServer() = default;
    void installRoutes();
    void stopMetrics();

    std::unique_ptr<Services> services_;
    std::unique_ptr<platform::HttpServer> http_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> metricsHttp_;  // only with a separate metrics address
    std::thread metricsThread_;
    int metricsPort_ = 0;
    std::atomic<bool> metricsEnded_{false};
    std::string notice_;
    enum class RunState { notStarted, starting, ended };
    std::atomic<bool> stopAsked_{false};
    std::atomic<RunState> runState_{RunState::notStarted};
};

}  // namespace portal
