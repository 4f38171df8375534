// tavrin.exe: the desktop launcher for Windows. Takes no options of its own;
// its arguments only pass on to the elevated copy.
//
// Start sequence: rights (without administrator rights an elevated copy is
// started through the elevation prompt and this process exits 0; a refused
// prompt exits 1), the session's single-instance mutex (held elsewhere: a
// message box, exit 0), the page tree, the application object, then the Edge
// window until it closes. Exit status 0 after a normal close, 1 when the
// mutex, the page server or the window cannot be had.
#include <cstdio>
#include <string>
#include <vector>

#include "core/http_client.h"
#include "launcher/app.h"
#include "launcher/pages/embedded_pages.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/windows/elevation.h"
#include "platform/windows/program_entry.h"
#include "platform/windows/shell_open.h"
#include "programs/desktop/background_tasks.h"
#include "programs/desktop/launcher_wiring.h"
#include "programs/desktop/message_dialog.h"
#include "programs/windows/edge_drive_host.h"
#include "programs/windows/edge_shell.h"
#include "programs/wiring/shell_options.h"

namespace {

constexpr const char* kSingleInstanceName = "Tavrin-client-single-instance";

int run(const std::vector<std::string>& args) {
    if (!platform::win::isRunningAsAdministrator()) {
        auto exe = platform::executablePath();
        if (!exe) return 1;
        return platform::win::runAsAdministrator(*exe, args) ? 1 : 0;
    }

    auto instance = platform::acquireSingleInstance(kSingleInstanceName);
    if (!instance.ok()) {
        std::fprintf(stderr, "tavrin: %s\n", instance.error().text().c_str());
        return 1;
    }
    if (!instance->acquired) {
        platform::win::showMessageBox(desktop::kAlreadyRunningCaption, desktop::kAlreadyRunningText,
                                      platform::win::kInformationBox);
        return 0;
    }

    const auto& tree = launcher::pages::embeddedTree();
    launcher::App app(core::makeHttpClient());
    desktop::EdgeDriveWindowHost driveHost(desktop::findEdge());
    desktop::BackgroundTasks tasks;

    shell::Options options = launcher::shellOptions(app, tree);
    desktop::useDriveWindows(app, options, driveHost);
    desktop::startTasksAtStartup(app, options, tasks);

    desktop::EdgeShellSettings settings;
    settings.edgeDataDir = launcher::userDataDir() / "edge";
    settings.onClosing = [&driveHost] { driveHost.destroyAll(); };

    desktop::EdgeShell window(std::move(options), std::move(settings));
    return desktop::runWindowToEnd(app, window, tasks, *instance);
}

}  // namespace

// Linked as a window program: no console opens for players. Started from a
// console or with redirected output, the address line still reaches
// standard output.
int main() {
    platform::win::useParentConsoleForOutput();
    return run(platform::win::commandLineArgs());
}
