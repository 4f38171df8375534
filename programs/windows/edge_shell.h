#pragma once
// The desktop shell on Windows: the pages served by the loopback shell
// transport and shown in Microsoft Edge's application mode (a window without
// browser chrome, with a profile of its own). The launcher ends when that
// Edge process ends. Without Edge the default browser gets the address and
// the address line is printed, as tavrin-serve prints it; the launcher then
// ends once its pages have been closed (PagesGoneWatch).
//
// A WebView2 window can take this class's place where the SDK exists: it
// implements the same shell::Context and DevtoolsHost as the GTK window.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/error.h"
#include "launcher/shell/shell.h"
#include "launcher/ui/open_devtools.h"

namespace desktop {

struct EdgeShellSettings {
    // Tried first, so the pages' origin (and its local storage) stays the
    // same across starts; a free port is taken when it is busy.
    int preferredPort = 17345;
    // Edge's profile folder for the launcher window.
    std::filesystem::path edgeDataDir;
    // The Edge executable; empty: looked up with findEdge().
    std::filesystem::path edge;
    // Runs once a close is accepted (the download windows close here).
    std::function<void()> onClosing;
};

// The Edge executable to use: the first existing one of the lookup order
// (App Paths, then the install folders); empty when there is none.
std::filesystem::path findEdge();

class EdgeShell : public shell::Context, public launcher::ui::DevtoolsHost {
public:
    EdgeShell(shell::Options options, EdgeShellSettings settings);
    ~EdgeShell() override;
    EdgeShell(const EdgeShell&) = delete;
    EdgeShell& operator=(const EdgeShell&) = delete;

    // Serves the pages, opens Edge on them, runs the start-up hook on a
    // thread of its own, and blocks until the window has closed for good:
    // Edge closed while the before-close hook keeps the window open (the
    // launcher replaces itself) is opened again. Then runs the shutdown hook
    // and stops the transport. Once.
    core::Status run();
    int port() const;

    void setTitle(const std::string& title) override;
    void emitEvent(const std::string& name, const core::Json& payload) override;
    void runScript(const std::string& script) override;
    // Asks the before-close hook; unless it keeps the window open, closes
    // Edge and ends run().
    void quit() override;
    // Edge's own developer tools open with F12; nothing to do here.
    void openDevtools() override {}

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace desktop
