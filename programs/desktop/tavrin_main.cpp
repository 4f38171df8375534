// tavrin: the desktop launcher. Takes no options; TAVRIN_EXTRA_CA_FILE names
// a PEM file of CA certificates trusted besides the system's.
//
// Start sequence: rights (Linux has no elevation step), the per-session
// single-instance lock (a second start shows a box and exits 0), the page
// tree, the application object, then the window until it closes. Exit status
// 0 after a normal close, 1 when the lock, the page server or the window
// cannot be had.
#include <cstdio>
#include <cstdlib>

#include "core/http_client.h"
#include "launcher/app.h"
#include "launcher/pages/embedded_pages.h"
#include "platform/process_session.h"
#include "platform/single_instance.h"
#include "programs/desktop/background_tasks.h"
#include "programs/desktop/desktop_shell.h"
#include "programs/desktop/drive_window_host.h"
#include "programs/desktop/launcher_wiring.h"
#include "programs/desktop/message_dialog.h"
#include "programs/wiring/launcher_http_client.h"
#include "programs/wiring/shell_options.h"

namespace {

constexpr const char* kSingleInstanceName = "Tavrin-client-single-instance";

}  // namespace

int main() {
    desktop::preferLightRenderers();
    if (!platform::runningWithEnoughRights()) return 1;

    auto instance = platform::acquireSingleInstance(kSingleInstanceName);
    if (!instance.ok()) {
        std::fprintf(stderr, "tavrin: %s\n", instance.error().text().c_str());
        return 1;
    }
    if (!instance->acquired) {
        desktop::showAlreadyRunningMessage();
        return 0;
    }

    auto http = launcher::launcherHttpClient();
    if (!http) {
        std::fprintf(stderr, "tavrin: %s\n", http.error().text().c_str());
        return 1;
    }
    const auto& tree = launcher::pages::embeddedTree();
    launcher::App app(std::move(*http));
    desktop::GtkDriveWindowHost driveHost;
    desktop::BackgroundTasks tasks;

    shell::Options options = launcher::shellOptions(app, tree);
    desktop::useDriveWindows(app, options, driveHost);
    desktop::startTasksAtStartup(app, options, tasks);

    desktop::DesktopSettings settings;
    settings.webDataDir = launcher::userDataDir() / "webview";
    settings.webCacheDir = settings.webDataDir / "cache";
    settings.onClosing = [&driveHost] { driveHost.destroyAll(); };

    desktop::DesktopShell window(std::move(options), std::move(settings));
    return desktop::runWindowToEnd(app, window, tasks, *instance);
}
