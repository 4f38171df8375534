#include "programs/windows/edge_shell.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "core/json.h"
#include "launcher/shell/loopback_server.h"
#include "platform/windows/child_watch.h"
#include "platform/windows/known_folders.h"
#include "platform/windows/shell_open.h"
#include "platform/windows/system_values.h"
#include "platform/windows/wide_text.h"
#include "programs/windows/edge_command.h"
#include "programs/windows/pages_gone_watch.h"
#include "programs/wiring/window_transport.h"

namespace desktop {

std::filesystem::path findEdge() {
    using platform::win::RegistryHive;
    const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
    EdgePlaces places;
    places.appPathMachine = platform::win::registryString(RegistryHive::LocalMachine, appPaths, "").value_or("");
    places.appPathUser = platform::win::registryString(RegistryHive::CurrentUser, appPaths, "").value_or("");
    places.programFilesX86 = platform::win::environmentText("ProgramFiles(x86)");
    places.programFiles = platform::win::environmentText("ProgramFiles");
    places.localAppData = platform::win::pathText(platform::win::knownFolder(platform::win::KnownFolder::LocalAppData));
    for (const auto& candidate : edgeCandidates(places)) {
        std::error_code ec;
        auto path = platform::win::toPath(candidate);
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

struct EdgeShell::Impl {
    shell::Options options;
    EdgeShellSettings settings;
    std::unique_ptr<shell::LoopbackServer> server;
    std::atomic<shell::LoopbackServer*> liveServer{nullptr};
    std::thread startupThread;

    std::mutex mu;
    std::condition_variable changed;
    bool closeAccepted = false;  // guarded by mu
    platform::win::ChildWatch* edge = nullptr;  // guarded by mu
};

EdgeShell::EdgeShell(shell::Options options, EdgeShellSettings settings) : impl_(std::make_shared<Impl>()) {
    impl_->options = std::move(options);
    impl_->settings = std::move(settings);
}

EdgeShell::~EdgeShell() {
    if (impl_->startupThread.joinable()) impl_->startupThread.join();
}

int EdgeShell::port() const {
    auto* server = impl_->liveServer.load();
    return server ? server->port() : 0;
}

core::Status EdgeShell::run() {
    Impl& s = *impl_;
    // The transport runs no hooks of its own: this shell drives them, so
    // quit acts on the Edge window.
    auto server = programs::serveForWindow(s.options, s.settings.preferredPort);
    if (!server) return server.error();
    s.server = std::move(*server);
    s.liveServer = s.server.get();
    const std::string url = s.server->authUrl();

    if (s.options.startup) s.startupThread = std::thread([impl = impl_, this] { impl->options.startup(*this); });

    const auto edge = s.settings.edge.empty() ? findEdge() : s.settings.edge;
    core::Status failed;
    if (edge.empty()) {
        // No Edge: the default browser shows the pages, and the launcher runs
        // until it is asked to quit or the player has closed its pages (the
        // address line opens them in any browser meanwhile).
        // Standard output carries the address line alone, as tavrin-serve
        // prints it; the notice goes to standard error.
        std::fprintf(stderr, "%s\n", kNoEdgeNotice);
        std::printf("%s\n", url.c_str());
        std::fflush(stdout);
        (void)platform::win::openInDefaultBrowser(url);
        // Said on screen too; the box must not hold up the launcher.
        std::thread([] { platform::win::showMessageBox("Tavrin", kNoEdgeNotice, platform::win::kInformationBox); }).detach();
        PagesGoneWatch pages;
        std::unique_lock<std::mutex> lock(s.mu);
        while (!s.closeAccepted) {
            s.changed.wait_for(lock, std::chrono::milliseconds(250));
            if (s.closeAccepted || !pages.pagesGone(s.server->listenerCount(), PagesGoneWatch::Clock::now())) continue;
            // The usual close: the before-close hook may keep the launcher
            // (a self-update in progress quits it itself); then the pages
            // must come and go again.
            lock.unlock();
            quit();
            lock.lock();
            pages = PagesGoneWatch();
        }
    } else {
        const auto args = edgeAppArgs(url, platform::win::pathText(s.settings.edgeDataDir));
        for (;;) {
            auto window = platform::win::ChildWatch::start(edge, args);
            if (!window) {
                failed = core::Error("open the Edge window", window.error());
                break;
            }
            {
                std::lock_guard<std::mutex> lock(s.mu);
                s.edge = window->get();
                if (s.closeAccepted) (*window)->askToClose();
            }
            // A close that Edge does not honour within a few seconds (a
            // hung browser) ends it.
            std::optional<std::chrono::steady_clock::time_point> closeAskedAt;
            while (!(*window)->waitForExit(std::chrono::milliseconds(250))) {
                std::lock_guard<std::mutex> lock(s.mu);
                if (!s.closeAccepted) continue;
                auto now = std::chrono::steady_clock::now();
                if (!closeAskedAt) closeAskedAt = now;
                else if (now - *closeAskedAt > std::chrono::seconds(5)) (*window)->terminate();
            }
            {
                std::lock_guard<std::mutex> lock(s.mu);
                s.edge = nullptr;
                if (s.closeAccepted) break;
            }
            // Edge closed by the player: the before-close hook decides.
            if (s.options.beforeClose && s.options.beforeClose(*this)) continue;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(s.mu);
        s.closeAccepted = true;
    }
    if (s.settings.onClosing) s.settings.onClosing();
    if (s.startupThread.joinable()) s.startupThread.join();
    if (s.options.shutdown) s.options.shutdown(*this);
    s.server->close();
    s.server->wait();
    return failed;
}

void EdgeShell::setTitle(const std::string& title) {
    if (auto* server = impl_->liveServer.load()) {
        server->setTitle(title);
        // An app window shows the page's title.
        server->runScript("document.title = " + core::Json(title).dump() + ";");
    }
}

void EdgeShell::emitEvent(const std::string& name, const core::Json& payload) {
    if (auto* server = impl_->liveServer.load()) server->emitEvent(name, payload);
}

void EdgeShell::runScript(const std::string& script) {
    if (auto* server = impl_->liveServer.load()) server->runScript(script);
}

void EdgeShell::quit() {
    Impl& s = *impl_;
    if (s.options.beforeClose && s.options.beforeClose(*this)) return;
    std::lock_guard<std::mutex> lock(s.mu);
    s.closeAccepted = true;
    if (s.edge) s.edge->askToClose();
    s.changed.notify_all();
}

}  // namespace desktop
