#pragma once
// The shell served over loopback HTTP to a browser or a web view:
//
//   GET  /__shell/auth?secret=S  sets the secret cookie, 303 to "/"
//   POST /__shell/call           one bound-operation call (OperationTable)
//   GET  /__shell/events         the event stream (text/event-stream)
//   anything else                the asset server, HTML with the page runtime
//
// Listens on 127.0.0.1 only; every request must come from the server's own
// site and present the secret (RequestGuard). A connection whose request head
// is in runs on a thread of its own, so calls overlap and no request waits
// for a worker; connections past the cap are answered 503, and one that
// sends no valid request head is closed quickly (platform/http_server.h).
//
// Lifecycle: start() listens, then runs the start-up hook on a thread of its
// own. quit() asks the before-close hook and, unless it answers true, closes;
// close() closes without asking. Closing runs the shutdown hook once (after
// the start-up hook has returned), ends the event streams, stops listening and
// waits for the running requests; wait() returns after that.
//
// A native window can embed this server: it loads authUrl() in its web view,
// and, to drive title and quit itself, passes options without hooks and
// hands the hooks a Context of its own that forwards events here.
//
// Thread-safety: every member may be called from any thread, the Context
// members included; they never block on a page.
#include <memory>
#include <string>

#include "core/error.h"
#include "launcher/shell/shell.h"
#include "platform/connection_limits.h"

namespace shell {

class LoopbackServer final : public Context {
public:
    // The limits of a page's own traffic: a few dozen connections at most.
    static platform::ConnectionLimits defaultLimits();

    explicit LoopbackServer(platform::ConnectionLimits limits = defaultLimits());
    // Closes (shutdown hook included) and waits, if still running.
    ~LoopbackServer() override;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port) and returns the port.
    // `secret` must satisfy isUsableSecret. Once per object.
    core::Result<int> start(Options options, int port, std::string secret);

    int port() const;
    // "http://127.0.0.1:<port>/__shell/auth?secret=<secret>"
    std::string authUrl() const;

    // Blocks until the server has closed; returns at once when it never
    // started. Never call it from a request (a bound call, a hook): closing
    // waits for every request to end.
    void wait();
    // Closes without asking the before-close hook. Idempotent; returns at
    // once (use wait()).
    void close();

    // Context
    void setTitle(const std::string& title) override;
    void emitEvent(const std::string& name, const core::Json& payload) override;
    void emitEventText(const std::string& name, const std::string& payloadJson) override;
    void runScript(const std::string& script) override;
    void quit() override;

    // The last title set (a loopback server has no window to show it).
    std::string title() const;
    // Open event streams.
    size_t listenerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace shell
