#pragma once
// The desktop shell: one GTK window holding a WebKitGTK web view that shows
// the pages served by the loopback shell transport, so pages, bound calls and
// events take the same path as in a browser.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/error.h"
#include "launcher/shell/shell.h"
#include "launcher/ui/open_devtools.h"

#ifndef TAVRIN_DESKTOP_PORT
#define TAVRIN_DESKTOP_PORT 17345
#endif

namespace desktop {

struct DesktopSettings {
    // Tried first, so the pages' origin (and its local storage) stays the
    // same across starts; a free port is taken when it is busy.
    int preferredPort = TAVRIN_DESKTOP_PORT;
    // The web view's data (local storage, cookies) and cache folders.
    std::filesystem::path webDataDir;
    std::filesystem::path webCacheDir;
    // Runs on the main thread once a close is accepted, before the window
    // goes (the download windows close here).
    std::function<void()> onClosing;
};

// Implements shell::Context for the hooks and the backend: the title and
// quit act on the window, events and scripts go through the transport. As a
// DevtoolsHost, OpenDevtools opens the window's web inspector.
// Context members may be called from any thread, also after run() returned
// (they then do nothing visible).
class DesktopShell : public shell::Context, public launcher::ui::DevtoolsHost {
public:
    DesktopShell(shell::Options options, DesktopSettings settings);
    ~DesktopShell() override;
    DesktopShell(const DesktopShell&) = delete;
    DesktopShell& operator=(const DesktopShell&) = delete;

    // Serves the pages, opens the window, runs the start-up hook on a thread
    // of its own once the window exists, asks the before-close hook on every
    // close attempt, and blocks until the window has closed; then runs the
    // shutdown hook and stops the transport. Main thread; once.
    core::Status run();

    // The port the transport listens on (0 before run()).
    int port() const;

    void setTitle(const std::string& title) override;
    void emitEvent(const std::string& name, const core::Json& payload) override;
    void emitEventText(const std::string& name, const std::string& payloadJson) override;
    void runScript(const std::string& script) override;
    void quit() override;
    void openDevtools() override;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Chooses the lighter renderers (GTK's cairo renderer, WebKit without the
// DMA-BUF renderer) unless the environment already names others. Call at the
// start of main, before any thread exists.
void preferLightRenderers();

// Opens an http(s) or mailto address in the user's browser (xdg-open);
// other schemes are refused. Never waits for the browser.
void openInSystemBrowser(const std::string& uri);

}  // namespace desktop
