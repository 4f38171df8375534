#pragma once
// What every desktop program (the GTK window, the Edge window) adds to the
// shell options: the drive operations bound to its window host, and the
// start-up hook's background tasks (desktop shortcut, self-update check)
// under the program's task runner.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>

#include "game/drive_browser/drive_operations.h"
#include "launcher/app.h"
#include "launcher/config/places.h"
#include "launcher/self_update/self_update.h"
#include "launcher/shortcut/desktop_shortcut.h"
#include "launcher/update_key/update_key.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "platform/single_instance.h"
#include "programs/desktop/background_tasks.h"
#include "programs/wiring/bound_operations.h"
#include "programs/wiring/default_game_env.h"

namespace desktop {

// The drive operations of `options`, bound to `host`.
inline void useDriveWindows(launcher::App& app, shell::Options& options, game::DriveWindowHost& host) {
    std::erase_if(options.bound, [](const shell::BoundOperation& op) {
        return op.name == "OpenDriveBrowser" || op.name == "CloseDriveBrowsers";
    });
    std::vector<game::Operation> drive;
    game::addDriveOperations(programs::defaultGameEnv(app), drive, &host);
    launcher::bindGameOperations(std::move(drive), options.bound);
}

// The start-up hook's last step starts the shortcut and self-update tasks;
// here they run under `tasks`.
inline void startTasksAtStartup(launcher::App& app, shell::Options& options, BackgroundTasks& tasks) {
    options.startup = [&app, &tasks, startup = options.startup](shell::Context& ctx) {
        if (startup) startup(ctx);
        tasks.start([&app](const core::CancelToken&) { launcher::ensureDesktopShortcut(app); });
        tasks.start([&app](const core::CancelToken& token) {
            launcher::SelfUpdateSettings settings;
            settings.userDataDir = launcher::userDataDir();
            settings.executable = platform::executablePath().value_or(std::filesystem::path());
            settings.exitProcess = [] { std::_Exit(0); };
            settings.updatePublicKey = std::string(launcher::builtInUpdatePublicKey());
            launcher::checkSelfUpdateInBackground(app, settings, token);
        });
    };
}

// Runs `window` (a shell::Context with run() and quit()) until it closes; a
// termination request (logout, Ctrl+C) closes it through the same sequence as
// its close button. Then the tasks end (they hold the window as their shell
// context), the single-instance lock is released, and the answer is the
// program's exit status: 0, or 1 with the window's failure on standard error.
template <class Window>
int runWindowToEnd(launcher::App& app, Window& window, BackgroundTasks& tasks, platform::SingleInstance& instance) {
    static std::mutex mu;
    static std::function<void()> closeWindow;
    {
        std::lock_guard<std::mutex> lock(mu);
        closeWindow = [&window] { window.quit(); };
    }
    (void)platform::onTerminationRequest([] {
        std::lock_guard<std::mutex> lock(mu);
        if (closeWindow) closeWindow();
    });
    core::Status failed = window.run();
    {
        std::lock_guard<std::mutex> lock(mu);
        closeWindow = nullptr;
    }
    tasks.stop();
    app.setContext(nullptr);
    instance.release();
    if (failed) {
        std::fprintf(stderr, "tavrin: %s\n", failed->text().c_str());
        return 1;
    }
    return 0;
}

}  // namespace desktop
